#include <iconv.h>

#include "support/product_tree.h"
#include "support/started_program.h"

namespace testing_support {

void ProductTree::InstallRealArchiver() const {
    std::filesystem::create_symlink("/usr/bin/zip", CgiBin() / "zip");
}

void ProductTree::InstallStandInArchiver(const std::string& body) const {
    std::filesystem::remove(CgiBin() / "zip");
    WriteScript(CgiBin() / "zip", body);
}

BinaryRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workDir,
                     const std::vector<std::string>& extraEnvironment) {
    StartOptions options;
    options.extraEnvironment = extraEnvironment;
    return StartedProgram(program, args, workDir, options).Wait();
}

}  // namespace testing_support

namespace testing_support {

std::string AsLogged(const std::string& text) {
    // Well-formed UTF-8 beyond ASCII, as iconv reads it whole.
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    iconv_t whole = iconv_open("UTF-16LE", "UTF-8");
    std::string probe = text;
    char* in = probe.data();
    std::size_t inLeft = probe.size();
    std::string wide(probe.size() * 4 + 4, '\0');
    char* out = wide.data();
    std::size_t outLeft = wide.size();
    const bool utf8 = iconv(whole, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(whole);
    if (ascii || !utf8) return text;
    std::string logged;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string letter = text.substr(at, length);
        char single[8];
        char* from = letter.data();
        std::size_t fromLeft = letter.size();
        char* to = single;
        std::size_t toLeft = sizeof single;
        iconv_t one = iconv_open("WINDOWS-1252", "UTF-8");
        const bool held =
            iconv(one, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
        iconv_close(one);
        logged += held ? std::string(single, to) : std::string("?");
        at += length;
    }
    return logged;
}

}  // namespace testing_support
