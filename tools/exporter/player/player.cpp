#include "player/player.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "player/player_messages.h"
#include "player/player_web_files.h"
#include "text/hex.h"

namespace {

// The characters of Windows-1252 bytes 0x80..0x9F; the five it leaves
// undefined are taken as the C1 code points of the same value.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
    return byte;
}

std::u32string FromWindows1252(std::string_view text) {
    std::u32string chars;
    for (unsigned char byte : text) chars.push_back(Windows1252Char(byte));
    return chars;
}

// The document's texts arrive as UTF-8; a name may come from an older
// system in Windows-1252. A byte that does not begin a well-formed UTF-8
// sequence is therefore read as a Windows-1252 character, never dropped.
std::u32string FromUtf8(std::string_view text) {
    std::u32string chars;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            chars.push_back(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, value = lead & 0x1F, smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, value = lead & 0x0F, smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, value = lead & 0x07, smallest = 0x10000;
        }
        bool wellFormed = length > 0 && i + length <= text.size();
        for (int k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) wellFormed = false;
            value = (value << 6) | (next & 0x3F);
        }
        if (wellFormed && value >= smallest && value <= 0x10FFFF &&
            !(value >= 0xD800 && value <= 0xDFFF)) {
            chars.push_back(value);
            i += length;
        } else {
            chars.push_back(Windows1252Char(lead));
            ++i;
        }
    }
    return chars;
}

// A control character other than tab and line feed has no place in a page
// and could end a string early in some parsers.
bool IsDroppedControl(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// Text for an element's content or a quoted attribute value, in ASCII.
std::string HtmlText(std::u32string_view chars) {
    std::string html;
    for (char32_t c : chars) {
        if (IsDroppedControl(c)) continue;
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                if (c < 0x80) {
                    html += static_cast<char>(c);
                } else {
                    html += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
                }
        }
    }
    return html;
}

void AppendUnicodeEscape(std::string& js, unsigned unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", unit & 0xFFFF);
    js += buffer;
}

// A double-quoted JavaScript string in ASCII. Everything that could end the
// string, a script element or a line (quotes, backslash, "<", ">", "&", "/",
// line ends, U+2028 and U+2029) is written as an escape, so the literal is
// safe in a script file and inside a page's script element alike.
std::string JsString(std::u32string_view chars) {
    std::string js = "\"";
    for (char32_t c : chars) {
        if (IsDroppedControl(c)) continue;
        const bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '\\' &&
                           c != '<' && c != '>' && c != '&' && c != '/';
        if (plain) {
            js += static_cast<char>(c);
        } else if (c == '\n') {
            js += "\\n";
        } else if (c == '\t') {
            js += "\\t";
        } else if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            AppendUnicodeEscape(js, 0xD800 + (v >> 10));
            AppendUnicodeEscape(js, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnicodeEscape(js, static_cast<unsigned>(c));
        }
    }
    return js + "\"";
}

std::string JsString(std::string_view windows1252) {
    return JsString(FromWindows1252(windows1252));
}

// A file name as a relative URL: every byte outside the unreserved set is
// percent-encoded, so a name holding "#", "%", "?", "&", a blank or bytes
// beyond ASCII reaches the same file from a file:// folder and over http.
std::string UrlOfFile(std::string_view fileName) {
    return PercentEncoded(fileName);
}

std::string Message(std::string_view windows1252) {
    return HtmlText(FromWindows1252(windows1252));
}

std::string SlideOf(int number, int count) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, kPlayerSlideOf, number, count);
    return buffer;
}

// A slide that the document shows for no time at all would make the
// unattended show spin; a second is the shortest a terminal shows.
int ShownSeconds(const PlayerSlide& slide) {
    return std::max(slide.AdvanceSeconds, 1);
}

struct TemplateValue {
    std::string_view key;
    std::string value;
};

// The template with every "<open>KEY<close>" replaced by KEY's value. The
// values are not searched again, so a slide text that looks like a key stays
// text. A key without a value is a fault of the template: it stays as it is,
// and the player's tests would see it.
std::string FilledTemplate(std::string_view text, std::initializer_list<TemplateValue> values,
                           std::string_view open = "@", std::string_view close = "@") {
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find(open, at);
        if (begin == std::string_view::npos) break;
        const std::size_t end = text.find(close, begin + open.size());
        if (end == std::string_view::npos) break;
        const std::string_view key = text.substr(begin + open.size(), end - begin - open.size());
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&](const TemplateValue& v) { return v.key == key; });
        if (value == values.end()) {
            filled += text.substr(at, begin + open.size() - at);
            at = begin + open.size();
            continue;
        }
        filled += text.substr(at, begin - at);
        filled += value->value;
        at = end + close.size();
    }
    filled += text.substr(at);
    return filled;
}

std::string SlidePageName(const std::string& name, std::size_t index) {
    char number[32];
    std::snprintf(number, sizeof number, "%04zu", index + 1);
    return name + "_slide" + number + ".htm";
}

