#include "support/product_tree.h"

namespace testing_support {

ProductTree::ProductTree() {
    for (const auto& folder :
         {WorkDir(), Transfer(), Presentations(), CgiBin(), Files(), LogDir()}) {
        std::filesystem::create_directories(folder);
    }
}

BinaryRun ProductTree::Run(const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnvironment) const {
    return RunProgram(SLIDEPUB_BINARY, args, WorkDir(), extraEnvironment);
}

std::string LogAfterArguments(const ProductTree& tree) {
    const std::string log = tree.ReadLog();
    const std::size_t at = log.rfind("Lizenz: '");
    if (at == std::string::npos) return "<no argument lines>" + log;
    return log.substr(log.find("\r\n", at) + 2);
}

}  // namespace testing_support
