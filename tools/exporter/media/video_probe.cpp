#include "exporter/media/video_probe.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/posix_arguments.h"
#include "platform/process.h"

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// What the file's first bytes say where ffprobe names a family: an MP4
// and a QuickTime movie share one demuxer, and so do WebM and Matroska,
// but browsers take only the first of each.
enum class Sniffed { Mp4, Mov, WebM, Matroska, Unknown };

Sniffed SniffContainer(const std::string& file) {
    char head[64] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp")
        return bytes.substr(8, 4) == "qt  " ? Sniffed::Mov : Sniffed::Mp4;
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "\x1A\x45\xDF\xA3") {
        // The EBML header's DocType: ID 0x4282, a one-byte size, the name.
        const std::size_t at = bytes.find("\x42\x82");
        if (at != std::string_view::npos && at + 3 <= bytes.size()) {
            const std::size_t size = static_cast<unsigned char>(bytes[at + 2]) & 0x7F;
            const std::string_view type = bytes.substr(at + 3, size);
            if (type == "webm") return Sniffed::WebM;
            if (type == "matroska") return Sniffed::Matroska;
        }
    }
    return Sniffed::Unknown;
}

void Classify(const std::string& formatName, Sniffed sniffed, VideoFacts& facts) {
    const std::string first = formatName.substr(0, formatName.find(','));
    if (first == "mov") {
        facts.Format = sniffed == Sniffed::Mp4 ? "MP4" : "MOV";
        if (sniffed == Sniffed::Mp4) facts.Container = VideoContainer::Mp4;
        return;
    }
    if (first == "matroska") {
        facts.Format = sniffed == Sniffed::WebM ? "WebM" : "Matroska";
        if (sniffed == Sniffed::WebM) facts.Container = VideoContainer::WebM;
        return;
    }
    static const std::map<std::string, const char*, std::less<>> kNames = {
        {"ogg", "Ogg"},         {"avi", "AVI"}, {"asf", "ASF"},      {"mpeg", "MPEG-PS"},
        {"mpegts", "MPEG-TS"},  {"flv", "FLV"}, {"mp3", "MP3"},      {"wav", "WAV"},
        {"mpegvideo", "MPEG"},  {"gif", "GIF"}, {"rm", "RealMedia"}, {"swf", "Flash"},
        {"m4v", "MPEG-4 video"}};
    const auto found = kNames.find(first);
    facts.Format = found != kNames.end() ? found->second : Upper(first);
}

std::string CodecName(const std::string& codec) {
    static const std::map<std::string, const char*, std::less<>> kNames = {
        {"h264", "H.264"},
        {"hevc", "HEVC"},
        {"vp8", "VP8"},
        {"vp9", "VP9"},
        {"av1", "AV1"},
        {"theora", "Theora"},
        {"mpeg4", "MPEG-4"},
        {"mpeg1video", "MPEG-1"},
        {"mpeg2video", "MPEG-2"},
        {"msmpeg4v2", "MS MPEG-4 v2"},
        {"msmpeg4v3", "MS MPEG-4 v3"},
        {"wmv1", "WMV 7"},
        {"wmv2", "WMV 8"},
        {"wmv3", "WMV 9"},
        {"vc1", "VC-1"},
        {"mjpeg", "Motion JPEG"},
        {"prores", "ProRes"},
        {"aac", "AAC"},
        {"mp3", "MP3"},
        {"opus", "Opus"},
        {"vorbis", "Vorbis"},
        {"ac3", "AC-3"},
        {"eac3", "E-AC-3"},
        {"flac", "FLAC"},
        {"wmav1", "WMA 1"},
        {"wmav2", "WMA 2"},
        {"alac", "ALAC"},
        {"mp2", "MP2"}};
    if (const auto found = kNames.find(codec); found != kNames.end()) return found->second;
    if (codec.rfind("pcm_", 0) == 0) return "PCM";
    return Upper(codec);
}

int StreamIndex(const std::string& text) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(text);
}

// ffprobe's "default" writer: [STREAM] ... [/STREAM] and [FORMAT] ...
// [/FORMAT] sections of key=value lines.
VideoFacts ReadProbe(std::istream& in, const std::string& file, bool& anyStream) {
    VideoFacts facts;
    std::string line, section, formatName;
    std::map<std::string, std::string> stream;
    anyStream = false;
    auto closeStream = [&] {
        anyStream = true;
        const std::string& type = stream["codec_type"];
        if (type == "video" && stream["DISPOSITION:attached_pic"] != "1" &&
            facts.VideoCodec.empty()) {
            facts.VideoCodec = stream["codec_name"];
            facts.PixelFormat = stream["pix_fmt"];
            facts.VideoStream = StreamIndex(stream["index"]);
        } else if (type == "audio" && facts.AudioCodec.empty()) {
            facts.AudioCodec = stream["codec_name"];
            facts.AudioStream = StreamIndex(stream["index"]);
        }
        stream.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[STREAM]" || line == "[FORMAT]") {
            section = line;
            continue;
        }
        if (line == "[/STREAM]") {
            closeStream();
            section.clear();
            continue;
        }
        if (line == "[/FORMAT]") {
            section.clear();
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (section == "[STREAM]") {
            stream[key] = value;
        } else if (section == "[FORMAT]" && key == "format_name") {
            formatName = value;
        } else if (section == "[FORMAT]" && key == "duration") {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            if (end != value.c_str() && std::isfinite(seconds) && seconds > 0)
                facts.DurationMs = static_cast<int>(std::lround(std::min(seconds, 86400.0) * 1000));
        }
    }
    Classify(formatName, SniffContainer(file), facts);
    return facts;
}

}  // namespace

