// What the exporter and the check make of a deck's video around ffprobe,
// over any bytes: the file's first bytes (the head that tells a playlist),
// ffprobe's answer, and a member's name. Nothing may crash or read out of
// bounds, and what comes out is what a caller relies on: a demuxer of the
// allow-list read as nothing else, times within a day, the browsers'
// containers only where the head and the demuxer both say so.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/media/video_probe.h"
#include "fuzz_support.h"

namespace {

using fuzz_support::Check;

const MediaHead kHeads[] = {MediaHead::Mp4,      MediaHead::Mov,      MediaHead::WebM,
                            MediaHead::Matroska, MediaHead::Playlist, MediaHead::Other};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);

    // The bytes as a file's head: a film's container is known by its own
    // signature, never taken for a playlist.
    const MediaHead sniffed = SniffMediaHead(content.substr(0, kMediaHeadBytes));
    if (content.size() >= 12 &&
        (content.substr(4, 4) == "ftyp" || content.substr(0, 4) == "\x1A\x45\xDF\xA3"))
        Check(sniffed != MediaHead::Playlist);

    // The bytes as ffprobe's answer, for a file of any head.
    for (MediaHead head : kHeads) {
        VideoFacts facts;
        ReadProbeAnswer(content, head, facts);
        Check(facts.DurationMs >= 0 && facts.DurationMs <= 86400 * 1000);
        Check(facts.VideoStream >= -1 && facts.AudioStream >= -1);
        Check(facts.Demuxer.find(',') == std::string::npos);
        Check(facts.Demuxer.empty() || !facts.Format.empty());
        if (facts.Container == VideoContainer::Mp4)
            Check(facts.Demuxer == "mov" && head == MediaHead::Mp4);
        if (facts.Container == VideoContainer::WebM)
            Check(facts.Demuxer == "matroska" && head == MediaHead::WebM);
        // A name that promises nothing takes any demuxer.
        Check(DemuxerAgreesWithName(facts.Demuxer, "deck-1"));
    }

    // The bytes split into a demuxer and a file's name.
    const std::size_t split = content.find('\n');
    const std::string_view demuxer = content.substr(0, split);
    const std::string name(split == std::string_view::npos ? "" : content.substr(split + 1));
    DemuxerAgreesWithName(demuxer, name);
    const std::vector<std::string> arguments = MediaInputArguments(name, std::string(demuxer));
    Check(arguments.size() >= 6 && arguments[0] == "-protocol_whitelist" &&
          arguments[1] == "file" && arguments[2] == "-format_whitelist" &&
          arguments[3] == kMediaDemuxers);
    Check(arguments[arguments.size() - 2] == "-i" && arguments.back() == "file:" + name);
    return 0;
}
