// The stages of an export. The deck is read before LibreOffice sees it, so a
// damaged one is refused at once and the show is what the file says;
// LibreOffice draws it as a PDF (and converts what only it reads to flat
// XML), a child process renders the pages, ffmpeg takes the videos, and the
// export is placed into the transfer folder in one piece, the player script
// last.

#include "exporter/export_run.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "export/product_folders.h"
#include "exporter/deck/deck.h"
#include "exporter/deck/odf_deck.h"
#include "exporter/deck_notes.h"
#include "exporter/exit_status.h"
#include "exporter/export/export_names.h"
#include "exporter/export/export_writer.h"
#include "exporter/media/media_export.h"
#include "exporter/messages/export_messages.h"
#include "exporter/player/player.h"
#include "exporter/render/derived_deck.h"
#include "exporter/render/libreoffice.h"
#include "exporter/render/link_free_copy.h"
#include "exporter/render/office_profile.h"
#include "exporter/render/pdf_pictures.h"
#include "exporter/render/render_child.h"
#include "exporter/render/work_folder.h"
#include "exporter/slide_show.h"
#include "platform/directory.h"
#include "platform/file_owner.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stop_signal.h"
#include "text/shown_text.h"

namespace {

namespace fs = std::filesystem;

bool LooksLikePdf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    in.read(head, sizeof head);
    return in.gcount() == 5 && std::string_view(head, 5) == "%PDF-";
}

class ExportRun {
  public:
    explicit ExportRun(const ExportOptions& options)
        : options_(options),
          folder_(options.Into.empty() ? std::string(kTransferFolder) : options.Into),
          shownFolder_(NativePath(folder_)),
          limitMs_(static_cast<std::uint32_t>(options.TimeLimitSeconds) * 1000u) {
        failure_.Presentation = options_.Presentation.c_str();
        failure_.TimeLimitSeconds = options_.TimeLimitSeconds;
    }

    // Each stage returns 0 to go on, else the run's exit status. A stage
    // that meets a stop returns 0 with the signal noted in stopSignal_, and
    // the run ends there.
    ExportEnd Run() {
        const int status = RunStages();
        return {stopSignal_ != 0 ? 0 : status, stopSignal_};
    }

  private:
    int RunStages() {
        if (const int status = CheckSurroundings(); status != 0) return status;
        if (const int status = ReadDeck(); status != 0) return status;
        if (Stopped()) return 0;
        work_.emplace();
        failure_.TemporaryFolder = work_->Base().c_str();
        if (work_->Path().empty())
            return Fail(kExitWriteFailed, kNoWorkFolder, work_->Base().c_str());
        // LibreOffice's surroundings serve the rendering too: its fonts, a
        // home of its own.
        environment_ = PrepareOfficeEnvironment(work_->Path());
        if (environment_.empty())
            return Fail(kExitWriteFailed, kTemporaryFolderFull, work_->Base().c_str());
        for (int (ExportRun::*stage)() :
             {&ExportRun::ConvertWithLibreOffice, &ExportRun::RenderPages, &ExportRun::TakeVideos,
              &ExportRun::PlaceExport}) {
            if (const int status = (this->*stage)(); status != 0 || stopSignal_ != 0) return status;
        }
        Report();
        return kExitWritten;
    }

    // True, and the signal kept for the run's end, once a stop signal came.
    // Asked between the steps up to the export's placing, never after.
    bool Stopped() {
        stopSignal_ = NotedStopSignal();
        return stopSignal_ != 0;
    }

    // The name, the folders and the operator's file, before anything is
    // made; what killed runs left goes first.
    int CheckSurroundings() {
        if (!IsAcceptableExportName(options_.Name))
            return Fail(kExitUsage, kBadName, options_.Name.c_str());
        // What a killed run left in the temporary folder goes before this
        // run adds its own.
        RemoveAbandonedWorkFolders(TemporaryFolder());
        // The operator's folder may be a link to another disk; only its
        // absence counts.
        std::error_code statError;
        if (!fs::is_directory(shownFolder_, statError))
            return Fail(kExitNoFolder, kNoFolder, shownFolder_.c_str());
        // A folder that takes no file is known now, before minutes of drawing.
        if (const int status = RefuseUnwritable(FolderWritingNow(folder_)); status != 0)
            return status;
        // Half an export that a killed run left must not keep its name taken.
        RemoveLeftoversOfKilledRuns(folder_);
        // A link to the presentation is the operator's choice; a pipe or a
        // folder there is no presentation. The type is seen before the open,
        // which would wait for a writer at a pipe.
        const std::string& file = options_.Presentation;
        if (!fs::is_regular_file(file, statError) || !std::ifstream(file, std::ios::binary))
            return Fail(kExitUnreadable, kCannotRead, file.c_str());
        if (fs::file_size(file, statError) == 0 && !statError)
            return Fail(kExitUnreadable, kEmptyFile, file.c_str());
        if (const WaitingFinding waiting = FindWaitingObstacle(folder_, options_.Name);
            waiting.Obstacle != WaitingObstacle::None)
            return RefuseWaiting(waiting);
        return 0;
    }

