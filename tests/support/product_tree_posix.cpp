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