std::string MainPage(const PlayerShow& show) {
    const int count = static_cast<int>(show.Slides.size());
    // Slide 1 stands in the page itself, so it is on screen before the
    // script runs, and without it.
    std::string firstPicture = "<img id=\"picture-a\" alt=\"\">";
    std::string noscript;
    if (!show.Slides.empty()) {
        const PlayerSlide& first = show.Slides.front();
        firstPicture = "<img id=\"picture-a\" class=\"shown\" src=\"" +
                       UrlOfFile(first.PictureFile) + "\" alt=\"" + HtmlText(FromUtf8(first.Text)) +
                       "\">";
        noscript = "<noscript><p class=\"noscript\">" + Message(kPlayerNoScript) + "<a href=\"" +
                   UrlOfFile(SlidePageName(show.Name, 0)) + "\">" + Message(SlideOf(1, count)) +
                   "</a></p></noscript>\n";
    }
    return FilledTemplate(kShowHtml,
                          {{"LANGUAGE", kPlayerLanguage},
                           {"TITLE", HtmlText(FromUtf8(show.Name))},
                           {"STYLE", std::string(kShowCss)},
                           {"FIRST_PICTURE", firstPicture},
                           {"PREVIOUS", Message(kPlayerPrevious)},
                           {"SLIDE_OF", Message(SlideOf(1, count))},
                           {"NEXT", Message(kPlayerNext)},
                           {"ENDED", Message(show.Endless ? kPlayerEndedEndless : kPlayerEnded)},
                           {"NOSCRIPT", noscript},
                           {"SCRIPT", UrlOfFile(show.Name + "_script.js")}});
}

std::string SlidePage(const PlayerShow& show, std::size_t index) {
    const PlayerSlide& slide = show.Slides[index];
    const int count = static_cast<int>(show.Slides.size());
    const int number = static_cast<int>(index) + 1;
    const std::u32string text = FromUtf8(slide.Text);
    std::string nav = "<nav>";
    if (index > 0) {
        nav += "<a href=\"" + UrlOfFile(SlidePageName(show.Name, index - 1)) + "\" rel=\"prev\">" +
               Message(kPlayerPrevious) + "</a>";
    } else {
        nav += Message(kPlayerPrevious);
    }
    nav += " | " + Message(SlideOf(number, count)) + " | ";
    if (index + 1 < show.Slides.size()) {
        nav += "<a href=\"" + UrlOfFile(SlidePageName(show.Name, index + 1)) + "\" rel=\"next\">" +
               Message(kPlayerNext) + "</a>";
    } else {
        nav += Message(kPlayerNext);
    }
    nav += " | <a href=\"" + UrlOfFile(show.Name + ".htm") + "#" + std::to_string(number) + "\">" +
           Message(kPlayerShowLink) + "</a></nav>\n";

    std::string size;
    if (slide.WidthPx > 0 && slide.HeightPx > 0) {
        size = " width=\"" + std::to_string(slide.WidthPx) + "\" height=\"" +
               std::to_string(slide.HeightPx) + "\"";
    }
    std::string paragraphs;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        const std::u32string_view line(text.data() + start, end - start);
        if (line.find_first_not_of(U" \t\r") != std::u32string_view::npos) {
            paragraphs += "<p>" + HtmlText(line) + "</p>\n";
        }
        start = end + 1;
    }
    return FilledTemplate(kSlideHtml,
                          {{"LANGUAGE", kPlayerLanguage},
                           {"TITLE", HtmlText(FromUtf8(show.Name)) + " - " +
                                         Message(SlideOf(number, count))},
                           {"STYLE", std::string(kSlideCss)},
                           {"NAV", nav},
                           {"PICTURE", UrlOfFile(slide.PictureFile)},
                           {"SIZE", size},
                           {"ALT", HtmlText(text)},
                           {"TEXT", paragraphs}});
}

std::string PlayerScript(const PlayerShow& show) {
    std::string data = "var g_slides = [\n";
    for (std::size_t i = 0; i < show.Slides.size(); ++i) {
        const PlayerSlide& slide = show.Slides[i];
        data += "  {picture: " + JsString(FromUtf8(UrlOfFile(slide.PictureFile))) +
                ", width: " + std::to_string(slide.WidthPx) +
                ", height: " + std::to_string(slide.HeightPx) +
                ", seconds: " + std::to_string(ShownSeconds(slide)) +
                ", text: " + JsString(FromUtf8(slide.Text)) + "}" +
                (i + 1 < show.Slides.size() ? "," : "") + "\n";
    }
    data += "];\n";
    data += std::string("var g_endless = ") + (show.Endless ? "true" : "false") + ";\n";
    data += "var g_slideOf = " + JsString(kPlayerSlideOf) + ";\n";
    return FilledTemplate(kPlayerJs, {{"SHOW_DATA", data}}, "/* @", "@ */\n");
}

}  // namespace

std::vector<PlayerFile> PlayerFiles(const PlayerShow& show) {
    std::vector<PlayerFile> files;
    files.push_back({show.Name + ".htm", MainPage(show)});
    files.push_back({show.Name + "_script.js", PlayerScript(show)});
    for (std::size_t i = 0; i < show.Slides.size(); ++i) {
        files.push_back({SlidePageName(show.Name, i), SlidePage(show, i)});
    }
    return files;
}
