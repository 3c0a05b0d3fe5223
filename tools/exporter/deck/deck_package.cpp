/*
 * Opens a zip package with libzip, from a file or from memory, checks its central directory
 * against package_bounds, and inflates members on demand, checking each one's size and CRC. Fail
 * keeps the first fault in problem_, and every later read returns nothing. ReadIfSound, and
 * VerifyRest through its predicate, can instead record a damaged member in skipped_ and clear the
 * problem so that reading goes on. index_ maps exact names to entries, lowerNames serves
 * case-blind lookups, and verified_ marks the entries already read through, so VerifyRest inflates
 * only the rest.
 */
#include "exporter/deck/deck_package.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "text/hex.h"
#include "text/text_case.h"

namespace {

// XML parts alone get the stricter size and pack-ratio bounds in CheckDirectory.
bool IsXmlPart(std::string_view name) {
    return EndsWithIgnoringCase(name, ".xml") || EndsWithIgnoringCase(name, ".rels");
}

}  // namespace

// Owns the libzip handle; zip_discard closes it without writing anything. A package opened from
// memory keeps its bytes here because the libzip source reads them in place.
struct DeckPackage::Archive {
    zip_t* zip = nullptr;
    std::string bytes;  // the package itself, when opened from memory
    // Lowercased name to stored name; where two names differ only in case, emplace keeps the
    // first.
    std::map<std::string, std::string, std::less<>> lowerNames;

    ~Archive() {
        if (zip != nullptr) zip_discard(zip);
    }
};

// Every package owns an Archive from the start, so a failed open still has one, with a null zip.
DeckPackage::DeckPackage() : archive_(std::make_unique<Archive>()) {}
DeckPackage::DeckPackage(DeckPackage&&) noexcept = default;
DeckPackage& DeckPackage::operator=(DeckPackage&&) noexcept = default;
DeckPackage::~DeckPackage() = default;

DeckPackage DeckPackage::OpenFile(const std::string& file) {
    DeckPackage package;
    // A zip begins with a member's local header (or, empty, with the end of
    // its directory); anything else is no package, whatever its name says.
    char head[4] = {};
    // A read shorter than four bytes clears the first byte so no magic can match; a file that
    // cannot be opened keeps its zeros and is refused as NotAZip.
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        const std::size_t got = std::fread(head, 1, sizeof head, in);
        std::fclose(in);
        if (got < sizeof head) head[0] = 0;
    }
    const std::string_view magic(head, 4);
    if (magic != std::string_view("PK\x03\x04", 4) && magic != std::string_view("PK\x05\x06", 4)) {
        package.Fail(PackageFault::NotAZip);
        return package;
    }
    // No ZIP_CHECKCONS: it refuses real PowerPoint decks whose local headers
    // differ from the directory in fields that do not matter; every
    // member's CRC and size are checked as it is read instead.
    int error = 0;
    package.archive_->zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (package.archive_->zip == nullptr) {
        package.Fail(error == ZIP_ER_MEMORY ? PackageFault::TooLarge : PackageFault::Truncated);
        return package;
    }
    package.CheckDirectory();
    return package;
}

DeckPackage DeckPackage::OpenBytes(std::string bytes) {
    DeckPackage package;
    if (bytes.compare(0, 4, "PK\x03\x04", 4) != 0 && bytes.compare(0, 4, "PK\x05\x06", 4) != 0) {
        package.Fail(PackageFault::NotAZip);
        return package;
    }
    package.archive_->bytes = std::move(bytes);
    const std::string& held = package.archive_->bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(held.data(), held.size(), 0, &error);
    if (source != nullptr) {
        package.archive_->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // On failure zip_open_from_source does not take the source, so it is freed here; on
        // success the archive owns it.
        if (package.archive_->zip == nullptr) zip_source_free(source);
    }
    zip_error_fini(&error);
    if (package.archive_->zip == nullptr) {
        package.Fail(PackageFault::Truncated);
        return package;
    }
    package.CheckDirectory();
    return package;
}

