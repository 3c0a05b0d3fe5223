// slidepub-export: turns a presentation made today into a web export of the
// 2003 layout that the installer takes and that plays in any current
// browser. This file reads the arguments; export_run.cpp runs the stages.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/export/export_names.h"
#include "exporter/export_run.h"
#include "exporter/messages/export_messages.h"
#include "exporter/render/pdf_pictures.h"
#include "exporter/render/render_child.h"
#include "options/option_table.h"
#include "platform/stop_signal.h"
#include "text/shown_text.h"

namespace {

struct Arguments {
    ExportOptions Options;
    bool Help = false;
};

// 0 when the arguments are sound, else the exit status after the message.
int ParseArguments(const std::vector<std::string>& words, Arguments& arguments,
                   std::string& usage) {
    ExportOptions& options = arguments.Options;
    std::string pictureFormat(PictureFormatName(options.Pictures));
    const OptionSpec table[] = {
        {.Name = "--into",
         .ValueName = "DIR",
         .Help = "the folder to write into instead of the transfer folder",
         .Text = &options.Into},
        {.Name = "--seconds",
         .ValueName = "N",
         .Help = "a slide that advances on click, and every PDF page, stays N\n"
                 "seconds in the unattended show (default 10)",
         .Number = &options.Seconds,
         .Lowest = 1,
         .Highest = 86400},
        {.Name = "--step-seconds",
         .ValueName = "N",
         .Help = "a build step that waits for a click comes N seconds after the\n"
                 "step before it in the unattended show (default 2)",
         .Number = &options.StepSeconds,
         .Lowest = 0,
         .Highest = 3600},
        {.Name = "--width",
         .ValueName = "PX",
         .Help = "the slide pictures' width in pixels, up to 7680 (default 1920)",
         .Number = &options.WidthPx,
         .Lowest = 16,
         .Highest = picture_bounds::kMaxWidthPx},
        {.Name = "--picture-format",
         .ValueName = "FORMAT",
         .Help = "the slide pictures' format: auto (the default) chooses lossy\n"
                 "WebP for a photographic slide, lossless WebP or PNG for one\n"
                 "of flat colour and text; webp never PNG; png PNG alone, for\n"
                 "terminals whose browser shows no WebP",
         .Text = &pictureFormat},
        {.Name = "--time-limit",
         .ValueName = "S",
         .Help = "LibreOffice, the rendering of its pages, and ffprobe or ffmpeg\n"
                 "on each video are stopped after S seconds (default 300)",
         .Number = &options.TimeLimitSeconds,
         .Lowest = 1,
         .Highest = 86400},
    };
    usage = UsageLine(kProgram, OptionsSynopsis(table) + " " + kUsageOperands) + kUsageHelpLine +
            kUsageDescription + OptionsHelp(table);
    const ParsedArguments parsed = ParseOptions(words, table);
    switch (parsed.Error) {
        case OptionError::None:
            break;
        case OptionError::Unknown:
            PrintShown(stderr, kUnknownOption, parsed.Argument.c_str());
            return kExitUsage;
        case OptionError::MissingValue:
            PrintShown(stderr, kMissingValue, parsed.Argument.c_str());
            return kExitUsage;
        case OptionError::BadNumber:
            PrintShown(stderr, kBadNumber, parsed.Argument.c_str(), parsed.Option->Lowest,
                       parsed.Option->Highest);
            return kExitUsage;
    }
    arguments.Help = parsed.Help;
    if (parsed.Help) return 0;
    const std::optional<PictureFormat> format = PictureFormatNamed(pictureFormat);
    if (!format) {
        PrintShown(stderr, kBadPictureFormat, pictureFormat.c_str());
        return kExitUsage;
    }
    options.Pictures = *format;
    if (parsed.Operands.empty()) {
        std::fputs(kNoPresentation, stderr);
        return kExitUsage;
    }
    if (parsed.Operands.size() > 2) {
        std::fputs(kTooManyArguments, stderr);
        return kExitUsage;
    }
    options.Presentation = parsed.Operands[0];
    options.Name =
        parsed.Operands.size() == 2 ? parsed.Operands[1] : DefaultExportName(parsed.Operands[0]);
    if (!options.Into.empty() && options.Into.back() != '/') options.Into += '/';
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::string_view(argv[1]) == kRenderPagesMode)
        return RenderPagesMain(std::vector<std::string>(argv + 2, argv + argc));
    Arguments arguments;
    std::string usage;
    if (const int status =
            ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments, usage);
        status != 0)
        return status;
    if (arguments.Help) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    ExportEnd end;
    {
        const StopSignalWatch watch;
        end = RunExport(arguments.Options);
    }
    if (end.StopSignal != 0) {
        // The private folder and the staged files are gone by now; the run
        // ends as the signal would have ended it.
        std::fprintf(stderr, kStopped, StopSignalName(end.StopSignal));
        return EndByStopSignal(end.StopSignal);
    }
    return end.Status;
}
