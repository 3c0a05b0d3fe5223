#include "exporter/render/render_child.h"

#include <malloc.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

// The child's exit statuses beside 0 (rendered).
enum ChildStatus {
    kChildUnreadable = 10,
    kChildProtected = 11,
    kChildEmpty = 12,
    kChildWriteFailed = 13,
    kChildOutOfMemory = 14,
    kChildUsage = 15,
};

constexpr char kPagesNote[] = "/pages.txt";
// A page's text is what a person reads on a slide; more is not the child's.
constexpr std::uint64_t kMaxNoteBytes = std::uint64_t{64} << 20;
constexpr char kFontsNote[] = "/fonts.txt";
// The parent's map of a derived deck's pages, where it gives one.
constexpr char kLayerMapNote[] = "/layer-map.txt";

std::string TextFileOf(const std::string& folder, std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "/page%04zu.txt", index + 1);
    return folder + name;
}

// A name on one line of a note: no tab, no line end.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

bool WriteNotes(const PdfPictures& pictures, const std::vector<FontSubstitution>& fonts,
                const std::string& folder) {
    std::ofstream pages(folder + kPagesNote, std::ios::binary);
    for (std::size_t i = 0; i < pictures.Pages.size(); ++i) {
        const PagePicture& page = pictures.Pages[i];
        pages << page.WidthPx << ' ' << page.HeightPx << ' ' << (page.Scaled ? 1 : 0) << ' '
              << PictureExtensionOf(page.File) << '\n';
        std::ofstream text(TextFileOf(folder, i), std::ios::binary);
        text << page.Text;
        if (!text.flush()) return false;
    }
    std::ofstream substitutions(folder + kFontsNote, std::ios::binary);
    for (const FontSubstitution& font : fonts)
        substitutions << OneLine(font.Asked) << '\t' << OneLine(font.Drawn) << '\n';
    return static_cast<bool>(pages.flush()) && static_cast<bool>(substitutions.flush());
}

// A note of the child's; what it cannot read counts as empty, and the
// notes are then not what the child writes.
std::string ReadAll(const std::string& file) {
    return ReadFileBytes(file, kMaxNoteBytes).value_or(std::string());
}

