/*
 * Decides what a video file is and whether a browser plays it as it is. ProbeVideo reads the
 * file's first bytes itself and sniffs them, so a playlist is turned away before ffprobe ever
 * starts. Otherwise it runs ffprobe with MediaInputArguments and has it write its key=value answer
 * into a temporary file. ReadProbeAnswer parses that answer into VideoFacts, and Classify names
 * the container from the demuxer together with the sniffed head. DemuxerAgreesWithName then checks
 * the demuxer against the file's extension, while PlayableContainer, ContainerByName and the text
 * helpers work on the facts without running anything.
 */
#include "exporter/media/video_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// ASCII only: bytes outside A-Z, UTF-8 sequences among them, pass through unchanged, so the result
// keeps the input's length and does not depend on the locale.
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

// Drops a fixed three-byte prefix, then spaces, tabs and line ends, so a playlist keyword that is
// indented or follows blank lines is still found.
std::string_view WithoutLeadingBlanks(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    return text;
}

// The start is compared as given, so callers pass it in lower case; text shorter than the start
// never matches.
bool StartsWithCaseless(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && Lower(text.substr(0, start.size())) == start;
}

// Text that names other files or addresses for a reader to open: HLS and
// plain M3U, ffmpeg's concat list, PLS, a DASH manifest, a session
// description (SDP).
bool IsPlaylist(std::string_view head) {
    // Only the head is looked at, so a keyword must lie within the first kMediaHeadBytes once the
    // blanks are gone.
    const std::string_view text = WithoutLeadingBlanks(head);
    for (std::string_view start : {"#extm3u", "#extinf", "ffconcat", "[playlist]", "<mpd", "v=0"})
        if (StartsWithCaseless(text, start)) return true;
    // An XML declaration may come before the manifest's root, so after it the whole lowered head
    // is searched: '<?xml version="1.0"?>\n<MPD ...' matches.
    return StartsWithCaseless(text, "<?xml") && Lower(text).find("<mpd") != std::string::npos;
}

// Demuxer becomes the first comma-separated name of format_name, so 'mov,mp4,m4a' gives 'mov'.
// Container is set only for MP4 and WebM, and only when the sniffed head confirms them, because
// one demuxer reads both members of each pair; every other case keeps Other from the reset. An
// empty formatName leaves Demuxer and Format empty.
void Classify(const std::string& formatName, MediaHead head, VideoFacts& facts) {
    const std::string first = formatName.substr(0, formatName.find(','));
    facts.Demuxer = first;
    if (first == "mov") {
        facts.Format = head == MediaHead::Mp4 ? "MP4" : "MOV";
        if (head == MediaHead::Mp4) facts.Container = VideoContainer::Mp4;
        return;
    }
    if (first == "matroska") {
        facts.Format = head == MediaHead::WebM ? "WebM" : "Matroska";
        if (head == MediaHead::WebM) facts.Container = VideoContainer::WebM;
        return;
    }
    static const std::map<std::string, const char*, std::less<>> kNames = {
        {"ogg", "Ogg"},         {"avi", "AVI"}, {"asf", "ASF"},      {"mpeg", "MPEG-PS"},
        {"mpegts", "MPEG-TS"},  {"flv", "FLV"}, {"mp3", "MP3"},      {"wav", "WAV"},
        {"mpegvideo", "MPEG"},  {"gif", "GIF"}, {"rm", "RealMedia"}, {"swf", "Flash"},
        {"m4v", "MPEG-4 video"}};
    const auto found = kNames.find(first);
    // Names missing from the table are shown upper-cased: 'flac' becomes 'FLAC'.
    facts.Format = found != kNames.end() ? found->second : Upper(first);
}

// Falls back in two steps: every pcm_ name (pcm_s16le, pcm_f32le) collapses to 'PCM', and any
// other unknown name is upper-cased, so 'h263' reads 'H263'.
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

// Accepts only 1 to 6 ASCII digits, so std::stoi can neither throw nor overflow; an empty, signed
// or longer value gives -1, the header's 'none'.
int StreamIndex(const std::string& text) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(text);
}

