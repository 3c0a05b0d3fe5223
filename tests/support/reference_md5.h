#pragma once

#include <string>
#include <string_view>

#include "platform/md5_digest.h"
#include "text/hex.h"
#include "text/text_case.h"

namespace testing_support {

// Header-only, so that only tests which link the platform module use it.

// MD5 of the bytes added in one run, as upper-case hex: the reference for
// how the fingerprint cuts name and content into blocks. The digest itself
// is checked against RFC 1321 in tests/platform/md5_digest_test.cpp.
inline std::string ReferenceMd5(std::string_view bytes) {
    Md5Digest digest;
    Md5Value value;
    if (!digest.Add(bytes.data(), bytes.size()) || !digest.Finish(value)) return {};
    return HexUpperCase(
        std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

// The fingerprint the catalogue must hold for an archive of this file name
// and content: the lower-cased name, then the bytes, in one run.
inline std::string ReferenceFingerprint(std::string archiveName, std::string_view archiveBytes) {
    return ReferenceMd5(LowerCaseText(archiveName).append(archiveBytes));
}

}  // namespace testing_support
