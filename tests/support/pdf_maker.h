#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A PDF file of the given objects, numbered from 1 in their order (object 1
// is the catalogue the trailer names), with the cross-reference table that
// poppler and LibreOffice expect: enough for the tests' small documents of
// filled rectangles.
std::string PdfOfObjects(const std::vector<std::string>& objects);

// A page's content stream as an object.
std::string PdfStream(const std::string& content);

}  // namespace testing_support