// The file's first kMediaHeadBytes; false unless it is a regular file,
// opened without following a link at its name and without waiting at a pipe.
bool ReadHead(const std::string& file, std::string& head) {
    // O_NOFOLLOW makes open fail when the last component is a symbolic link. O_NONBLOCK lets open
    // return at once on a FIFO, which fstat then rejects as not regular, so no read ever waits on
    // it.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    head.assign(kMediaHeadBytes, '\0');
    std::size_t got = 0;
    // The loop stops at end of file with regular still true, so a file shorter than
    // kMediaHeadBytes gives a shorter head; a read error makes the result false.
    while (regular && got < head.size()) {
        const ssize_t count = read(fd, head.data() + got, head.size() - got);
        // An interrupted read is retried rather than taken as the end.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) regular = false;
        if (count <= 0) break;
        got += static_cast<std::size_t>(count);
    }
    close(fd);
    // The string shrinks to the bytes actually read: it is empty for a non-regular file.
    head.resize(got);
    return regular;
}

// ffprobe's answer, which names a few lines per stream: one larger than
// this is no video's.
constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 20;

// Reads one byte past the cap so an oversized answer can be told from one of exactly
// kMaxAnswerBytes. A missing file reads nothing and returns true with empty text, which
// ReadProbeAnswer then rejects for naming no stream.
bool ReadAnswer(const std::string& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    text.assign(kMaxAnswerBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text.size() <= kMaxAnswerBytes;
}

}  // namespace

MediaHead SniffMediaHead(std::string_view bytes) {
    // ISO base media files carry 'ftyp' at offset 4 and a major brand at offset 8; brand 'qt  '
    // means QuickTime, and any other brand counts as MP4.
    if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp")
        return bytes.substr(8, 4) == "qt  " ? MediaHead::Mov : MediaHead::Mp4;
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "\x1A\x45\xDF\xA3") {
        // The EBML header's DocType: ID 0x4282, a one-byte size, the name.
        const std::size_t at = bytes.substr(0, 64).find("\x42\x82");
        // Masking with 0x7F drops the size byte's marker bit: 0x84 gives 4, and the four bytes
        // after it are compared with 'webm'. A missing ID, a head cut short or a size byte of 0x80
        // gives 0, and the file is Other.
        const std::size_t size =
            at != std::string_view::npos && at + 3 <= bytes.size()
                ? static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 2]) & 0x7F)
                : 0;
        if (size > 0 && at + 3 + size <= bytes.size()) {
            const std::string_view type = bytes.substr(at + 3, size);
            if (type == "webm") return MediaHead::WebM;
            if (type == "matroska") return MediaHead::Matroska;
        }
        // An EBML file with any other DocType is Other and never a playlist, since its bytes are
        // not tested as text.
        return MediaHead::Other;
    }
    return IsPlaylist(bytes) ? MediaHead::Playlist : MediaHead::Other;
}

// Keys count only inside [STREAM] or [FORMAT]; lines without '=' are ignored. Each stream's keys
// are gathered in a map and judged when its [/STREAM] arrives, so their order within the section
// does not matter.
bool ReadProbeAnswer(std::string_view answer, MediaHead head, VideoFacts& facts) {
    facts = VideoFacts();
    std::string section, formatName;
    std::map<std::string, std::string> stream;
    bool anyStream = false;
    // anyStream becomes true for every closed stream, whatever its type. Only the first video and
    // the first audio stream are taken. A video stream whose attached_pic disposition is 1 is
    // skipped, so a later real video stream can still fill VideoCodec. Missing keys read as empty
    // through operator[].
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
        // Cleared so one stream's keys never carry over into the next.
        stream.clear();
    };
    while (!answer.empty()) {
        const std::size_t end = answer.find('\n');
        std::string_view line = answer.substr(0, end);
        // The '\n' is consumed with its line; a last line without one is taken whole.
        answer.remove_prefix(end == std::string_view::npos ? answer.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
        // Only the first '=' splits, so a value may itself hold '='.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key(line.substr(0, equals)), value(line.substr(equals + 1));
        if (section == "[STREAM]") {
            stream[key] = value;
        } else if (section == "[FORMAT]" && key == "format_name") {
            formatName = value;
        } else if (section == "[FORMAT]" && key == "duration") {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // The duration must parse and be finite and positive, and it is capped at one day.
            // '12.3456' gives 12346 ms, 'N/A' leaves 0, and 1e9 seconds becomes 86400000, which
            // still fits an int.
            if (end != value.c_str() && std::isfinite(seconds) && seconds > 0)
                facts.DurationMs = static_cast<int>(std::lround(std::min(seconds, 86400.0) * 1000));
        }
    }
    // Runs even when no stream was seen, so Demuxer and Format are filled either way.
    Classify(formatName, head, facts);
    return anyStream;
}

