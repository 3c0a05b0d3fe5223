#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What Debian's ffprobe says of a video file, and which videos the
// terminals' browsers (Chromium, Firefox ESR) play as they are: H.264 with
// AAC or MP3 (or no sound) in MP4, VP8, VP9 or AV1 with Vorbis or Opus (or
// no sound) in WebM. Neither plays Theora in Ogg any more, nor anything in
// AVI, ASF, MOV or Matroska. slidepub-export copies or converts a deck's
// videos by it; slidepub-check warns of an export's video that cannot play.
// ffprobe runs as a program of its own, under a time limit, in a process
// group of its own, never through a shell.

// The two containers a browser plays.
enum class VideoContainer { Mp4, WebM, Other };

struct VideoFacts {
    // The container as a person names it: "MP4", "MOV", "WebM", "Matroska",
    // "Ogg", "AVI", "ASF", "MPEG-PS", ...
    std::string Format;
    VideoContainer Container = VideoContainer::Other;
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
    Unreadable,  // ffprobe ran and found no media it knows in the file
    TimedOut,    // stopped at the time limit
    Failed,      // ffprobe could not be started or ended abnormally
};

struct VideoProbe {
    ProbeOutcome Outcome = ProbeOutcome::Failed;
    VideoFacts Facts;
    // A stop signal (SIGINT, SIGTERM, SIGHUP) that came while ffprobe ran
    // and went on to it; 0 when none came.
    int StopSignal = 0;
};

// Asks ffprobe about the file (a native path). Its answer goes through a
// temporary file in TMPDIR (or /tmp), removed again.
VideoProbe ProbeVideo(const std::string& ffprobe, const std::string& file,
                      std::uint32_t timeLimitMs);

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
