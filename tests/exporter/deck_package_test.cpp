// The package reader against zips of the tests' making: sound ones, and
// each way a real file is damaged or built to exhaust its reader.
#include "exporter/deck/deck_package.h"

#include <gtest/gtest.h>

#include <functional>

#include "deck_maker.h"
#include "support/case_label.h"

namespace {

using namespace test_decks;

const std::string kPicture = "ppt/media/image1.png";

// Bytes that no compressor shrinks much, with a marker in the middle.
std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 24);
    }
    bytes.replace(size / 2, 8, "MARKER!!");
    return bytes;
}

std::vector<Member> SmallPackage() {
    return {{"[Content_Types].xml", "<Types/>"},
            {"ppt/slides/slide1.xml", "<p:sld xmlns:p=\"urn:x\"/>"},
            {kPicture, Noise(4000), true},
            {"ppt/media/Bild%201.png", "space"}};
}

TEST(DeckPackage, ReadsMembersByTheNamesADeckWrites) {
    DeckPackage package = DeckPackage::OpenBytes(ZipBytes(SmallPackage()));
    ASSERT_TRUE(package.Sound());
    EXPECT_EQ(package.Read("ppt/slides/slide1.xml"), "<p:sld xmlns:p=\"urn:x\"/>");
    // Part names are case-insensitive, and a relationship may write them
    // percent-encoded.
    EXPECT_EQ(package.Find("PPT/Slides/Slide1.XML"), "ppt/slides/slide1.xml");
    EXPECT_EQ(package.Find("ppt/media/Bild%25201.png"), "ppt/media/Bild%201.png");
    EXPECT_EQ(package.Find("ppt/slides/slide2.xml"), "");
    EXPECT_EQ(package.ReadIfPresent("ppt/slides/slide2.xml"), std::nullopt);
    EXPECT_TRUE(package.Sound());
    EXPECT_TRUE(package.VerifyRest());

    EXPECT_EQ(package.Read("ppt/slides/slide2.xml"), std::nullopt);
    EXPECT_EQ(package.Problem().Fault, PackageFault::MissingMember);
    EXPECT_EQ(package.Problem().Member, "ppt/slides/slide2.xml");
    // The first problem sticks.
    EXPECT_EQ(package.Read("ppt/slides/slide1.xml"), std::nullopt);
}

struct Damage {
    const char* label;
    std::function<std::string()> bytes;
    PackageFault fault;
    const char* member;  // as the problem names it
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.label;
}

class DamagedPackage : public ::testing::TestWithParam<Damage> {};

// Each damage is found, whether the member is read on its own or in the
// sweep over the rest.
TEST_P(DamagedPackage, IsNamedWithItsMember) {
    const Damage& damage = GetParam();
    DeckPackage package = DeckPackage::OpenBytes(damage.bytes());
    if (package.Sound()) package.VerifyRest();
    EXPECT_EQ(package.Problem().Fault, damage.fault);
    EXPECT_EQ(package.Problem().Member, damage.member);
}

std::string Zip() {
    return ZipBytes(SmallPackage());
}

// A member of an XML part's name made of one repeated byte: a bomb's shape.
std::string RepeatedXml(const std::string& name, std::size_t size) {
    std::vector<Member> members = SmallPackage();
    members.push_back({name, std::string(size, ' ')});
    return ZipBytes(members);
}

const Damage kDamages[] = {
    {"FlippedByteInAStoredPicture", [] { return FlipByteIn(Zip(), "MARKER!!"); },
     PackageFault::BadMember, "ppt/media/image1.png"},
    {"FlippedByteInADeflatedPart",
     [] {
         std::vector<Member> members = SmallPackage();
         members[2].Stored = false;
         std::string bytes = ZipBytes(members);
         // Past the local header of the picture, in its deflated data.
         const std::size_t at = bytes.find(kPicture) + kPicture.size() + 200;
         bytes[at] ^= 0x20;
         return bytes;
     },
     PackageFault::BadMember, "ppt/media/image1.png"},
    {"CutInTheMiddle", [] { return Zip().substr(0, Zip().size() / 2); }, PackageFault::Truncated,
     ""},
    {"LastBytesCutOff", [] { return Zip().substr(0, Zip().size() - 10); }, PackageFault::Truncated,
     ""},
    {"NoZipAtAll", [] { return std::string("\xD0\xCF\x11\xE0 an old binary deck", 23); },
     PackageFault::NotAZip, ""},
    {"PictureInflatesPastItsDeclaredSize", [] { return WithDeclaredSize(Zip(), kPicture, 100); },
     PackageFault::BadMember, "ppt/media/image1.png"},
    {"DeclaresMoreThanAllMayUnpackTo",
     [] { return WithDeclaredSize(Zip(), kPicture, 0xF0000000u); }, PackageFault::TooLarge, ""},
    {"XmlPartPackedLikeABomb", [] { return RepeatedXml("ppt/slides/slide2.xml", 3u << 20); },
     PackageFault::TooLarge, "ppt/slides/slide2.xml"},
    {"XmlPartLargerThanAnyParsedPart",
     [] {
         return WithDeclaredSize(RepeatedXml("ppt/slides/slide2.xml", 1000),
                                 "ppt/slides/slide2.xml", 200u << 20);
     },
     PackageFault::TooLarge, "ppt/slides/slide2.xml"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPackage, ::testing::ValuesIn(kDamages),
                         testing_support::CaseLabel{});

// A flat-coloured picture packs as well as a bomb; only the total bounds it.
TEST(DeckPackage, PictureThatPacksTightlyIsNoBomb) {
    std::vector<Member> members = SmallPackage();
    members.push_back({"ppt/media/flat.bmp", std::string(3u << 20, '\xFF')});
    DeckPackage package = DeckPackage::OpenBytes(ZipBytes(members));
    EXPECT_TRUE(package.Sound());
    EXPECT_TRUE(package.VerifyRest());
}

}  // namespace