    // The one line for a transfer folder that takes no export, by its
    // reason; 0 where no reason is known.
    int RefuseUnwritable(FolderWriting writing) const {
        const char* folder = shownFolder_.c_str();
        switch (writing) {
            case FolderWriting::Possible:
                break;
            case FolderWriting::NoPermission:
                return Fail(kExitWriteFailed, kWriteNoPermission, folder,
                            CurrentUserName().c_str());
            case FolderWriting::ReadOnly:
                return Fail(kExitWriteFailed, kWriteReadOnly, folder);
            case FolderWriting::Full:
                return Fail(kExitWriteFailed, kWriteDiskFull, folder);
        }
        return 0;
    }

    int RefuseWaiting(const WaitingFinding& finding) const {
        std::fputs(WaitingMessage(finding, options_.Name, shownFolder_).c_str(), stderr);
        return kExitWaiting;
    }

    // The deck is read before LibreOffice sees it: a damaged one is refused
    // at once, and its show is what the file says, not what LibreOffice
    // keeps of it.
    int ReadDeck() {
        pdf_ = LooksLikePdf(options_.Presentation);
        if (pdf_) return 0;
        reading_ = ReadDeckFile(options_.Presentation);
        if (const int status = DeckProblemStatus(reading_.Problem, failure_); status != 0)
            return status;
        deck_ = std::move(reading_.Content);
        if (const int status = RefuseEmptyShow(); status != 0) return status;
        soffice_ = FindLibreOffice();
        if (soffice_.empty()) return Fail(kExitNoLibreOffice, kNoLibreOffice);
        return 0;
    }

    // A deck without a slide to show, which LibreOffice would draw as one
    // blank page (no slides at all) or not at all (every slide hidden).
    int RefuseEmptyShow() const {
        const char* file = options_.Presentation.c_str();
        if (deck_ && deck_->Slides.empty()) return Fail(kExitUnreadable, kNoSlides, file);
        if (deck_ && deck_->VisibleSlides() == 0)
            return Fail(kExitUnreadable, kEverySlideHidden, file);
        return 0;
    }

    // A zipped OpenDocument deck (or another zip package that LibreOffice
    // alone reads) goes to LibreOffice without its links to outside it, as
    // a copy in the work folder; `document` then names the copy.
    int LinkFreeDocument(std::string& document) const {
        const DeckFormat format = reading_.Format;
        if (format != DeckFormat::Odf && format != DeckFormat::Other) return 0;
        const std::string copy =
            work_->Path() + "/deck-without-links" + PlainExtension(options_.Presentation);
        const LinkFreeCopy made = WriteLinkFreeCopy(options_.Presentation, copy);
        switch (made.Outcome) {
            case LinkFreeOutcome::NotNeeded:
                return 0;
            case LinkFreeOutcome::Written:
                document = copy;
                return 0;
            case LinkFreeOutcome::WriteFailed:
                return Fail(kExitWriteFailed, kTemporaryFolderFull, work_->Base().c_str());
            case LinkFreeOutcome::NotAPackage:
                break;
        }
        // What is no zip at all (.ppt) has no parts to link from; a package
        // too large to look through is refused as one read here would be.
        if (format == DeckFormat::Odf || made.Problem.Fault == PackageFault::TooLarge)
            return DeckProblemStatus(made.Problem, failure_);
        return 0;
    }

