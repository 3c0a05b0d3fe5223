#include "exporter/render/libreoffice.h"

#include <locale.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "exporter/render/office_profile.h"
#include "platform/paths.h"
#include "platform/posix_arguments.h"
#include "platform/process.h"
#include "platform/stop_signal.h"
#include "text/hex.h"

namespace {

namespace fs = std::filesystem;

// "file:///..." for a native absolute path, every byte outside the
// unreserved set percent-encoded.
std::string FileUrl(std::string_view path) {
    return "file://" + PercentEncoded(path, "/");
}

// The name LibreOffice gives what it converts: the document's file name
// without its last extension, a leading dot not counted as one.
std::string BaseNameWithout(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

// True when the path is well-formed UTF-8, as glibc's UTF-8 locale reads it.
// Without that locale: false, and the file goes by a link, which serves any
// name.
bool IsUtf8(const std::string& path) {
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == static_cast<locale_t>(nullptr)) return false;
    const locale_t previous = uselocale(utf8);
    const bool wellFormed = std::mbstowcs(nullptr, path.c_str(), 0) != static_cast<std::size_t>(-1);
    uselocale(previous);
    freelocale(utf8);
    return wellFormed;
}

// The office process itself where the launcher "soffice" has it beside
// its real file (soffice.bin); else what PATH named. The launcher would
// stand between this process and the office: killed with this process, it
// leaves the office running.
std::string OfficeProgram(const std::string& soffice) {
    std::error_code error;
    const fs::path real = fs::canonical(soffice, error);
    if (error) return soffice;
    const std::string office = (real.parent_path() / "soffice.bin").string();
    return IsExecutableFile(office) ? office : soffice;
}

// The office's status after it made a new profile: it asks its launcher to
// start it again, which this process does in the launcher's place.
constexpr std::int32_t kOfficeRestart = 81;
constexpr int kOfficeStarts = 3;

}  // namespace

std::string DocumentForLibreOffice(const std::string& file, const std::string& workFolder) {
    std::error_code error;
    const std::string path = fs::absolute(file, error).string();
    if (error) return {};
    if (IsUtf8(path)) return path;
    const std::string link = workFolder + "/deck" + PlainExtension(file);
    fs::create_symlink(path, link, error);
    return error ? std::string() : link;
}

std::string FindLibreOffice() {
    return FindProgramOnPath("soffice");
}

Conversion ConvertDocument(const std::string& soffice, const std::string& document,
                           std::string_view format, const std::string& outFolder,
                           const std::string& profileFolder,
                           const std::vector<std::string>& environment, std::uint32_t timeLimitMs) {
    if (!WriteOfficeProfile(profileFolder)) return {ConversionOutcome::NoRoom, {}};
    std::vector<std::string> arguments = {OfficeProgram(soffice),
                                          "-env:UserInstallation=" + FileUrl(profileFolder)};
    for (const char* option :
         {"--headless", "--invisible", "--nologo", "--norestore", "--nolockcheck", "--nodefault"})
        arguments.emplace_back(option);
    arguments.insert(arguments.end(),
                     {"--convert-to", std::string(format), "--outdir", outFolder, document});
    ProcessOptions options = HelperProgramOptions();
    options.Environment = environment;
    options.AddressSpaceLimitBytes = kOfficeAddressSpaceBytes;
    options.KillOnCallerDeath = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    ProcessResult result;
    for (int start = 0; start < kOfficeStarts; ++start) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        result = RunProgram(
            arguments, static_cast<std::uint32_t>(std::max<long long>(0, left.count())), options);
        if (result.Outcome != ProcessOutcome::Exited || result.Value != kOfficeRestart ||
            NotedStopSignal() != 0)
            break;
    }
    const bool grewLarge = result.PeakResidentKiB * 1024 >= kOfficeAddressSpaceBytes / 2;
    switch (result.Outcome) {
        case ProcessOutcome::TimedOut:
            return {ConversionOutcome::TimedOut, {}};
        case ProcessOutcome::Exited:
            break;
        default:
            return {grewLarge ? ConversionOutcome::OutOfMemory : ConversionOutcome::Failed, {}};
    }
    // LibreOffice ends with 0 also when it could not load the document.
    std::string converted = outFolder + "/" + BaseNameWithout(document) + "." + std::string(format);
    std::error_code error;
    if (fs::symlink_status(converted, error).type() != fs::file_type::regular)
        return {grewLarge ? ConversionOutcome::OutOfMemory : ConversionOutcome::Refused, {}};
    return {ConversionOutcome::Converted, std::move(converted)};
}

bool ConversionsMayRunSideBySide() {
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}
