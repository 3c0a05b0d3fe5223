// slidepub-export: turns a presentation made today into a web export of the
// 2003 layout that the installer takes and that plays in any current
// browser. The show (times, loop, texts) is read from the deck itself;
// LibreOffice draws it as a PDF, and converts what only it reads (.ppt, ...)
// to flat XML as well; poppler renders the pictures here.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "deck.h"
#include "deck_notes.h"
#include "driver/product_folders.h"
#include "export_messages.h"
#include "export_names.h"
#include "export_writer.h"
#include "libreoffice.h"
#include "link_free_copy.h"
#include "media_export.h"
#include "odf_deck.h"
#include "office_profile.h"
#include "pdf_pictures.h"
#include "platform/paths.h"
#include "player/player.h"
#include "render_child.h"
#include "slide_show.h"
#include "stop_signal.h"
#include "text/shown_text.h"
#include "work_folder.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string into;
    int seconds = 10;
    int widthPx = 1920;
    int timeLimitSeconds = 300;
    std::string presentation;
    std::string name;
    bool help = false;
};

// The one line of a failure; a name in it (a file's, the export's, an
// argument) is shown by the one rule, so that it stays on its line.
template <typename... Values>
int Fail(int status, const char* format, Values... values) {
    PrintShown(stderr, format, values...);
    return status;
}

std::optional<int> WholeNumber(std::string_view text, int lowest, int highest) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// 0 when the arguments are sound, else the exit status after the message.
int ParseArguments(int argc, char* argv[], Options& options) {
    struct NumberOption {
        const char* name;
        int* value;
        int lowest, highest;
    };
    const NumberOption numbers[] = {{"--seconds", &options.seconds, 1, 86400},
                                    {"--width", &options.widthPx, 16, picture_bounds::kMaxWidthPx},
                                    {"--time-limit", &options.timeLimitSeconds, 1, 86400}};
    std::vector<std::string> positional;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnd || argument.empty() || argument[0] != '-' || argument == "-") {
            positional.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return 0;
        }
        const bool takesValue =
            argument == "--into" ||
            std::any_of(std::begin(numbers), std::end(numbers),
                        [&](const NumberOption& n) { return argument == n.name; });
        if (!takesValue) return Fail(kExitUsage, kUnknownOption, argv[i]);
        if (i + 1 >= argc) return Fail(kExitUsage, kMissingValue, argv[i]);
        const std::string_view value = argv[++i];
        if (argument == "--into") {
            options.into = value;
            continue;
        }
        for (const NumberOption& number : numbers) {
            if (argument != number.name) continue;
            const std::optional<int> parsed = WholeNumber(value, number.lowest, number.highest);
            if (!parsed)
                return Fail(kExitUsage, kBadNumber, number.name, number.lowest, number.highest);
            *number.value = *parsed;
        }
    }
    if (positional.empty()) return Fail(kExitUsage, kNoPresentation);
    if (positional.size() > 2) return Fail(kExitUsage, kTooManyArguments);
    options.presentation = positional[0];
    options.name = positional.size() == 2 ? positional[1] : DefaultExportName(positional[0]);
    if (options.into == "") return 0;
    if (options.into.back() != '/') options.into += '/';
    return 0;
}

bool LooksLikePdf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    in.read(head, sizeof head);
    return in.gcount() == 5 && std::string_view(head, 5) == "%PDF-";
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int ReportConversion(ConversionOutcome outcome, const Options& options, const WorkFolder& work) {
    const char* file = options.presentation.c_str();
    switch (outcome) {
        case ConversionOutcome::Converted:
            return 0;
        case ConversionOutcome::NoRoom:
            return Fail(kExitWriteFailed, kTemporaryFolderFull, work.Base().c_str());
        case ConversionOutcome::Refused:
        case ConversionOutcome::Failed:
            // What LibreOffice could not write looks like a deck it could not
            // read, or LibreOffice ends on it.
            if (WorkFolderIsFull(work.Path()))
                return Fail(kExitWriteFailed, kTemporaryFolderFull, work.Base().c_str());
            if (outcome == ConversionOutcome::Failed) break;
            return Fail(kExitUnreadable, kLibreOfficeRefused, file);
        case ConversionOutcome::OutOfMemory:
            return Fail(kExitLibreOfficeFailed, kLibreOfficeOutOfMemory, file,
                        static_cast<unsigned long long>(kOfficeAddressSpaceBytes >> 20));
        case ConversionOutcome::TimedOut:
            return Fail(kExitLibreOfficeFailed, kLibreOfficeTimedOut, file,
                        options.timeLimitSeconds);
    }
    return Fail(kExitLibreOfficeFailed, kLibreOfficeFailed, file);
}

