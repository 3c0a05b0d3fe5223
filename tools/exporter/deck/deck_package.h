#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A presentation's zip package (OOXML, ODF) read with libzip. Every member
// is inflated with its CRC checked, and no more than it declares; the
// declared sizes are held to the bounds below before anything is inflated,
// so a deck that unpacks to gigabytes is refused before this process or
// LibreOffice starts on it.

// The bounds every package is held to, in one place.
namespace package_bounds {
// All members together, as declared and as inflated.
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t{1} << 30;
// One XML part: this process and LibreOffice hold each parsed XML part in
// memory several times over. A slide's XML is kilobytes to a few megabytes.
inline constexpr std::uint64_t kMaxXmlPartBytes = std::uint64_t{128} << 20;
// An XML part larger than kRatioFloorBytes may unpack to at most this many
// times its packed size. Real XML packs 5 to 50 times; a zip bomb is built
// of parts that pack a thousand times. Pictures and media are left to the
// total: a flat-coloured uncompressed bitmap packs as well as a bomb.
inline constexpr std::uint64_t kMaxXmlPackRatio = 250;
inline constexpr std::uint64_t kRatioFloorBytes = std::uint64_t{1} << 20;
// Entries in the zip directory.
inline constexpr std::uint64_t kMaxMembers = 100000;
// Nesting of elements in one XML part (the readers walk the tree).
inline constexpr int kMaxXmlDepth = 1000;
// Effects of one slide's shapes, in all its sequences: a slide of a real
// talk has a few dozen; the player plans and the export draws each.
inline constexpr int kMaxBuildsPerSlide = 300;
}  // namespace package_bounds

// Why a package cannot be shown as it is.
enum class PackageFault {
    None,
    NotAZip,        // no zip at all: not a package, or not one libzip reads
    Truncated,      // a zip whose directory is cut off or inconsistent
    TooLarge,       // beyond the bounds above
    BadMember,      // a member fails its CRC, does not inflate, or is encrypted
    MissingMember,  // a member that a part of the deck names is not there
    BadPart,        // a part is no well-formed XML, or not what its name says
    Protected,      // its parts are encrypted: a password-protected document
};

struct PackageProblem {
    PackageFault Fault = PackageFault::None;
    std::string Member;  // the member concerned, where there is one
};

// An open package. The first problem met sticks: later reads return
// nothing, and Problem() names it.
class DeckPackage {
  public:
    // Opens a file, or bytes in memory (fuzzing, tests). The directory is
    // read and held to the bounds; nothing is inflated yet.
    static DeckPackage OpenFile(const std::string& file);
    static DeckPackage OpenBytes(std::string bytes);

    DeckPackage(DeckPackage&&) noexcept;
    DeckPackage& operator=(DeckPackage&&) noexcept;
    ~DeckPackage();

    const PackageProblem& Problem() const { return problem_; }
    bool Sound() const { return problem_.Fault == PackageFault::None; }

    // The member's name as stored for a name the deck writes: the same
    // bytes, else the same with percent-escapes decoded, else the same
    // ignoring ASCII case (OOXML part names are case-insensitive); empty
    // when there is none.
    std::string Find(std::string_view name) const;
    bool Has(std::string_view name) const { return !Find(name).empty(); }
    // Every member name, in the directory's order.
    std::vector<std::string> Members() const;

    // The member's bytes. A member that is not there is a MissingMember
    // problem; ReadIfPresent returns nothing for it and records no problem.
    std::optional<std::string> Read(std::string_view name);
    std::optional<std::string> ReadIfPresent(std::string_view name);
    // For a part that no shown slide needs: its bytes, or nothing when it is
    // not there or damaged, which is then listed in Skipped() rather than
    // made a problem.
    std::optional<std::string> ReadIfSound(std::string_view name);

    // Inflates every member not yet read and checks its CRC, without
    // keeping its bytes. False (and a problem) when one fails.
    bool VerifyRest();
    // The same, but a member for which `needed` answers false (a part that
    // no shown slide uses) fails without a problem: it is listed in
    // Skipped() instead.
    bool VerifyRest(const std::function<bool(std::string_view member)>& needed);
    // The members that ReadIfSound and VerifyRest found damaged and passed
    // over.
    const std::vector<std::string>& Skipped() const { return skipped_; }

    // Writes the member's bytes to `out` piece by piece as they inflate, so
    // that a video of hundreds of megabytes is never held in memory; its CRC
    // is checked at the end. Missing and Damaged are problems of the
    // package (Damaged is recorded as one); WriteFailed is the file's.
    enum class Copy { Copied, Missing, Damaged, WriteFailed };
    Copy CopyMember(std::string_view name, std::FILE* out);

    // A reader that finds a part unusable says so here.
    void Fail(PackageFault fault, std::string member = {});

  private:
    struct Archive;
    DeckPackage();
    void CheckDirectory();
    // Reads member `index` in pieces to `sink` (or nowhere); false on a
    // problem. A sink that answers false stops the read, and no problem is
    // recorded: the fault is the sink's.
    using Sink = std::function<bool(const char* bytes, std::size_t size)>;
    bool Inflate(std::uint64_t index, const Sink* sink);

    std::unique_ptr<Archive> archive_;
    PackageProblem problem_;
    std::map<std::string, std::uint64_t, std::less<>> index_;
    std::vector<bool> verified_;
    std::vector<std::string> skipped_;
};