    // LibreOffice draws the deck as a PDF; what the exporter cannot read
    // itself, LibreOffice writes as flat XML too.
    int ConvertWithLibreOffice() {
        pdfFile_ = options_.Presentation;
        if (pdf_) return 0;
        std::string document = DocumentForLibreOffice(options_.Presentation, work_->Path());
        if (document.empty()) return Fail(kExitWriteFailed, kNoWorkFolder, work_->Base().c_str());
        if (const int status = LinkFreeDocument(document); status != 0) return status;
        document_ = document;
        if (const int status = DeriveForBuilds(document, reading_.Format); status != 0)
            return status;
        const bool readHere = deck_.has_value();
        const std::string& work = work_->Path();
        // The two conversions run side by side, each LibreOffice on its own
        // profile: most of a conversion is LibreOffice starting.
        Conversion xml{ConversionOutcome::Converted, {}};
        auto convertXml = [&] {
            if (NotedStopSignal() != 0) return;
            xml = ConvertDocument(soffice_, document, "fodp", work + "/xml", work + "/profile-xml",
                                  environment_, limitMs_);
        };
        if (Stopped()) return 0;
        std::thread xmlConversion;
        if (!readHere && ConversionsMayRunSideBySide()) xmlConversion = std::thread(convertXml);
        const Conversion pdfConversion =
            ConvertDocument(soffice_, document, "pdf", work + "/pdf", work + "/profile-pdf",
                            environment_, limitMs_);
        if (xmlConversion.joinable()) {
            xmlConversion.join();
        } else if (!readHere && NotedStopSignal() == 0 &&
                   (pdfConversion.Outcome == ConversionOutcome::Converted ||
                    pdfConversion.Outcome == ConversionOutcome::Refused)) {
            convertXml();
        }
        if (Stopped()) return 0;
        // LibreOffice writes no PDF of a deck whose every slide is hidden;
        // its flat XML tells why.
        if (!readHere && xml.Outcome == ConversionOutcome::Converted) {
            const std::optional<std::string> bytes =
                ReadFileBytes(xml.File, std::numeric_limits<std::uint64_t>::max());
            deck_ = ReadFlatOdfDeck(bytes.value_or(std::string())).Content;
            if (const int status = RefuseEmptyShow(); status != 0) return status;
        }
        Conversion drawn = pdfConversion;
        if (derived_ && drawn.Outcome != ConversionOutcome::Converted &&
            drawn.Outcome != ConversionOutcome::TimedOut) {
            // The copy is ours: that LibreOffice could not draw it says
            // nothing of the deck, which is drawn as it is.
            drawn = DrawWithoutLayers();
        } else if (!readHere && deck_ && drawn.Outcome == ConversionOutcome::Converted) {
            // A deck that LibreOffice alone reads tells its builds in the
            // flat XML: its derived copy is made of that and drawn once more.
            std::string flat = xml.File;
            if (const int status = DeriveForBuilds(flat, DeckFormat::FlatOdf); status != 0)
                return status;
            if (derived_) drawn = DrawLayers(flat, drawn);
        }
        if (Stopped()) return 0;
        // The worse outcome speaks: a time limit before a refusal.
        for (ConversionOutcome outcome :
             {ConversionOutcome::NoRoom, ConversionOutcome::OutOfMemory, ConversionOutcome::Failed,
              ConversionOutcome::TimedOut, ConversionOutcome::Refused}) {
            if (drawn.Outcome == outcome || xml.Outcome == outcome)
                return ConversionStatus(outcome, failure_, work.c_str());
        }
        if (!deck_)
            return Fail(kExitUnreadable, kLibreOfficeRefused, options_.Presentation.c_str());
        pdfFile_ = drawn.File;
        return 0;
    }

    // A deck with builds goes to LibreOffice as its derived copy: the one
    // conversion draws each slide without what its builds bring on, and the
    // layers' pages after the slides. `document` then names the copy. A
    // deck the copy cannot be made of is drawn as it is, its builds shown
    // in their final state.
    int DeriveForBuilds(std::string& document, DeckFormat format) {
        if (!deck_ || format == DeckFormat::Other) return 0;
        const std::string copy = work_->Path() + "/deck-with-layers" + PlainExtension(document);
        DerivedDeck derived = WriteDerivedDeck(document, format, *deck_, copy);
        simplifiedSlides_ = derived.SimplifiedSlides;
        switch (derived.Outcome) {
            case DerivedOutcome::Written:
                document = copy;
                derived_ = std::move(derived);
                return 0;
            case DerivedOutcome::WriteFailed:
                return Fail(kExitWriteFailed, kTemporaryFolderFull, work_->Base().c_str());
            case DerivedOutcome::NoBuilds:
                return 0;
            case DerivedOutcome::NotTheDeck:
                buildsDropped_ = true;
                return 0;
        }
        return 0;
    }

