#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What Debian's ffprobe says of a video file, and which videos the
// terminals' browsers (Chromium, Firefox ESR) play as they are: H.264 with
// AAC or MP3 (or no sound) in MP4, VP8, VP9 or AV1 with Vorbis or Opus (or
// no sound) in WebM. Neither plays Theora in Ogg any more, nor anything in
// AVI, ASF, MOV or Matroska. slidepub-export copies or converts a deck's
// videos by it; slidepub-check warns of an export's video that cannot play.
// ffprobe runs as a program of its own, under a time limit, in a process
// group of its own, never through a shell.
//
// A deck's member is untrusted: ffprobe and ffmpeg read it only as the media
// container it is, through the file protocol alone and with the demuxers of
// kMediaDemuxers, none of which opens another file or an address. A
// playlist (HLS, M3U, DASH, a concat list), which would name other files -
// any local video the operator can read - is never given to them, and a
// file that holds another format than its name says is not taken either.

// The demuxers (ffmpeg's names) that ffprobe and ffmpeg may read a video
// with: the containers of the videos the exporter takes and names (MP4 and
// QuickTime, Matroska and WebM, Ogg, AVI, ASF, MPEG program and transport
// streams, raw MPEG video, FLV, RealMedia, Flash, MP3, WAV, GIF). Each reads
// the one file it is given; hls, dash, concat, image2, the devices and the
// network readers are not among them.
inline constexpr char kMediaDemuxers[] =
    "mov,matroska,ogg,avi,asf,mpeg,mpegts,mpegvideo,m4v,flv,rm,swf,mp3,wav,gif";

// The arguments before anything else of an ffprobe or ffmpeg run that make
// it read the file (a native path) as nothing but a media container: the
// file protocol alone, the demuxers of kMediaDemuxers, and where one is
// named (ffprobe found it) that demuxer alone.
std::vector<std::string> MediaInputArguments(const std::string& file,
                                             const std::string& demuxer = {});

// The two containers a browser plays.
enum class VideoContainer { Mp4, WebM, Other };

struct VideoFacts {
    // The container as a person names it: "MP4", "MOV", "WebM", "Matroska",
    // "Ogg", "AVI", "ASF", "MPEG-PS", ...
    std::string Format;
    VideoContainer Container = VideoContainer::Other;
    // ffprobe's demuxer for it ("mov", "matroska", "avi"): the first of its
    // format names.
    std::string Demuxer;
    // ffprobe's names ("h264", "vp9", "aac"). The first moving picture (a
    // cover picture of a sound file is none) and the first sound; empty
    // where the file has none.
    std::string VideoCodec;
    std::string PixelFormat;
    std::string AudioCodec;
    int VideoStream = -1, AudioStream = -1;  // their indexes in the file; -1 for none
    int DurationMs = 0;                      // 0 when the file does not say
};

enum class ProbeOutcome {
    Probed,
    Unreadable,   // ffprobe ran and found no media it knows in the file
    TimedOut,     // stopped at the time limit
    Failed,       // ffprobe could not be started or ended abnormally
    Playlist,     // a playlist or list of other files: never given to ffprobe
    OtherFormat,  // a container other than the one the file's name says
};

struct VideoProbe {
    ProbeOutcome Outcome = ProbeOutcome::Failed;
    VideoFacts Facts;
};

// Asks ffprobe about the file (a native path): a private copy, or a file
// the caller has seen to be its own. Only a regular file (not through a link
// at its name) is probed; anything else is Unreadable. Its answer goes
// through a temporary file in TMPDIR (or /tmp), removed again.
VideoProbe ProbeVideo(const std::string& ffprobe, const std::string& file,
                      std::uint32_t timeLimitMs);

// What a file's first bytes (kMediaHeadBytes of them, or fewer where the
// file is shorter) say where ffprobe cannot: an MP4 and a QuickTime movie
// share one demuxer, and so do WebM and Matroska, but browsers take only the
// first of each; and text that is a playlist or a list of other files
// (#EXTM3U, ffconcat, [playlist], a DASH manifest, a session description).
enum class MediaHead { Mp4, Mov, WebM, Matroska, Playlist, Other };
inline constexpr std::size_t kMediaHeadBytes = 512;
MediaHead SniffMediaHead(std::string_view head);

// ffprobe's answer in its "default" writer ([STREAM] and [FORMAT] sections
// of key=value lines) for a file of that head: the facts, and false when it
// names no stream at all.
bool ReadProbeAnswer(std::string_view answer, MediaHead head, VideoFacts& facts);

// True when ffprobe's demuxer is one that the file name's extension
// promises (".mp4", ".mov", ".m4v" the mov demuxer, ".webm" and ".mkv"
// matroska, ".avi" avi, ...), or the extension promises none of them.
bool DemuxerAgreesWithName(std::string_view demuxer, std::string_view fileName);

// The container in which a browser plays these codecs: Other where no
// browser plays them (or where there is no moving picture).
VideoContainer PlayableContainer(const VideoFacts& facts);

// True when a browser plays the file as it is.
inline bool PlaysAsItIs(const VideoFacts& facts) {
    return facts.Container != VideoContainer::Other && PlayableContainer(facts) == facts.Container;
}

// The container a video's name or declared type promises: ".mp4", ".m4v"
// or "video/mp4"; ".webm" or "video/webm"; Other for anything else.
VideoContainer ContainerByName(std::string_view fileName, std::string_view mimeType);

// "video/mp4", "video/webm"; empty for Other.
const char* MimeTypeOf(VideoContainer container);
// ".mp4", ".webm"; empty for Other.
const char* ExtensionOf(VideoContainer container);

// "H.264/AAC in MP4", "Theora in Ogg": the codecs and the container as a
// person names them.
std::string DescribeVideo(const VideoFacts& facts);

// Seconds to the millisecond, without trailing zeros: "12.4 s", "4.976 s", "3 s".
std::string SecondsText(int ms);
