#include "exporter/media/media_export.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "exporter/deck/deck_package.h"
#include "exporter/export/export_names.h"
#include "exporter/messages/export_messages.h"
#include "platform/paths.h"
#include "platform/posix_arguments.h"
#include "platform/process.h"
#include "platform/stop_signal.h"
#include "text/format_text.h"
#include "text/shown_text.h"

namespace {

namespace fs = std::filesystem;

// A converted video may be as large as a whole deck may unpack to.
constexpr std::uint64_t kMaxConvertedBytes = package_bounds::kMaxUnpackedBytes;

struct FfmpegRun {
    bool Made = false;
    bool TimedOut = false;
};

FfmpegRun RunFfmpeg(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                    std::uint32_t timeLimitMs) {
    std::vector<std::string> all = {ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const ProcessResult result = RunProgram(all, timeLimitMs, HelperProgramOptions());
    FfmpegRun run;
    run.TimedOut = result.Outcome == ProcessOutcome::TimedOut;
    run.Made = result.Outcome == ProcessOutcome::Exited && result.Value == 0;
    return run;
}

// The streams a slide plays: the moving picture and the sound ffprobe
// found first (a cover picture is no moving picture). Subtitles, data,
// chapters and the file's metadata (a phone's place and time of recording)
// stay behind. The file is read as the container ffprobe found, and as
// nothing else (MediaInputArguments).
std::vector<std::string> InputAndStreams(const std::string& in, const VideoFacts& facts) {
    std::vector<std::string> arguments = MediaInputArguments(in, facts.Demuxer);
    arguments.insert(arguments.end(),
                     {"-map", "0:" + std::to_string(std::max(facts.VideoStream, 0))});
    if (facts.AudioStream >= 0)
        arguments.insert(arguments.end(), {"-map", "0:" + std::to_string(facts.AudioStream)});
    arguments.insert(arguments.end(), {"-sn", "-dn", "-map_metadata", "-1", "-map_chapters", "-1"});
    return arguments;
}

std::vector<std::string> RewrapArguments(const std::string& in, const VideoFacts& facts,
                                         VideoContainer container, const std::string& out) {
    std::vector<std::string> arguments = InputAndStreams(in, facts);
    arguments.insert(arguments.end(), {"-c", "copy"});
    if (container == VideoContainer::Mp4) {
        // The index first: a terminal that fetches over http starts at once.
        arguments.insert(arguments.end(), {"-movflags", "+faststart", "-f", "mp4"});
    } else {
        arguments.insert(arguments.end(), {"-f", "webm"});
    }
    arguments.push_back("file:" + out);
    return arguments;
}

// VP9 at libvpx's realtime speed: on two cores it converts 720p faster than
// it plays (20 s of 720p30 in about 8 s), where its "good" quality takes
// fifteen times as long for a picture no one tells apart on a screen across
// a room. Constant quality, no wider than the slide pictures, 4:2:0 (what
// every browser decodes); Opus in stereo.
std::vector<std::string> ConversionArguments(const std::string& in, const VideoFacts& facts,
                                             int widthPx, const std::string& out) {
    const std::string width = std::to_string(std::max(widthPx, 16));
    std::vector<std::string> arguments = InputAndStreams(in, facts);
    arguments.insert(
        arguments.end(),
        {"-vf",        "scale=w='trunc(min(iw," + width + ")/2)*2':h=-2,format=yuv420p",
         "-c:v",       "libvpx-vp9",
         "-deadline",  "realtime",
         "-cpu-used",  "8",
         "-row-mt",    "1",
         "-crf",       "32",
         "-b:v",       "0",
         "-c:a",       "libopus",
         "-b:a",       "96k",
         "-ac",        "2",
         "-fs",        std::to_string(kMaxConvertedBytes),
         "-f",         "webm",
         "file:" + out});
    return arguments;
}

int ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - since)
                                .count());
}

class MediaExporter {
  public:
    MediaExporter(const std::string& deckFile, const MediaSettings& settings)
        : deckFile_(deckFile), settings_(settings) {}

    MediaExport Run(const Deck& deck);