    // The deck drawn as it is, its builds in their final state, where its
    // derived copy could not be drawn as the copy holds it.
    Conversion DrawWithoutLayers() {
        DropLayers();
        plainPdf_.clear();
        const std::string& work = work_->Path();
        return ConvertDocument(soffice_, document_, "pdf", work + "/pdf-deck",
                               work + "/profile-deck", environment_, limitMs_);
    }

    // The derived copy of a deck drawn already as it is (`plain`), which
    // stands where the copy cannot be drawn.
    Conversion DrawLayers(const std::string& copy, const Conversion& plain) {
        const std::string& work = work_->Path();
        const Conversion converted =
            ConvertDocument(soffice_, copy, "pdf", work + "/pdf-layers", work + "/profile-layers",
                            environment_, limitMs_);
        if (converted.Outcome == ConversionOutcome::Converted) {
            plainPdf_ = plain.File;
            return converted;
        }
        DropLayers();
        return plain;
    }

    void DropLayers() {
        derived_.reset();
        buildsDropped_ = true;
    }

    int RenderPages() {
        Render("/pictures");
        if (Stopped()) return 0;
        if (const int status = RenderingStatus(pictures_.Outcome, pdf_, failure_); status != 0)
            return status;
        if (derived_ && pictures_.PdfPages != derived_->Map.PageCount) {
            // LibreOffice drew the copy otherwise than it holds it: its
            // pages are not the map's, and the deck is drawn as it is.
            if (plainPdf_.empty()) {
                const Conversion plain = DrawWithoutLayers();
                if (Stopped()) return 0;
                if (plain.Outcome != ConversionOutcome::Converted)
                    return ConversionStatus(plain.Outcome, failure_, work_->Path().c_str());
                pdfFile_ = plain.File;
            } else {
                pdfFile_ = plainPdf_;
                DropLayers();
            }
            Render("/pictures-deck");
            if (Stopped()) return 0;
            if (const int status = RenderingStatus(pictures_.Outcome, pdf_, failure_); status != 0)
                return status;
        }
        // LibreOffice drew something else than the deck holds: its pictures
        // would go with the wrong times and texts.
        if (deck_ && static_cast<std::size_t>(deck_->VisibleSlides()) != pictures_.Pages.size())
            return Fail(kExitUnreadable, kPageCountDiffers, options_.Presentation.c_str(),
                        static_cast<int>(pictures_.Pages.size()), deck_->VisibleSlides());
        show_ = SlideShowOf(options_.Name, deck_, pictures_.Pages, options_.Seconds);
        show_.StepMs = options_.StepSeconds * 1000;
        if (derived_) AddBuilds(show_, *deck_, derived_->Map, pictures_.Layers);
        if (deck_) {
            simplified_ = SimplifiedBuildsOf(*deck_, simplifiedSlides_, buildsDropped_);
            show_.Notes = SkippedLines(*deck_);
            for (std::string& line : SimplifiedLines(simplified_))
                show_.Notes.push_back(std::move(line));
        }
        return 0;
    }

    void Render(const char* folder) {
        const std::string picturesFolder = work_->Path() + folder;
        std::error_code madeError;
        fs::create_directory(picturesFolder, madeError);
        RenderRequest request{SelfProgram(),
                              pdfFile_,
                              options_.WidthPx,
                              picturesFolder,
                              deck_ ? deck_->Fonts : std::vector<std::string>(),
                              environment_,
                              limitMs_,
                              options_.Pictures};
        if (derived_) request.Layers = derived_->Map;
        pictures_ = RenderInChild(request);
    }

    int TakeVideos() {
        if (!deck_) return 0;
        media_ = ExportMedia(options_.Presentation, *deck_,
                             {options_.Name, work_->Path(), options_.WidthPx, limitMs_});
        if (Stopped()) return 0;
        if (media_.WriteFailed)
            return Fail(kExitWriteFailed, kMediaWriteFailed, work_->Base().c_str());
        PlaceVideos(show_, media_);
        return 0;
    }