// The child's notes read back; false when they are not what it writes.
bool ReadNotes(const std::string& folder, RenderedPdf& rendered) {
    std::istringstream pages(ReadAll(folder + kPagesNote));
    std::string line;
    while (std::getline(pages, line)) {
        std::istringstream fields(line);
        PagePicture page;
        int scaled = 0;
        std::string extension;
        if (!(fields >> page.WidthPx >> page.HeightPx >> scaled >> extension) ||
            page.WidthPx <= 0 || page.HeightPx <= 0 || !IsPictureExtension(extension))
            return false;
        page.Scaled = scaled != 0;
        const std::size_t index = rendered.Pages.size();
        char name[32];
        std::snprintf(name, sizeof name, "/page%04zu", index + 1);
        page.File = folder + name + extension;
        page.Text = ReadAll(TextFileOf(folder, index));
        rendered.Pages.push_back(std::move(page));
    }
    std::istringstream fonts(ReadAll(folder + kFontsNote));
    while (std::getline(fonts, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return false;
        rendered.Fonts.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return !rendered.Pages.empty();
}

// Sanitizers reserve address space by the terabyte for their shadow memory:
// a sanitized exporter would not even start as the child under the bound.
// The child goes without it there; LibreOffice is not sanitized and keeps
// its own.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace

std::string SelfProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

RenderedPdf RenderInChild(const RenderRequest& request) {
    RenderedPdf rendered;
    if (request.Program.empty()) return rendered;
    std::vector<std::string> arguments = {request.Program,
                                          kRenderPagesMode,
                                          request.PdfFile,
                                          request.OutFolder,
                                          std::to_string(request.WidthPx),
                                          std::string(PictureFormatName(request.Format)),
                                          "--"};
    arguments.insert(arguments.end(), request.DeckFonts.begin(), request.DeckFonts.end());
    if (request.Layers) {
        std::ofstream map(request.OutFolder + kLayerMapNote, std::ios::binary);
        map << LayerMapNote(*request.Layers);
        if (!map.flush()) return rendered;
    }
    ProcessOptions options = HelperProgramOptions();
    // Whatever poppler or fontconfig say is not the operator's concern; a
    // sanitizer's report of the child is the tests', so it stays.
    if (kSanitized) options.Streams = ProcessStreams::Console;
    options.KillOnCallerDeath = true;
    options.Environment = request.Environment;
    if (!kSanitized) options.AddressSpaceLimitBytes = kRenderAddressSpaceBytes;
    const ProcessResult result = RunProgram(arguments, request.TimeLimitMs, options);
    switch (result.Outcome) {
        case ProcessOutcome::TimedOut:
            rendered.Outcome = RenderOutcome::TimedOut;
            return rendered;
        case ProcessOutcome::Signalled:
            // poppler aborts where an allocation fails.
            rendered.Outcome =
                result.Value == SIGABRT ? RenderOutcome::OutOfMemory : RenderOutcome::Failed;
            return rendered;
        case ProcessOutcome::Exited:
            break;
        default:
            return rendered;
    }
    switch (result.Value) {
        case 0:
            rendered.Outcome =
                ReadNotes(request.OutFolder, rendered) &&
                        (!request.Layers ||
                         ReadLayerNote(request.OutFolder, *request.Layers, request.Format,
                                       rendered.Layers, rendered.PdfPages))
                    ? RenderOutcome::Rendered
                    : RenderOutcome::Failed;
            break;
        case kChildUnreadable:
            rendered.Outcome = RenderOutcome::Unreadable;
            break;
        case kChildProtected:
            rendered.Outcome = RenderOutcome::Protected;
            break;
        case kChildEmpty:
            rendered.Outcome = RenderOutcome::Empty;
            break;
        case kChildWriteFailed:
            rendered.Outcome = RenderOutcome::WriteFailed;
            break;
        case kChildOutOfMemory:
            rendered.Outcome = RenderOutcome::OutOfMemory;
            break;
        default:
            rendered.Outcome = RenderOutcome::Failed;
    }
    return rendered;
}

int RenderPagesMain(const std::vector<std::string>& arguments) {
    if (arguments.size() < 5 || arguments[4] != "--") return kChildUsage;
    const std::string& pdfFile = arguments[0];
    const std::string& outFolder = arguments[1];
    int widthPx = 0;
    try {
        widthPx = std::stoi(arguments[2]);
    } catch (const std::exception&) {
        return kChildUsage;
    }
    const std::optional<PictureFormat> format = PictureFormatNamed(arguments[3]);
    if (!format) return kChildUsage;
    const std::vector<std::string> fonts(arguments.begin() + 5, arguments.end());
    // Each thread's own malloc arena reserves 64 MiB of address space; a few
    // serve the rendering threads as well.
    mallopt(M_ARENA_MAX, 2);
    // A derived deck's map: its slides are the first pages.
    std::optional<LayerMap> layers;
    if (fs::exists(outFolder + kLayerMapNote)) {
        layers = ReadLayerMapNote(ReadAll(outFolder + kLayerMapNote));
        if (!layers) return kChildUsage;
    }
    try {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const PdfPictures pictures = RenderPdfPages(pdfFile, widthPx, outFolder, cores, *format,
                                                    layers ? layers->ShownSlides : 0);
        switch (pictures.Outcome) {
            case PdfOutcome::Rendered:
                break;
            case PdfOutcome::Unreadable:
                return kChildUnreadable;
            case PdfOutcome::Protected:
                return kChildProtected;
            case PdfOutcome::Empty:
                return kChildEmpty;
            case PdfOutcome::WriteFailed:
                return kChildWriteFailed;
        }
        if (layers) {
            const LayerRendering drawn =
                RenderLayerPictures(pdfFile, *layers, widthPx, *format, outFolder, cores);
            if (drawn.Outcome == PdfOutcome::WriteFailed || !WriteLayerNote(drawn, outFolder))
                return kChildWriteFailed;
            if (drawn.Outcome != PdfOutcome::Rendered) return kChildUnreadable;
        }
        if (!WriteNotes(pictures, SubstitutedFonts(pdfFile, fonts), outFolder))
            return kChildWriteFailed;
    } catch (const std::bad_alloc&) {
        return kChildOutOfMemory;
    }
    return 0;
}