void DeckPackage::Fail(PackageFault fault, std::string member) {
    // Only the first fault is kept, so Member names the first member that failed.
    if (problem_.Fault != PackageFault::None) return;
    problem_.Fault = fault;
    problem_.Member = std::move(member);
}

void DeckPackage::CheckDirectory() {
    zip_t* zip = archive_->zip;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0) return Fail(PackageFault::Truncated);
    // The count is bounded before verified_ is allocated from it.
    if (static_cast<std::uint64_t>(count) > package_bounds::kMaxMembers)
        return Fail(PackageFault::TooLarge);
    std::uint64_t total = 0;
    verified_.assign(static_cast<std::size_t>(count), false);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(zip, i, ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        // An entry whose sizes libzip cannot state cannot be held to the bounds, so the package is
        // refused.
        if (raw == nullptr || zip_stat_index(zip, i, ZIP_FL_ENC_RAW, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0)
            return Fail(PackageFault::Truncated);
        const std::string name(raw);
        // Two members of one name: readers would disagree on which is meant.
        if (!index_.emplace(name, i).second) return Fail(PackageFault::BadMember, name);
        archive_->lowerNames.emplace(LowerCaseCopy(name), name);
        // The test subtracts from the remaining budget so that total plus size cannot overflow;
        // total never exceeds kMaxUnpackedBytes.
        if (stat.size > package_bounds::kMaxUnpackedBytes - total)
            return Fail(PackageFault::TooLarge);
        total += stat.size;
        if (IsXmlPart(name)) {
            if (stat.size > package_bounds::kMaxXmlPartBytes)
                return Fail(PackageFault::TooLarge, name);
            // Integer division: were the ratio 100, a part of 1,000,000 bytes above the floor
            // would be refused when stored in 10,000 bytes or fewer.
            if (stat.size > package_bounds::kRatioFloorBytes &&
                stat.size / package_bounds::kMaxXmlPackRatio >= stat.comp_size)
                return Fail(PackageFault::TooLarge, name);
        }
        // Directory entries hold no data, so VerifyRest passes over them.
        if (name.ends_with("/")) verified_[i] = true;
    }
}

// Tries the exact name, then the percent-decoded name, then both case-blind; returns the member's
// stored name, or empty when none matches.
std::string DeckPackage::Find(std::string_view name) const {
    if (const auto found = index_.find(name); found != index_.end()) return found->first;
    const std::string decoded = PercentDecoded(name);
    if (const auto found = index_.find(decoded); found != index_.end()) return found->first;
    for (const std::string& candidate : {LowerCaseCopy(name), LowerCaseCopy(decoded)}) {
        if (const auto found = archive_->lowerNames.find(candidate);
            found != archive_->lowerNames.end())
            return found->second;
    }
    return {};
}

std::vector<std::string> DeckPackage::Members() const {
    std::vector<std::pair<std::uint64_t, std::string>> ordered;
    // Sorted by entry index, so members come in directory order, not name order.
    for (const auto& [name, index] : index_) ordered.emplace_back(index, name);
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> names;
    for (auto& entry : ordered) names.push_back(std::move(entry.second));
    return names;
}