bool DemuxerAgreesWithName(std::string_view demuxer, std::string_view fileName) {
    static const std::map<std::string, const char*, std::less<>> kPromised = {
        {".mp4", "mov"},
        {".m4v", "mov,m4v"},
        {".mov", "mov"},
        {".qt", "mov"},
        {".3gp", "mov"},
        {".3g2", "mov"},
        {".m4a", "mov"},
        {".f4v", "mov"},
        {".mkv", "matroska"},
        {".webm", "matroska"},
        {".mka", "matroska"},
        {".ogg", "ogg"},
        {".ogv", "ogg"},
        {".oga", "ogg"},
        {".opus", "ogg"},
        {".avi", "avi"},
        {".wmv", "asf"},
        {".asf", "asf"},
        {".wma", "asf"},
        {".mpg", "mpeg,mpegvideo"},
        {".mpeg", "mpeg,mpegvideo"},
        {".vob", "mpeg"},
        {".m1v", "mpegvideo"},
        {".m2v", "mpegvideo"},
        {".ts", "mpegts"},
        {".m2ts", "mpegts"},
        {".mts", "mpegts"},
        {".flv", "flv"},
        {".rm", "rm"},
        {".rmvb", "rm"},
        {".swf", "swf"},
        {".mp3", "mp3"},
        {".wav", "wav"},
        {".gif", "gif"}};
    // Searching for '/' as well confines the extension to the last path component: 'clips.d/movie'
    // has none and agrees. A listed extension agrees only when the demuxer is one of its
    // comma-separated names, so '.mpg' takes 'mpeg' or 'mpegvideo' but not 'mpegts'.
    const std::size_t dot = fileName.find_last_of("./");
    if (dot == std::string_view::npos || fileName[dot] != '.') return true;
    // Lower-cased, so '.MP4' is looked up as '.mp4'.
    const auto promised = kPromised.find(Lower(fileName.substr(dot)));
    if (promised == kPromised.end()) return true;
    std::string_view names = promised->second;
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        if (names.substr(0, comma) == demuxer) return true;
        names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
    }
    return false;
}

// The whitelists come before -i so that they apply to this input. With a demuxer named, -f forces
// it, and the file is read only as the format ffprobe reported.
std::vector<std::string> MediaInputArguments(const std::string& file, const std::string& demuxer) {
    // "file:" keeps a name with a colon from being read as a protocol.
    std::vector<std::string> arguments = {"-protocol_whitelist", "file", "-format_whitelist",
                                          kMediaDemuxers};
    if (!demuxer.empty()) arguments.insert(arguments.end(), {"-f", demuxer});
    arguments.insert(arguments.end(), {"-i", "file:" + file});
    return arguments;
}