  private:
    // Takes the slide's video in; false when the run must end.
    bool TakeVideo(const DeckMedia& media, ExportedVideo& video, bool& soundOnly);
    bool Extract(const std::string& member, const std::string& file, ExportedVideo& video);
    // Makes a file the browsers play from one they do not; false when the
    // run must end.
    bool MakePlayable(const std::string& in, ExportedVideo& video);
    // True once a stop signal came, while a program ran or between two.
    bool Stopped() const { return NotedStopSignal() != 0; }

    const std::string& deckFile_;
    const MediaSettings& settings_;
    std::string folder_;
    std::string ffprobe_, ffmpeg_;
    std::optional<DeckPackage> package_;
    int files_ = 0;
    MediaExport result_;
};

bool MediaExporter::Extract(const std::string& member, const std::string& file,
                            ExportedVideo& video) {
    if (!package_) package_ = DeckPackage::OpenFile(deckFile_);
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"),
                                                           &std::fclose);
    if (!out) {
        result_.WriteFailed = true;
        return false;
    }
    const DeckPackage::Copy copy = package_->CopyMember(member, out.get());
    const bool flushed = std::fflush(out.get()) == 0;
    if (copy == DeckPackage::Copy::WriteFailed || (copy == DeckPackage::Copy::Copied && !flushed)) {
        result_.WriteFailed = true;
        return false;
    }
    // The deck was read through before, every CRC checked; a member that
    // fails now changed under the run.
    if (copy != DeckPackage::Copy::Copied) video.Action = VideoAction::Unreadable;
    return true;
}

bool MediaExporter::MakePlayable(const std::string& in, ExportedVideo& video) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = folder_ + "/made-" + std::to_string(files_ + 1);
    std::error_code ignored;
    auto madePlayable = [&](const std::string& file, VideoContainer container) {
        const VideoProbe made = ProbeVideo(ffprobe_, file, settings_.TimeLimitMs);
        if (Stopped()) return false;
        if (made.Outcome != ProbeOutcome::Probed || !PlaysAsItIs(made.Facts) ||
            made.Facts.Container != container)
            return false;
        video.To = made.Facts;
        return true;
    };

    const VideoContainer rewrapped = PlayableContainer(video.From);
    if (rewrapped != VideoContainer::Other) {
        const std::string file = out + ExtensionOf(rewrapped);
        const FfmpegRun run = RunFfmpeg(ffmpeg_, RewrapArguments(in, video.From, rewrapped, file),
                                        settings_.TimeLimitMs);
        if (Stopped()) return false;
        if (run.Made && madePlayable(file, rewrapped)) {
            video.Action = VideoAction::Rewrapped;
            video.WorkFile = file;
            video.WorkMs = ElapsedMs(start);
            return true;
        }
        if (Stopped()) return false;
        // A stream its new container refuses: converted instead.
        fs::remove(file, ignored);
    }

    const std::string file = out + ExtensionOf(VideoContainer::WebM);
    const FfmpegRun run =
        RunFfmpeg(ffmpeg_, ConversionArguments(in, video.From, settings_.WidthPx, file),
                  settings_.TimeLimitMs);
    if (Stopped()) return false;
    video.WorkMs = ElapsedMs(start);
    const std::uintmax_t size = fs::file_size(file, ignored);
    if (run.TimedOut) {
        video.Action = VideoAction::ConversionTimedOut;
    } else if (run.Made && size != static_cast<std::uintmax_t>(-1) && size >= kMaxConvertedBytes) {
        // ffmpeg stops at its size limit and calls that a success.
        video.Action = VideoAction::TooLarge;
    } else if (run.Made && madePlayable(file, VideoContainer::WebM)) {
        video.Action = VideoAction::Converted;
        video.WorkFile = file;
        return true;
    } else {
        if (Stopped()) return false;
        video.Action = VideoAction::ConversionFailed;
    }
    fs::remove(file, ignored);
    return true;
}