    // The pictures, the videos and the player's files into the transfer
    // folder in one piece; the installer looks for the script, which
    // arrives last.
    int PlaceExport() {
        std::vector<ExportFile> files;
        const std::vector<std::size_t> pages = ShowPages(deck_, pictures_.Pages.size());
        for (std::size_t i = 0; i < show_.Slides.size(); ++i) {
            files.push_back({show_.Slides[i].PictureFile, {}, pictures_.Pages[pages[i]].File});
            // A slide's layers are its page's pictures, one for one.
            const std::vector<PlayerLayer>& layers = show_.Slides[i].Layers;
            for (std::size_t k = 0; k < layers.size(); ++k)
                files.push_back({layers[k].PictureFile, {}, pictures_.Layers[pages[i]][k].File});
        }
        AddVideoFiles(media_, files);
        const std::string script = options_.Name + "_script.js";
        std::optional<ExportFile> scriptFile;
        for (PlayerFile& file : PlayerFiles(show_)) {
            ExportFile exportFile{std::move(file.FileName), std::move(file.Bytes), {}};
            if (exportFile.FileName == script) {
                scriptFile = std::move(exportFile);
            } else {
                files.push_back(std::move(exportFile));
            }
        }
        if (scriptFile) files.push_back(std::move(*scriptFile));
        int failure = 0;
        switch (WriteExport(
            folder_, options_.Name, files, kWaitingForLock, [] { return NotedStopSignal() != 0; },
            &failure)) {
            case WriteOutcome::Written:
                return 0;
            case WriteOutcome::Stopped:
                Stopped();
                return 0;
            case WriteOutcome::Waiting:
                return RefuseWaiting(FindWaitingObstacle(folder_, options_.Name));
            case WriteOutcome::FolderMissing:
                return Fail(kExitNoFolder, kNoFolder, shownFolder_.c_str());
            case WriteOutcome::WriteFailed:
                if (const int status = RefuseUnwritable(FolderWritingAfter(failure)); status != 0)
                    return status;
                return Fail(kExitWriteFailed, kWriteFailed, shownFolder_.c_str());
        }
        return 0;
    }

    // The warnings, the one success line and a line per video.
    void Report() const {
        WarnOfNameRisks(options_.Name);
        if (deck_) {
            WarnOfLeftOutLinks(*deck_);
            WarnOfMissingPreviews(*deck_);
        }
        WarnOfVideosLeftOut(media_, limitMs_);
        const std::string notes =
            SuccessNotes(show_.Endless, pictures_.Pages, ShowPages(deck_, pictures_.Pages.size()),
                         pictures_.Fonts) +
            SoundNote(media_) + SimplifiedNote(simplified_) +
            (deck_ ? SkippedNote(*deck_) : std::string());
        const int slides = static_cast<int>(show_.Slides.size());
        PrintShown(stdout, kWritten, options_.Name.c_str(), slides,
                   slides == 1 ? "slide" : "slides", notes.c_str(), shownFolder_.c_str());
        ReportVideos(media_, stdout);
    }

    const ExportOptions& options_;
    const std::string folder_;       // as the installer names it
    const std::string shownFolder_;  // as the operator reads it
    const std::uint32_t limitMs_;
    FailureContext failure_;

    bool pdf_ = false;
    DeckReading reading_;
    std::optional<Deck> deck_;
    std::string soffice_;
    std::optional<WorkFolder> work_;
    std::vector<std::string> environment_;
    std::string pdfFile_;
    // The file LibreOffice is given for the deck, and for a deck with
    // builds the derived copy and its map; the deck's own PDF where it was
    // drawn beside the copy's.
    std::string document_;
    std::optional<DerivedDeck> derived_;
    std::string plainPdf_;
    // The slides whose builds show in their final state: beyond the
    // copy's bounds, or every slide where the copy could not be drawn.
    std::vector<int> simplifiedSlides_;
    bool buildsDropped_ = false;
    std::vector<SimplifiedBuilds> simplified_;
    RenderedPdf pictures_;
    PlayerShow show_;
    MediaExport media_;
    int stopSignal_ = 0;
};

}  // namespace

ExportEnd RunExport(const ExportOptions& options) {
    return ExportRun(options).Run();
}
