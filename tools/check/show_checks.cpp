#include "show_checks.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "check_messages.h"
#include "export/product_folders.h"
#include "exporter/media/video_probe.h"
#include "platform/paths.h"
#include "platform/posix_arguments.h"
#include "platform/stop_signal.h"
#include "show_data.h"
#include "terminal_browser.h"
#include "text/format_text.h"
#include "text/shown_text.h"

namespace {

// ffprobe reads a file's head and its index; a minute is plenty even for a
// video of a gigabyte on a slow disk.
constexpr std::uint32_t kProbeLimitMs = 60000;

std::string TransitionText(const ShowSlide& slide) {
    const std::string time = SecondsText(slide.Ms);
    const std::string& type = slide.TransitionType;
    if (type.empty()) return FormatText(kSlideNoTransition, time.c_str());
    if (type == "cut") return FormatText(kSlideCut, time.c_str());
    std::string name = type;
    if (!slide.TransitionDirection.empty()) name += "-" + slide.TransitionDirection;
    const std::string length =
        SecondsText(slide.TransitionMs > 0 ? slide.TransitionMs : kDefaultTransitionMs);
    const bool played = std::any_of(std::begin(kPlayedTransitions), std::end(kPlayedTransitions),
                                    [&](const char* known) { return type == known; });
    return FormatText(played ? kSlideTransition : kSlideTransitionAsFade, time.c_str(),
                      name.c_str(), length.c_str());
}

class VideoJudge {
  public:
    explicit VideoJudge(const std::vector<std::string>& exportFiles)
        : files_(exportFiles), ffprobe_(FindProgramOnPath("ffprobe")) {}

    // The video's part of the slide's line; false where it cannot play.
    bool Judge(const ShowVideo& video, std::string& text) const {
        const char* file = video.File.c_str();
        if (std::find(files_.begin(), files_.end(), video.File) == files_.end()) {
            text += FormatText(kSlideVideoMissing, file);
            return false;
        }
        const std::size_t dot = video.File.find_last_of('.');
        const std::string declared = !video.MimeType.empty()    ? video.MimeType
                                     : dot != std::string::npos ? video.File.substr(dot)
                                                                : std::string();
        const VideoContainer named = ContainerByName(video.File, video.MimeType);
        if (named == VideoContainer::Other) {
            text += FormatText(kSlideVideoFormat, file, declared.c_str());
            return false;
        }
        if (ffprobe_.empty()) {
            text += FormatText(kSlideVideoUnprobed, file, declared.c_str());
            return true;
        }
        const VideoProbe probe = ProbeVideo(
            ffprobe_, NativePath(std::string(kTransferFolder) + video.File), kProbeLimitMs);
        // The check ends as the signal would have ended it.
        if (NotedStopSignal() != 0) EndByStopSignal(NotedStopSignal());
        if (probe.Outcome == ProbeOutcome::Playlist) {
            text += FormatText(kSlideVideoPlaylist, file);
            return false;
        }
        if (probe.Outcome != ProbeOutcome::Probed && probe.Outcome != ProbeOutcome::OtherFormat) {
            text += FormatText(kSlideVideoUnreadable, file);
            return false;
        }
        const std::string described = DescribeVideo(probe.Facts);
        // What the file holds must be what its name and type promise: the
        // player hands the browser the type.
        if (probe.Outcome == ProbeOutcome::OtherFormat || !PlaysAsItIs(probe.Facts) ||
            probe.Facts.Container != named) {
            text += FormatText(kSlideVideoCodecs, file, described.c_str());
            return false;
        }
        const int ms = probe.Facts.DurationMs > 0 ? probe.Facts.DurationMs : video.DurationMs;
        text += FormatText(kSlideVideo, file, described.c_str(), SecondsText(ms).c_str());
        return true;
    }