bool MediaExporter::TakeVideo(const DeckMedia& media, ExportedVideo& video, bool& soundOnly) {
    if (Stopped()) return false;
    if (ffprobe_.empty() || ffmpeg_.empty()) {
        video.Action = VideoAction::NoFfmpeg;
        return true;
    }
    const std::string number = std::to_string(files_ + 1);
    const std::string original = folder_ + "/deck-" + number + PlainExtension(media.Target);
    if (!Extract(media.Target, original, video)) return false;
    if (video.Action == VideoAction::Unreadable) return true;

    const VideoProbe probe = ProbeVideo(ffprobe_, original, settings_.TimeLimitMs);
    if (Stopped()) return false;
    std::error_code ignored;
    if (probe.Outcome != ProbeOutcome::Probed) {
        switch (probe.Outcome) {
            case ProbeOutcome::TimedOut:
                video.Action = VideoAction::ProbeTimedOut;
                break;
            case ProbeOutcome::Playlist:
                video.Action = VideoAction::Playlist;
                break;
            case ProbeOutcome::OtherFormat:
                video.Action = VideoAction::OtherFormat;
                video.From = probe.Facts;
                break;
            default:
                video.Action = VideoAction::Unreadable;
                break;
        }
        fs::remove(original, ignored);
        return true;
    }
    video.From = probe.Facts;
    if (video.From.VideoCodec.empty()) {
        // A sound in a video's clothes (an .mp4 of music, an .mp3 with its
        // cover picture).
        soundOnly = true;
        fs::remove(original, ignored);
        return true;
    }
    if (PlaysAsItIs(video.From)) {
        video.Action = VideoAction::Copied;
        video.WorkFile = original;
        video.To = video.From;
    } else {
        if (!MakePlayable(original, video)) return false;
        fs::remove(original, ignored);
    }
    if (video.WorkFile.empty()) return true;
    video.File = MediaFileName(settings_.Name, ++files_, ExtensionOf(video.To.Container));
    video.MimeType = MimeTypeOf(video.To.Container);
    video.DurationMs = video.To.DurationMs > 0 ? video.To.DurationMs : video.From.DurationMs;
    return true;
}

MediaExport MediaExporter::Run(const Deck& deck) {
    folder_ = settings_.WorkFolder + "/media";
    ffprobe_ = FindProgramOnPath("ffprobe");
    ffmpeg_ = FindProgramOnPath("ffmpeg");
    // By member: the index of the first video of it, or -1 where it holds
    // sound alone.
    std::map<std::string, int, std::less<>> taken;
    int number = 0;
    for (std::size_t index : deck.ShowOrder()) {
        const DeckSlide& slide = deck.Slides[index];
        ++number;
        const bool ownTime = slide.AdvanceMs.has_value() && !deck.ManualAdvance;
        bool sound = !slide.Transition.Sound.empty();
        for (const DeckMedia& media : slide.Media) {
            if (media.Kind == MediaKind::Audio) {
                sound = true;
                continue;
            }
            ExportedVideo video;
            video.Slide = number;
            video.Source = media.Target;
            video.Left = media.Left;
            video.Top = media.Top;
            video.Width = media.Width;
            video.Height = media.Height;
            if (media.Linked) {
                video.Action = VideoAction::Linked;
            } else if (const auto earlier = taken.find(media.Target); earlier != taken.end()) {
                if (earlier->second < 0) {
                    sound = true;
                    continue;
                }
                const ExportedVideo& first =
                    result_.Videos[static_cast<std::size_t>(earlier->second)];
                video.Action = first.Exported() ? VideoAction::Reused : first.Action;
                video.ReusedFrom = first.Slide;
                video.File = first.File;
                video.MimeType = first.MimeType;
                video.DurationMs = first.DurationMs;
                video.From = first.From;
                video.To = first.To;
            } else {
                if (result_.Videos.empty() && !fs::is_directory(folder_)) {
                    std::error_code error;
                    fs::create_directory(folder_, error);
                }
                bool soundOnly = false;
                if (!TakeVideo(media, video, soundOnly)) return std::move(result_);
                if (soundOnly) {
                    taken.emplace(media.Target, -1);
                    sound = true;
                    continue;
                }
                taken.emplace(media.Target, static_cast<int>(result_.Videos.size()));
            }
            video.SetsSlideTime = !ownTime && video.Exported() && video.DurationMs > 0;
            result_.Videos.push_back(std::move(video));
        }
        if (sound) result_.SoundSlides.push_back(number);
    }
    return std::move(result_);
}

}  // namespace

MediaExport ExportMedia(const std::string& deckFile, const Deck& deck,
                        const MediaSettings& settings) {
    return MediaExporter(deckFile, settings).Run(deck);
}