// The one line for a deck that cannot be shown as it is.
int ReportDeckProblem(const PackageProblem& problem, const Options& options) {
    const char* file = options.presentation.c_str();
    const char* member = problem.Member.c_str();
    switch (problem.Fault) {
        case PackageFault::None:
        case PackageFault::NotAZip:
            break;
        case PackageFault::Truncated:
            return Fail(kExitUnreadable, kDeckTruncated, file);
        case PackageFault::BadMember:
            return Fail(kExitUnreadable, kDeckBadMember, file, member);
        case PackageFault::MissingMember:
            return Fail(kExitUnreadable, kDeckMissingMember, file, member);
        case PackageFault::BadPart:
            return problem.Member.empty() ? Fail(kExitUnreadable, kDeckNoXml, file)
                                          : Fail(kExitUnreadable, kDeckBadPart, file, member);
        case PackageFault::Protected:
            return Fail(kExitUnreadable, kPasswordProtected, file);
        case PackageFault::TooLarge:
            return Fail(kExitUnreadable, kDeckTooLarge, file,
                        static_cast<unsigned long long>(package_bounds::kMaxUnpackedBytes >> 20),
                        static_cast<unsigned long long>(package_bounds::kMaxXmlPartBytes >> 20),
                        static_cast<unsigned long long>(package_bounds::kMaxXmlPackRatio));
    }
    return 0;
}

int ReportRendering(RenderOutcome outcome, bool pdf, const Options& options,
                    const WorkFolder& work) {
    const char* file = options.presentation.c_str();
    switch (outcome) {
        case RenderOutcome::Rendered:
            return 0;
        case RenderOutcome::Protected:
            return Fail(kExitUnreadable, kPasswordProtected, file);
        case RenderOutcome::Empty:
            return Fail(kExitUnreadable, kPdfEmpty, file);
        case RenderOutcome::WriteFailed:
            return Fail(kExitWriteFailed, kWorkWriteFailed, work.Base().c_str());
        case RenderOutcome::Unreadable:
            return Fail(kExitUnreadable, pdf ? kPdfUnreadable : kLibreOfficeRefused, file);
        case RenderOutcome::TimedOut:
            return Fail(kExitLibreOfficeFailed, kRenderingTimedOut, file, options.timeLimitSeconds);
        case RenderOutcome::OutOfMemory:
            return Fail(kExitLibreOfficeFailed, kRenderingOutOfMemory, file,
                        static_cast<unsigned long long>(kRenderAddressSpaceBytes >> 20));
        case RenderOutcome::Failed:
            break;
    }
    return Fail(kExitLibreOfficeFailed, kRenderingFailed, file);
}

// A zipped OpenDocument deck (or another zip package that LibreOffice
// alone reads) goes to LibreOffice without its links to outside it, as a
// copy in the work folder; `document` then names the copy.
int LinkFreeDocument(DeckFormat format, const Options& options, const WorkFolder& work,
                     std::string& document) {
    if (format != DeckFormat::Odf && format != DeckFormat::Other) return 0;
    const std::string copy =
        work.Path() + "/deck-without-links" + PlainExtension(options.presentation);
    const LinkFreeCopy made = WriteLinkFreeCopy(options.presentation, copy);
    switch (made.Outcome) {
        case LinkFreeOutcome::NotNeeded:
            return 0;
        case LinkFreeOutcome::Written:
            document = copy;
            return 0;
        case LinkFreeOutcome::WriteFailed:
            return Fail(kExitWriteFailed, kTemporaryFolderFull, work.Base().c_str());
        case LinkFreeOutcome::NotAPackage:
            break;
    }
    // What is no zip at all (.ppt) has no parts to link from; a package too
    // large to look through is refused as one read here would be.
    if (format == DeckFormat::Odf || made.Problem.Fault == PackageFault::TooLarge)
        return ReportDeckProblem(made.Problem, options);
    return 0;
}

