#include "catalogue/catalogue_name.h"

#include <optional>

#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "text/utf8.h"

namespace {

// Only a UTF-8 name beyond ASCII, and only where file names are bytes, can
// need another form in the catalogue.
bool MayNeedConversion(std::string_view name) {
    return PlatformFileNameBytes() == FileNameBytes::AsStored && !IsAsciiText(name) &&
           IsWellFormedUtf8(name);
}

}  // namespace

CatalogueName CatalogueNameIn(const ClientEncodingAnswer& encoding, std::string_view name) {
    CatalogueName result{NameForm::AsGiven, std::string(name), encoding.Name};
    if (encoding.SingleByteCharset.empty() || !MayNeedConversion(name)) return result;
    std::optional<std::string> converted =
        ConvertFromUtf8(name, encoding.SingleByteCharset.c_str());
    if (!converted) return {NameForm::NotHeld, {}, encoding.Name};
    return {NameForm::Converted, std::move(*converted), encoding.Name};
}

CatalogueName CatalogueNameOf(const CatalogueConnection& catalogue, std::string_view name) {
    if (!MayNeedConversion(name)) return {NameForm::AsGiven, std::string(name), {}};
    return CatalogueNameIn(ClientEncoding(catalogue), name);
}

std::string NameAsFileName(const ClientEncodingAnswer& encoding, std::string_view stored) {
    if (encoding.SingleByteCharset.empty() || IsAsciiText(stored) ||
        PlatformFileNameBytes() != FileNameBytes::AsStored)
        return std::string(stored);
    return ConvertToUtf8(stored, encoding.SingleByteCharset.c_str()).value_or(std::string(stored));
}
