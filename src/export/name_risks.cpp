#include "export/name_risks.h"

#include "platform/text_encoding.h"
#include "text/utf8.h"

NameRisks RisksOfName(std::string_view name) {
    NameRisks risks;
    risks.UrlSpecials = name.find_first_of("#%") != std::string_view::npos;
    if (IsAsciiText(name)) return risks;
    if (!IsWellFormedUtf8(name)) {
        risks.NotUtf8 = true;
        return risks;
    }
    risks.BeyondWindows1252 = !ConvertFromUtf8(name, "WINDOWS-1252").has_value();
    risks.BeyondLatin1 = !risks.BeyondWindows1252 && !ConvertFromUtf8(name, "ISO-8859-1");
    return risks;
}