bool DeckPackage::Inflate(std::uint64_t index, const Sink* sink) {
    zip_t* zip = archive_->zip;
    const std::string name = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    zip_stat_t stat;
    if (file == nullptr || zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &stat) != 0) {
        if (file != nullptr) zip_fclose(file);
        Fail(PackageFault::BadMember, name);
        return false;
    }
    // One byte past the declared size is asked for, so that a member that
    // inflates to more is seen at once and the read reaches the end, where
    // libzip compares the CRC.
    char buffer[64 * 1024];
    std::uint64_t inflated = 0;
    bool sound = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            sound = false;
            break;
        }
        if (got == 0) break;
        inflated += static_cast<std::uint64_t>(got);
        // A member declared at 100 bytes that yields a 150-byte chunk stops at that chunk as
        // damaged.
        if (inflated > stat.size) {
            sound = false;
            break;
        }
        // A sink that refuses leaves problem_ untouched and the member unverified: the failure is
        // the caller's, not the package's.
        if (sink != nullptr && !(*sink)(buffer, static_cast<std::size_t>(got))) {
            zip_fclose(file);
            return false;
        }
    }
    // An error libzip kept for the file is returned on close and marks the member damaged too.
    if (zip_fclose(file) != 0) sound = false;
    // A member that ends short of its declared size is damaged as well.
    if (!sound || inflated != stat.size) {
        Fail(PackageFault::BadMember, name);
        return false;
    }
    // VerifyRest skips this entry from now on.
    verified_[index] = true;
    return true;
}

std::optional<std::string> DeckPackage::ReadIfPresent(std::string_view name) {
    if (!Sound()) return std::nullopt;
    const std::string stored = Find(name);
    // An absent member gives nullopt without a fault, unlike Read.
    if (stored.empty()) return std::nullopt;
    const std::uint64_t index = index_.find(stored)->second;
    std::string bytes;
    zip_stat_t stat;
    // The declared size was already bounded by CheckDirectory, so reserving it is limited.
    if (zip_stat_index(archive_->zip, index, ZIP_FL_ENC_RAW, &stat) == 0)
        bytes.reserve(static_cast<std::size_t>(stat.size));
    const Sink append = [&bytes](const char* piece, std::size_t size) {
        bytes.append(piece, size);
        return true;
    };
    if (!Inflate(index, &append)) return std::nullopt;
    return bytes;
}

std::optional<std::string> DeckPackage::ReadIfSound(std::string_view name) {
    if (!Sound()) return std::nullopt;
    std::optional<std::string> bytes = ReadIfPresent(name);
    // The damaged member is recorded once and the fault cleared, so later reads go on; the caller
    // gets nullopt.
    if (!Sound()) {
        if (std::find(skipped_.begin(), skipped_.end(), problem_.Member) == skipped_.end())
            skipped_.push_back(problem_.Member);
        problem_ = {};
    }
    return bytes;
}

std::optional<std::string> DeckPackage::Read(std::string_view name) {
    if (!Sound()) return std::nullopt;
    // Here an absent member is a MissingMember fault.
    if (!Has(name)) {
        Fail(PackageFault::MissingMember, std::string(name));
        return std::nullopt;
    }
    return ReadIfPresent(name);
}

DeckPackage::Copy DeckPackage::CopyMember(std::string_view name, std::FILE* out) {
    if (!Sound()) return Copy::Damaged;
    const std::string stored = Find(name);
    if (stored.empty()) return Copy::Missing;
    bool written = true;
    const Sink write = [&](const char* piece, std::size_t size) {
        written = std::fwrite(piece, 1, size, out) == size;
        return written;
    };
    if (Inflate(index_.find(stored)->second, &write)) return Copy::Copied;
    // `written` tells a failed write to `out` from a damaged member; only the latter sets
    // problem_.
    return written ? Copy::Damaged : Copy::WriteFailed;
}

bool DeckPackage::VerifyRest() {
    return VerifyRest([](std::string_view) { return true; });
}

bool DeckPackage::VerifyRest(const std::function<bool(std::string_view member)>& needed) {
    // Stops at the first damaged member that `needed` claims, keeping its fault; one it does not
    // claim goes to skipped_ with the fault cleared.
    for (std::uint64_t i = 0; i < verified_.size() && Sound(); ++i) {
        if (verified_[i] || Inflate(i, nullptr)) continue;
        const std::string member = zip_get_name(archive_->zip, i, ZIP_FL_ENC_RAW);
        if (needed(member)) break;
        problem_ = {};
        skipped_.push_back(member);
    }
    return Sound();
}
