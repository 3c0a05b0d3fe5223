// The installer run by root in a tree that belongs to another user: it
// warns on its console and in its log, before anything is written, and
// ends as the same run in a tree of root's own does. POSIX: Windows has no
// such owner.
#include "driver/tree_owner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "support/product_tree.h"

namespace {

using namespace testing_support;

std::string LogAfterStartLine(const ProductTree& tree) {
    return std::regex_replace(tree.ReadLog(), std::regex("^\r\n\r\nStart   : [0-9]{14}\r\n"), "");
}

TEST(TreeOwner, RootWarnsInATreeOfAnotherUserAndEndsAsEver) {
    if (geteuid() != 0) GTEST_SKIP() << "only root runs in another user's tree";
    const std::vector<std::string> args{"operator", "Rundgang", "12345", "1", "/D"};
    ProductTree own;
    const BinaryRun asEver = own.Run(args);

    ProductTree others;
    const BinaryRun chown =
        RunProgram("/bin/chown", {"-R", "nobody:", others.Base().string()}, "/");
    ASSERT_EQ(chown.exitStatus, 0) << chown.err;
    const BinaryRun warned = others.Run(args);

    EXPECT_EQ(warned.exitStatus, asEver.exitStatus);
    EXPECT_EQ(warned.out,
              "Warnung: laeuft als root, der Produktbaum gehoert nobody; was dieser Lauf "
              "schreibt, gehoert root (als nobody starten)\n" +
                  asEver.out);
    const std::string arguments = "Pr\xE4sentation: Rundgang\r\nLizenz: '12345', Mandant: '1'\r\n";
    EXPECT_EQ(LogAfterStartLine(others),
              arguments +
                  "Warnung: l\xE4uft als root, der Produktbaum geh\xF6rt nobody; was dieser Lauf "
                  "schreibt, geh\xF6rt root\r\n" +
                  LogAfterStartLine(own).substr(arguments.size()));

    // Root's own tree, and any user's own run, give nothing to warn of.
    ScopedCurrentDirectory inOwn(own.WorkDir());
    EXPECT_FALSE(FindForeignTreeOwner().has_value());
}

}  // namespace