VideoProbe ProbeVideo(const std::string& ffprobe, const std::string& file,
                      std::uint32_t timeLimitMs) {
    // Outcome keeps its default, Failed, when the temporary file cannot be made.
    VideoProbe probe;
    std::string head;
    if (!ReadHead(file, head)) {
        probe.Outcome = ProbeOutcome::Unreadable;
        return probe;
    }
    const MediaHead sniffed = SniffMediaHead(head);
    if (sniffed == MediaHead::Playlist) {
        probe.Outcome = ProbeOutcome::Playlist;
        return probe;
    }
    // TMPDIR is used only when it is absolute; a relative or unset value falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string answer =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/slidepub-probe-XXXXXX";
    // mkstemp creates the file and writes its name over the XXXXXX; the descriptor is closed at
    // once, and ffprobe writes to that path by -o.
    const int descriptor = mkstemp(answer.data());
    if (descriptor < 0) return probe;
    close(descriptor);
    std::vector<std::string> arguments = {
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
        "file:" + answer};
    // No demuxer is named here, so ffprobe may pick any of kMediaDemuxers; the one it picks is
    // then held against the file's name.
    const std::vector<std::string> input = MediaInputArguments(file);
    arguments.insert(arguments.end(), input.begin(), input.end());
    const ProcessResult result = RunProgram(arguments, timeLimitMs, HelperProgramOptions());
    if (result.Outcome == ProcessOutcome::TimedOut) {
        probe.Outcome = ProbeOutcome::TimedOut;
    } else if (result.Outcome != ProcessOutcome::Exited) {
        probe.Outcome = ProbeOutcome::Failed;
    } else {
        std::string text;
        const bool anyStream =
            ReadAnswer(answer, text) && ReadProbeAnswer(text, sniffed, probe.Facts);
        // A non-zero exit, an oversized or empty answer, no stream or no format name each make the
        // file Unreadable. These are checked before the name, so a file ffprobe cannot read is
        // never reported as OtherFormat.
        if (result.Value != 0 || !anyStream || probe.Facts.Demuxer.empty()) {
            probe.Outcome = ProbeOutcome::Unreadable;
        } else if (!DemuxerAgreesWithName(probe.Facts.Demuxer, file)) {
            probe.Outcome = ProbeOutcome::OtherFormat;
        } else {
            probe.Outcome = ProbeOutcome::Probed;
        }
    }
    // Removed on every path after mkstemp succeeded, time-outs and failures included.
    std::remove(answer.c_str());
    return probe;
}

// Judges the codecs alone; PlaysAsItIs compares the result with the facts' Container. An empty
// VideoCodec matches neither branch and gives Other, while empty audio is allowed in both.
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

// Parameters after ';' are cut and case is ignored, so 'Video/MP4; codecs=avc1' gives Mp4. Any
// other video/ type gives Other even when the name ends in .mp4.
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
    // Other, and any value outside the enum, falls through to the empty string.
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
    // Other, and any value outside the enum, falls through to the empty string.
    return "";
}

// Video 'vp9' with audio 'opus' in Format 'WebM' gives 'VP9/Opus in WebM'. No video, audio 'mp3'
// and Format 'MP3' gives 'no moving picture/MP3 in MP3'.
std::string DescribeVideo(const VideoFacts& facts) {
    std::string codecs =
        facts.VideoCodec.empty() ? "no moving picture" : CodecName(facts.VideoCodec);
    // Appended piece by piece: GCC's optimiser sees an overlapping copy in
    // the concatenation of temporaries (-Wrestrict) where there is none.
    if (!facts.AudioCodec.empty()) codecs.append("/").append(CodecName(facts.AudioCodec));
    codecs.append(" in ");
    codecs.append(facts.Format.empty() ? std::string("an unknown container") : facts.Format);
    return codecs;
}

// Negative input counts as 0. The text is built with three decimals and then trimmed: 12400 gives
// '12.400' and then '12.4 s'. The zero-stripping halts at the point, so 10000 gives '10.000', then
// '10.', then '10 s', and 0 gives '0 s'.
std::string SecondsText(int ms) {
    if (ms < 0) ms = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    std::string seconds = text;
    while (seconds.back() == '0') seconds.pop_back();
    if (seconds.back() == '.') seconds.pop_back();
    return seconds + " s";
}