void PlaceVideos(PlayerShow& show, const MediaExport& media) {
    std::map<int, int> longest;
    for (const ExportedVideo& video : media.Videos) {
        if (!video.Exported() || video.Slide < 1 ||
            static_cast<std::size_t>(video.Slide) > show.Slides.size())
            continue;
        PlayerSlide& slide = show.Slides[static_cast<std::size_t>(video.Slide) - 1];
        slide.Media.push_back({video.File, video.MimeType, video.Left, video.Top, video.Width,
                               video.Height, video.DurationMs});
        if (video.SetsSlideTime)
            longest[video.Slide] = std::max(longest[video.Slide], video.DurationMs);
    }
    for (const auto& [number, ms] : longest)
        show.Slides[static_cast<std::size_t>(number) - 1].AdvanceMs =
            std::clamp(ms, kShortestSlideMs, kLongestSlideMs);
}

void AddVideoFiles(const MediaExport& media, std::vector<ExportFile>& files) {
    for (const ExportedVideo& video : media.Videos) {
        if (video.Exported() && video.Action != VideoAction::Reused)
            files.push_back({video.File, {}, video.WorkFile});
    }
}

std::string SoundNote(const MediaExport& media) {
    if (media.SoundSlides.empty()) return {};
    return FormatText(media.SoundSlides.size() == 1 ? kSoundLeftOutOne : kSoundLeftOutMany,
                      NumberRuns(media.SoundSlides).c_str());
}

void ReportVideos(const MediaExport& media, std::FILE* out) {
    for (const ExportedVideo& video : media.Videos) {
        const char* slideTime = video.SetsSlideTime ? kVideoSetsSlideTime : "";
        const char* source = video.Source.c_str();
        const char* file = video.File.c_str();
        const std::string length = SecondsText(video.DurationMs);
        const std::string from = DescribeVideo(video.From);
        const std::string to = DescribeVideo(video.To);
        const std::string work = SecondsText(video.WorkMs);
        switch (video.Action) {
            case VideoAction::Copied:
                PrintShown(out, kVideoCopied, video.Slide, source, file, from.c_str(),
                           length.c_str(), slideTime);
                break;
            case VideoAction::Rewrapped:
                PrintShown(out, kVideoRewrapped, video.Slide, source, file, work.c_str(),
                           from.c_str(), to.c_str(), length.c_str(), slideTime);
                break;
            case VideoAction::Converted:
                PrintShown(out, kVideoConverted, video.Slide, source, file, work.c_str(),
                           from.c_str(), to.c_str(), length.c_str(), slideTime);
                break;
            case VideoAction::Reused:
                PrintShown(out, kVideoReused, video.Slide, source, video.ReusedFrom, file,
                           length.c_str(), slideTime);
                break;
            default:
                break;
        }
    }
}

void WarnOfVideosLeftOut(const MediaExport& media, std::uint32_t timeLimitMs) {
    const int seconds = static_cast<int>(timeLimitMs / 1000);
    for (const ExportedVideo& video : media.Videos) {
        const char* source = video.Source.c_str();
        const std::string from = DescribeVideo(video.From);
        switch (video.Action) {
            case VideoAction::Linked:
                PrintShown(stderr, kVideoLinked, video.Slide, source);
                break;
            case VideoAction::NoFfmpeg:
                PrintShown(stderr, kVideoNoFfmpeg, video.Slide, source);
                break;
            case VideoAction::Unreadable:
                PrintShown(stderr, kVideoUnreadable, video.Slide, source);
                break;
            case VideoAction::Playlist:
                PrintShown(stderr, kVideoPlaylist, video.Slide, source);
                break;
            case VideoAction::OtherFormat:
                PrintShown(stderr, kVideoOtherFormat, video.Slide, source,
                           video.From.Format.c_str());
                break;
            case VideoAction::ProbeTimedOut:
                PrintShown(stderr, kVideoProbeTimedOut, video.Slide, source, seconds);
                break;
            case VideoAction::ConversionFailed:
                PrintShown(stderr, kVideoConversionFailed, video.Slide, source, from.c_str());
                break;
            case VideoAction::ConversionTimedOut:
                PrintShown(stderr, kVideoConversionTimedOut, video.Slide, source, from.c_str(),
                           seconds);
                break;
            case VideoAction::TooLarge:
                PrintShown(stderr, kVideoTooLarge, video.Slide, source, from.c_str(),
                           static_cast<unsigned long long>(kMaxConvertedBytes >> 20));
                break;
            default:
                break;
        }
    }
}