VideoProbe ProbeVideo(const std::string& ffprobe, const std::string& file,
                      std::uint32_t timeLimitMs) {
    VideoProbe probe;
    const char* tmp = std::getenv("TMPDIR");
    std::string answer =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/slidepub-probe-XXXXXX";
    const int descriptor = mkstemp(answer.data());
    if (descriptor < 0) return probe;
    close(descriptor);
    // "file:" keeps a name with a colon from being read as a protocol.
    const std::vector<std::string> arguments = {
        ffprobe,
        "-hide_banner",
        "-loglevel",
        "error",
        "-show_entries",
        "format=format_name,duration:stream=index,codec_type,codec_name,pix_fmt:"
        "stream_disposition=attached_pic",
        "-of",
        "default",
        "-o",
        "file:" + answer,
        "file:" + file};
    ProcessOptions options;
    options.Streams = ProcessStreams::Discarded;
    options.OwnProcessGroup = true;
    options.PassOnStopSignals = true;
    const ProcessResult result = RunProgram(arguments, timeLimitMs, options);
    probe.StopSignal = result.StopSignal;
    if (result.Outcome == ProcessOutcome::TimedOut) {
        probe.Outcome = ProbeOutcome::TimedOut;
    } else if (result.Outcome != ProcessOutcome::Exited) {
        probe.Outcome = ProbeOutcome::Failed;
    } else {
        std::ifstream in(answer, std::ios::binary);
        bool anyStream = false;
        probe.Facts = ReadProbe(in, file, anyStream);
        probe.Outcome =
            result.Value == 0 && anyStream ? ProbeOutcome::Probed : ProbeOutcome::Unreadable;
    }
    std::remove(answer.c_str());
    return probe;
}

VideoContainer PlayableContainer(const VideoFacts& facts) {
    const std::string& video = facts.VideoCodec;
    const std::string& audio = facts.AudioCodec;
    // Browsers decode H.264 in 8-bit 4:2:0 alone (High 10 and 4:4:4 stay
    // black in Chromium and Firefox).
    if (video == "h264" && (facts.PixelFormat == "yuv420p" || facts.PixelFormat == "yuvj420p") &&
        (audio.empty() || audio == "aac" || audio == "mp3"))
        return VideoContainer::Mp4;
    if ((video == "vp8" || video == "vp9" || video == "av1") &&
        (audio.empty() || audio == "vorbis" || audio == "opus"))
        return VideoContainer::WebM;
    return VideoContainer::Other;
}

VideoContainer ContainerByName(std::string_view fileName, std::string_view mimeType) {
    // A video type decides; a generic one ("application/octet-stream")
    // leaves it to the name.
    const std::string type = Lower(mimeType.substr(0, mimeType.find(';')));
    if (type.rfind("video/", 0) == 0) {
        if (type == "video/mp4") return VideoContainer::Mp4;
        if (type == "video/webm") return VideoContainer::WebM;
        return VideoContainer::Other;
    }
    const std::size_t dot = fileName.find_last_of('.');
    const std::string extension =
        dot == std::string_view::npos ? std::string() : Lower(fileName.substr(dot));
    if (extension == ".mp4" || extension == ".m4v") return VideoContainer::Mp4;
    if (extension == ".webm") return VideoContainer::WebM;
    return VideoContainer::Other;
}

const char* MimeTypeOf(VideoContainer container) {
    switch (container) {
        case VideoContainer::Mp4:
            return "video/mp4";
        case VideoContainer::WebM:
            return "video/webm";
        case VideoContainer::Other:
            break;
    }
    return "";
}

const char* ExtensionOf(VideoContainer container) {
    switch (container) {
        case VideoContainer::Mp4:
            return ".mp4";
        case VideoContainer::WebM:
            return ".webm";
        case VideoContainer::Other:
            break;
    }
    return "";
}

std::string DescribeVideo(const VideoFacts& facts) {
    std::string codecs =
        facts.VideoCodec.empty() ? "no moving picture" : CodecName(facts.VideoCodec);
    if (!facts.AudioCodec.empty()) codecs += "/" + CodecName(facts.AudioCodec);
    return codecs + " in " +
           (facts.Format.empty() ? std::string("an unknown container") : facts.Format);
}

std::string SecondsText(int ms) {
    if (ms < 0) ms = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    std::string seconds = text;
    while (seconds.back() == '0') seconds.pop_back();
    if (seconds.back() == '.') seconds.pop_back();
    return seconds + " s";
}