// stopSignal: the stop signal that came before the export was in place
// (noted by StopSignalWatch, or passed on to a program the run started),
// after which the run ends at the next step with nothing of it left and says
// nothing more; 0 when none came.
int Export(const Options& options, int& stopSignal) {
    auto stopped = [&] {
        stopSignal = NotedStopSignal();
        return stopSignal != 0;
    };
    const std::string folder = options.into.empty() ? std::string(kTransferFolder) : options.into;
    if (!IsAcceptableExportName(options.name))
        return Fail(kExitUsage, kBadName, options.name.c_str());
    const std::string shownFolder = NativePath(folder);
    // What a killed run left in the temporary folder goes before this run
    // adds its own.
    RemoveAbandonedWorkFolders(TemporaryFolder());
    // The operator's folder may be a link to another disk; only its absence counts.
    std::error_code statError;
    if (!fs::is_directory(shownFolder, statError))
        return Fail(kExitNoFolder, kNoFolder, shownFolder.c_str());
    // Half an export that a killed run left must not keep its name taken.
    RemoveLeftoversOfKilledRuns(folder);
    // A link to the presentation is the operator's choice; a pipe or a
    // folder there is no presentation. The type is seen before the open,
    // which would wait for a writer at a pipe.
    if (!fs::is_regular_file(options.presentation, statError) ||
        !std::ifstream(options.presentation, std::ios::binary))
        return Fail(kExitUnreadable, kCannotRead, options.presentation.c_str());
    if (fs::file_size(options.presentation, statError) == 0 && !statError)
        return Fail(kExitUnreadable, kEmptyFile, options.presentation.c_str());

    auto refuseWaiting = [&](const WaitingFinding& finding) {
        std::fputs(WaitingMessage(finding, options.name, shownFolder).c_str(), stderr);
        return kExitWaiting;
    };
    if (const WaitingFinding waiting = FindWaitingObstacle(folder, options.name);
        waiting.Obstacle != WaitingObstacle::None)
        return refuseWaiting(waiting);

    const bool pdf = LooksLikePdf(options.presentation);
    // The deck is read before LibreOffice sees it: a damaged one is refused
    // at once, and its show is what the file says, not what LibreOffice
    // keeps of it.
    DeckReading reading;
    if (!pdf) {
        reading = ReadDeckFile(options.presentation);
        if (const int status = ReportDeckProblem(reading.Problem, options); status != 0)
            return status;
        if (reading.Content && reading.Content->VisibleSlides() == 0)
            return Fail(kExitUnreadable, kEverySlideHidden, options.presentation.c_str());
    }
    std::optional<Deck> deck = std::move(reading.Content);
    std::string soffice;
    if (!pdf) {
        soffice = FindLibreOffice();
        if (soffice.empty()) return Fail(kExitNoLibreOffice, kNoLibreOffice);
    }
    if (stopped()) return 0;
    WorkFolder work;
    if (work.Path().empty()) return Fail(kExitWriteFailed, kNoWorkFolder, work.Base().c_str());
    // LibreOffice's surroundings serve the rendering too: its fonts, a home
    // of its own.
    const std::vector<std::string> officeEnvironment = PrepareOfficeEnvironment(work.Path());
    if (officeEnvironment.empty())
        return Fail(kExitWriteFailed, kTemporaryFolderFull, work.Base().c_str());
    const std::uint32_t limitMs = static_cast<std::uint32_t>(options.timeLimitSeconds) * 1000u;

    std::string pdfFile = options.presentation;
    if (!pdf) {
        std::string document = DocumentForLibreOffice(options.presentation, work.Path());
        if (document.empty()) return Fail(kExitWriteFailed, kNoWorkFolder, work.Base().c_str());
        if (const int status = LinkFreeDocument(reading.Format, options, work, document);
            status != 0)
            return status;
        // What the exporter cannot read, LibreOffice writes as flat XML too.
        const bool readHere = deck.has_value();
        // The two conversions run side by side, each LibreOffice on its own
        // profile: most of a conversion is LibreOffice starting.
        Conversion xml{ConversionOutcome::Converted, {}};
        auto convertXml = [&] {
            if (NotedStopSignal() != 0) return;
            xml = ConvertDocument(soffice, document, "fodp", work.Path() + "/xml",
                                  work.Path() + "/profile-xml", officeEnvironment, limitMs);
        };
        if (stopped()) return 0;
        std::thread xmlConversion;
        if (!readHere && ConversionsMayRunSideBySide()) xmlConversion = std::thread(convertXml);
        const Conversion pdfConversion =
            ConvertDocument(soffice, document, "pdf", work.Path() + "/pdf",
                            work.Path() + "/profile-pdf", officeEnvironment, limitMs);
        if (xmlConversion.joinable()) {
            xmlConversion.join();
        } else if (!readHere && pdfConversion.StopSignal == 0 && NotedStopSignal() == 0 &&
                   (pdfConversion.Outcome == ConversionOutcome::Converted ||
                    pdfConversion.Outcome == ConversionOutcome::Refused)) {
            convertXml();
        }
        NoteStopSignal(pdfConversion.StopSignal);
        NoteStopSignal(xml.StopSignal);
        if (stopped()) return 0;
        // LibreOffice writes no PDF of a deck whose every slide is hidden;
        // its flat XML tells why.
        if (!readHere && xml.Outcome == ConversionOutcome::Converted) {
            deck = ReadFlatOdfDeck(ReadAll(xml.File)).Content;
            if (deck && deck->VisibleSlides() == 0)
                return Fail(kExitUnreadable, kEverySlideHidden, options.presentation.c_str());
        }
        // The worse outcome speaks: a time limit before a refusal.
        for (ConversionOutcome outcome :
             {ConversionOutcome::NoRoom, ConversionOutcome::OutOfMemory, ConversionOutcome::Failed,
              ConversionOutcome::TimedOut, ConversionOutcome::Refused}) {
            if (pdfConversion.Outcome == outcome || xml.Outcome == outcome)
                return ReportConversion(outcome, options, work);
        }
        if (!deck) return Fail(kExitUnreadable, kLibreOfficeRefused, options.presentation.c_str());
        pdfFile = pdfConversion.File;
    }

    const std::string picturesFolder = work.Path() + "/pictures";
    std::error_code madeError;
    fs::create_directory(picturesFolder, madeError);
    const RenderedPdf pictures = RenderInChild(
        {SelfProgram(), pdfFile, options.widthPx, picturesFolder,
         deck ? deck->Fonts : std::vector<std::string>(), officeEnvironment, limitMs});
    NoteStopSignal(pictures.StopSignal);
    if (stopped()) return 0;
    if (const int status = ReportRendering(pictures.Outcome, pdf, options, work); status != 0)
        return status;

    // LibreOffice drew something else than the deck holds: its pictures
    // would go with the wrong times and texts.
    if (deck && static_cast<std::size_t>(deck->VisibleSlides()) != pictures.Pages.size())
        return Fail(kExitUnreadable, kPageCountDiffers, options.presentation.c_str(),
                    static_cast<int>(pictures.Pages.size()), deck->VisibleSlides());

    PlayerShow show = SlideShowOf(options.name, deck, pictures.Pages, options.seconds);
    MediaExport media;
    if (deck) {
        media = ExportMedia(options.presentation, *deck,
                            {options.name, work.Path(), options.widthPx,
                             static_cast<std::uint32_t>(options.timeLimitSeconds) * 1000u});
        NoteStopSignal(media.StopSignal);
        if (stopped()) return 0;
        if (media.WriteFailed)
            return Fail(kExitWriteFailed, kMediaWriteFailed, work.Base().c_str());
        PlaceVideos(show, media);
    }
    std::vector<ExportFile> files;
    for (std::size_t i = 0; i < show.Slides.size(); ++i)
        files.push_back({show.Slides[i].PictureFile, {}, pictures.Pages[i].File});
    AddVideoFiles(media, files);
    const std::string script = options.name + "_script.js";
    std::optional<ExportFile> scriptFile;
    for (PlayerFile& file : PlayerFiles(show)) {
        ExportFile exportFile{std::move(file.FileName), std::move(file.Bytes), {}};
        if (exportFile.FileName == script) {
            scriptFile = std::move(exportFile);
        } else {
            files.push_back(std::move(exportFile));
        }
    }
    // The installer looks for the script: it arrives last.
    if (scriptFile) files.push_back(std::move(*scriptFile));

    switch (WriteExport(folder, options.name, files, kWaitingForLock,
                        [] { return NotedStopSignal() != 0; })) {
        case WriteOutcome::Written:
            break;
        case WriteOutcome::Stopped:
            stopped();
            return 0;
        case WriteOutcome::Waiting:
            return refuseWaiting(FindWaitingObstacle(folder, options.name));
        case WriteOutcome::FolderMissing:
            return Fail(kExitNoFolder, kNoFolder, shownFolder.c_str());
        case WriteOutcome::WriteFailed:
            return Fail(kExitWriteFailed, kWriteFailed, shownFolder.c_str());
    }
    WarnOfNameRisks(options.name);
    if (deck) WarnOfLeftOutLinks(*deck);
    WarnOfVideosLeftOut(media, static_cast<std::uint32_t>(options.timeLimitSeconds) * 1000u);
    const std::string notes =
        SuccessNotes(show.Endless, pictures.Pages, pictures.Fonts) + SoundNote(media);
    const int slides = static_cast<int>(show.Slides.size());
    PrintShown(stdout, kWritten, options.name.c_str(), slides, slides == 1 ? "slide" : "slides",
               notes.c_str(), shownFolder.c_str());
    ReportVideos(media, stdout);
    return kExitWritten;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::string_view(argv[1]) == kRenderPagesMode)
        return RenderPagesMain(std::vector<std::string>(argv + 2, argv + argc));
    Options options;
    if (const int status = ParseArguments(argc, argv, options); status != 0) return status;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    int stopSignal = 0;
    int status;
    {
        const StopSignalWatch watch;
        status = Export(options, stopSignal);
    }
    if (stopSignal != 0) {
        // The private folder and the staged files are gone by now; the run
        // ends as the signal would have ended it.
        std::fprintf(stderr, kStopped, StopSignalName(stopSignal));
        std::signal(stopSignal, SIG_DFL);
        std::raise(stopSignal);
        return 128 + stopSignal;
    }
    return status;
}
