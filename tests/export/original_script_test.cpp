// The player script's original, kept beside the log while a run patches and
// packs: kept from an export as it was placed, given back when the script is
// what the preparation made of it, replaced when it belongs to another
// export, and never written through a link.
#include "export/original_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "export/script_patches.h"
#include "support/export_fixture.h"
#include "support/product_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

constexpr char kLogFolder[] = "..\\..\\Orvantica_php\\log\\";
const std::string kName = "Messe Fr\xC3\xBChjahr";

class OriginalScriptTest : public ::testing::Test {
  protected:
    void SetUp() override { PlaceExport(tree.Transfer(), kName, kExportLayout2003); }

    OriginalScript Keep() const {
        return KeepOriginalScript(kLogFolder, kTransferFolderPath, ScriptPath(), kName);
    }
    static std::string ScriptPath() {
        return std::string(kTransferFolderPath) + kName + "_script.js";
    }
    fs::path Script() const { return tree.Transfer() / (kName + "_script.js"); }
    fs::path Kept() const { return tree.LogDir() / (kName + "_script.js.orig"); }

    ProductTree tree;
    ScopedCurrentDirectory inWorkDir{tree.WorkDir()};
};

TEST_F(OriginalScriptTest, IsKeptThenGivenBackForTheScriptItsPatchMade) {
    const std::string original = PlayerScriptBytes(kExportLayout2003);
    EXPECT_EQ(OriginalScriptPath(kLogFolder, kName),
              std::string(kLogFolder) + kName + "_script.js.orig");
    EXPECT_EQ(Keep(), OriginalScript::Kept);
    EXPECT_EQ(ReadBytes(Kept()), original);
    EXPECT_FALSE(PatchedByInterruptedRun(kLogFolder, ScriptPath(), kName));

    // What a run that did not finish leaves in the transfer folder.
    WriteBytes(Script(), PatchedPlayerScriptBytes(kExportLayout2003));
    EXPECT_TRUE(PatchedByInterruptedRun(kLogFolder, ScriptPath(), kName));
    EXPECT_EQ(Keep(), OriginalScript::Restored);
    EXPECT_EQ(ReadBytes(Script()), original);
    EXPECT_EQ(ReadBytes(Kept()), original);

    DropOriginalScript(kLogFolder, kName);
    EXPECT_FALSE(fs::exists(Kept()));
}

// A copy left by another export of the name (a run killed after packing,
// and a new export placed since) is not its original.
TEST_F(OriginalScriptTest, ACopyOfAnotherScriptIsReplaced) {
    WriteBytes(Kept(), "var g_old = 1;\r\n");
    EXPECT_FALSE(PatchedByInterruptedRun(kLogFolder, ScriptPath(), kName));
    EXPECT_EQ(Keep(), OriginalScript::Kept);
    EXPECT_EQ(ReadBytes(Script()), PlayerScriptBytes(kExportLayout2003));
    EXPECT_EQ(ReadBytes(Kept()), PlayerScriptBytes(kExportLayout2003));
}

#ifndef _WIN32
// The copy's name in the log folder is the run's own: a link there is
// replaced, never written through or read from; a folder there leaves the
// run without a copy, as runs always were.
TEST_F(OriginalScriptTest, ALinkAtTheCopysNameIsReplacedAFolderLeavesItUnkept) {
    const fs::path elsewhere = tree.Base() / "elsewhere.js";
    WriteBytes(elsewhere, PlayerScriptBytes(kExportLayout2003));
    fs::create_symlink(elsewhere, Kept());
    WriteBytes(Script(), PatchedPlayerScriptBytes(kExportLayout2003));
    EXPECT_EQ(Keep(), OriginalScript::Kept);
    EXPECT_FALSE(fs::is_symlink(Kept()));
    EXPECT_EQ(ReadBytes(elsewhere), PlayerScriptBytes(kExportLayout2003));

    fs::remove(Kept());
    fs::create_directory(Kept());
    EXPECT_EQ(Keep(), OriginalScript::NotKept);
    DropOriginalScript(kLogFolder, kName);
    EXPECT_TRUE(fs::is_directory(Kept()));
}
#endif

// An original may be larger than its script: CR LF made LF on every line,
// and the patches' searched lines longer than their replacements. Such an
// original is given back. A copy of the most an original can have is read
// (and being none, replaced); a copy of one byte more is no original of the
// script and is never read, whatever its size: it is set aside, and the
// script kept in its place.
TEST_F(OriginalScriptTest, ACopyLargerThanAnyOriginalOfTheScriptIsSetAside) {
    std::string original;
    for (const ScriptPatch& patch : kPatchSet1) original += std::string(patch.Searched) + "\r\n";
    for (const ScriptPatch& patch : kPatchSet2) original += std::string(patch.Searched) + "\r\n";
    for (int i = 0; i < 1000; ++i) original += "\r\n";
    const std::string patched = PatchedScriptBytes(LineListOf(original));
    const std::uint64_t largest = LargestOriginalBytes(patched.size());
    EXPECT_LE(original.size(), largest);
    WriteBytes(Script(), patched);
    WriteBytes(Kept(), original);
    EXPECT_TRUE(PatchedByInterruptedRun(kLogFolder, ScriptPath(), kName));
    EXPECT_EQ(Keep(), OriginalScript::Restored);
    EXPECT_EQ(ReadBytes(Script()), original);

    WriteBytes(Script(), patched);
    for (const std::uint64_t size : {largest, largest + 1}) {
        WriteBytes(Kept(), std::string(static_cast<std::size_t>(size), 'x'));
        EXPECT_FALSE(PatchedByInterruptedRun(kLogFolder, ScriptPath(), kName));
        EXPECT_EQ(Keep(), size == largest ? OriginalScript::Kept : OriginalScript::ForeignSetAside);
        EXPECT_EQ(ReadBytes(Script()), patched);
        EXPECT_EQ(ReadBytes(Kept()), patched);
    }

#ifndef _WIN32
    // 64 GiB that take no room on the disk, and would take it in memory.
    fs::resize_file(Kept(), std::uintmax_t{64} << 30);
    EXPECT_FALSE(PatchedByInterruptedRun(kLogFolder, ScriptPath(), kName));
    EXPECT_EQ(Keep(), OriginalScript::ForeignSetAside);
    EXPECT_EQ(ReadBytes(Kept()), patched);
#endif
}

TEST_F(OriginalScriptTest, NoLogFolderNoCopy) {
    fs::remove_all(tree.LogDir());
    EXPECT_EQ(Keep(), OriginalScript::NotKept);
    EXPECT_EQ(ReadBytes(Script()), PlayerScriptBytes(kExportLayout2003));
}

}  // namespace