  private:
    const std::vector<std::string>& files_;
    std::string ffprobe_;
};

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// One line for the pictures: each missing slide picture, or the formats of
// the slides' and their builds' pictures against the browser the site
// names for its terminals.
void ReportPictures(CheckReport& report, const ShowData& data,
                    const std::vector<std::string>& exportFiles) {
    int webp = 0;
    for (std::size_t i = 0; i < data.Slides.size(); ++i) {
        const std::string& picture = data.Slides[i].Picture;
        if (std::find(exportFiles.begin(), exportFiles.end(), picture) == exportFiles.end())
            return report.Add(
                Verdict::Warning, kWhatPictures,
                FormatText(kPicturesMissing, static_cast<int>(i) + 1, ShownText(picture).c_str()));
        if (EndsWith(picture, ".webp")) ++webp;
    }
    int png = static_cast<int>(data.Slides.size()) - webp;
    // The pictures of builds too: a deck of PNG slides may have its layers
    // in WebP, which a browser without WebP leaves out.
    for (const ShowSlide& slide : data.Slides) {
        for (const std::string& layer : slide.Layers) ++(EndsWith(layer, ".webp") ? webp : png);
    }
    if (webp == 0) return report.Add(Verdict::Ok, kWhatPictures, FormatText(kPicturesPngOnly, png));
    const std::optional<TerminalBrowser> named = NamedTerminalBrowser();
    if (!named || named->Name.empty()) {
        const char* file = std::getenv(kKioskDefaultsVariable);
        const std::string source = named                                ? named->Source
                                   : file != nullptr && file[0] != '\0' ? file
                                                                        : kKioskDefaultsFile;
        return report.Add(
            Verdict::Ok, kWhatPictures,
            FormatText(kPicturesWebpAnyTerminal, webp, png, ShownText(source).c_str()));
    }
    std::string browser = named->Name;
    if (named->MajorVersion > 0) browser += " " + std::to_string(named->MajorVersion);
    browser = ShownText(browser);
    const std::string source = ShownText(named->Source);
    switch (ShowsWebp(*named)) {
        case WebpSupport::Shows:
            return report.Add(
                Verdict::Ok, kWhatPictures,
                FormatText(kPicturesWebpShown, webp, png, browser.c_str(), source.c_str()));
        case WebpSupport::DoesNotShow:
            return report.Add(
                Verdict::Warning, kWhatPictures,
                FormatText(kPicturesWebpNotShown, webp, browser.c_str(), source.c_str()));
        case WebpSupport::Unknown:
            break;
    }
    report.Add(Verdict::Warning, kWhatPictures,
               FormatText(kPicturesWebpUnknown, webp, browser.c_str(), source.c_str()));
}

}  // namespace

void ReportShowSlides(CheckReport& report, const LineList& script,
                      const std::vector<std::string>& exportFiles) {
    // The data stands in the script's first lines.
    std::string text;
    for (const std::string& line : script) {
        text += line;
        text += '\n';
    }
    const ShowData data = ReadShowData(text);
    if (!data.Present) return;
    if (!data.Readable) return report.Add(Verdict::Warning, kWhatSlides, kSlidesUnreadable);
    if (data.Slides.empty()) return report.Add(Verdict::Warning, kWhatSlides, kSlidesNone);
    const VideoJudge judge(exportFiles);
    for (std::size_t i = 0; i < data.Slides.size(); ++i) {
        const ShowSlide& slide = data.Slides[i];
        std::string detail = TransitionText(slide);
        bool playable = true;
        if (slide.BuildEffects > 0) {
            std::string kinds;
            for (const std::string& kind : slide.BuildKinds)
                kinds.append(kinds.empty() ? "" : ", ").append(ShownText(kind));
            detail += FormatText(kSlideBuilds, slide.BuildSteps,
                                 slide.BuildSteps == 1 ? "step" : "steps", slide.BuildEffects,
                                 slide.BuildEffects == 1 ? "effect" : "effects", kinds.c_str());
        }
        for (const std::string& layer : slide.Layers) {
            if (std::find(exportFiles.begin(), exportFiles.end(), layer) != exportFiles.end())
                continue;
            detail += FormatText(kSlideLayerMissing, ShownText(layer).c_str());
            playable = false;
        }
        for (const ShowVideo& video : slide.Videos)
            playable = judge.Judge(video, detail) && playable;
        report.Add(playable ? Verdict::Ok : Verdict::Warning,
                   FormatText(kWhatSlide, static_cast<int>(i) + 1), detail);
    }
    ReportPictures(report, data, exportFiles);
    // Nothing of these spoils the show; they tell what differs from the deck.
    for (const std::string& note : data.Notes) report.Add(Verdict::Ok, kWhatExportNote, note);
}
