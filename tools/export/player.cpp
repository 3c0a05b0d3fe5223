/*
 * Builds the files of an exported slide show: a main page that plays it, its script, and one plain
 * page per slide. PlayerFiles asks MainPage, PlayerScript and SlidePage for each file; all three
 * derive their links from the show's name through SlidePageName and the fixed "_script.js" and
 * ".htm" suffixes, so these must agree. Show texts arrive as UTF-8 and are decoded with FromUtf8,
 * messages as Windows-1252 with FromWindows1252; both become code points that HtmlText or JsString
 * write back as pure ASCII.
 */
#include "player.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "player/player_messages.h"
#include "text/hex.h"

namespace {

// The characters of Windows-1252 bytes 0x80..0x9F; the five it leaves
// undefined are taken as the C1 code points of the same value.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up equal their code point in Windows-1252, so only 0x80..0x9F go
// through the table, 0x80 reading entry 0.
char32_t Windows1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
    return byte;
}

// Each byte becomes one code point; nothing fails or is dropped here.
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
        // A sequence cut off by the end of the text, or with a byte outside 10xxxxxx, is not well
        // formed. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9; a lone E9 at the end fails the
        // length test and becomes U+00E9 through Windows-1252.
        bool wellFormed = length > 0 && i + length <= text.size();
        for (int k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) wellFormed = false;
            value = (value << 6) | (next & 0x3F);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and
        // UTF-16 surrogates.
        if (wellFormed && value >= smallest && value <= 0x10FFFF &&
            !(value >= 0xD800 && value <= 0xDFFF)) {
            chars.push_back(value);
            i += length;
        } else {
            // Only the lead byte is consumed, so the bytes after it are read again on their own.
            chars.push_back(Windows1252Char(lead));
            ++i;
        }
    }
    return chars;
}

// A control character other than tab and line feed has no place in a page
// and could end a string early in some parsers.
bool IsDroppedControl(char32_t c) {
    // C1 points are dropped too, which takes in the five undefined Windows-1252 bytes that
    // FromWindows1252 maps there; carriage returns go as well.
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
                // Anything beyond ASCII becomes a decimal reference: U+00E9 is written "&#233;",
                // keeping the page ASCII.
                if (c < 0x80) {
                    html += static_cast<char>(c);
                } else {
                    html += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
                }
        }
    }
    return html;
}

// Writes one UTF-16 unit as four upper-case hex digits; callers pass only values below 0x10000,
// and the escape's six characters plus the terminator fit the buffer.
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
        // The single quote is escaped though the literal is double-quoted, and "/" too, so "</"
        // never appears.
        const bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '\\' &&
                           c != '<' && c != '>' && c != '&' && c != '/';
        if (plain) {
            js += static_cast<char>(c);
        } else if (c == '\n') {
            js += "\\n";
        } else if (c == '\t') {
            js += "\\t";
        } else if (c >= 0x10000) {
            // Characters beyond U+FFFF become a surrogate pair: U+1F600 gives v = 0xF600, high
            // 0xD800 + 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
            const char32_t v = c - 0x10000;
            AppendUnicodeEscape(js, 0xD800 + (v >> 10));
            AppendUnicodeEscape(js, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnicodeEscape(js, static_cast<unsigned>(c));
        }
    }
    return js + "\"";
}

// For messages, which are Windows-1252 bytes rather than UTF-8.
std::string JsString(std::string_view windows1252) {
    return JsString(FromWindows1252(windows1252));
}

// A file name as a relative URL: every byte outside the unreserved set is
// percent-encoded, so a name holding "#", "%", "?", "&", a blank or bytes
// beyond ASCII reaches the same file from a file:// folder and over http.
std::string UrlOfFile(std::string_view fileName) {
    return PercentEncoded(fileName);
}

// Messages are read as Windows-1252 and escaped as element text.
std::string Message(std::string_view windows1252) {
    return HtmlText(FromWindows1252(windows1252));
}

// kPlayerSlideOf takes two %d, filled with the slide number and then the count; the script fills
// g_slideOf the same way by replacing the first two "%d" in order, so both counters agree. Output
// beyond 127 bytes is cut.
std::string SlideOf(int number, int count) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, kPlayerSlideOf, number, count);
    return buffer;
}

// A slide that the document shows for no time at all would make the
// unattended show spin; a second is the shortest a terminal shows.
int ShownSeconds(const PlayerSlide& slide) {
    // Example: 0 or a negative time gives 1 second; 12 stays 12.
    return std::max(slide.advanceSeconds, 1);
}

constexpr char kPageHead[] =
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

constexpr char kShowStyle[] =
    "<style>\n"
    "html, body { margin: 0; width: 100%; height: 100%; background: #000; overflow: hidden; }\n"
    "#stage { position: fixed; top: 0; left: 0; right: 0; bottom: 0; }\n"
    "#stage img { position: absolute; top: 0; left: 0; width: 100%; height: 100%;\n"
    "  object-fit: contain; opacity: 0; }\n"
    "#stage img.shown { opacity: 1; }\n"
    "body.fading #stage img { transition: opacity 1s ease-in-out; }\n"
    "#controls { position: fixed; left: 0; right: 0; bottom: 0; display: flex;\n"
    "  justify-content: center; align-items: center; gap: 1em; padding: 0.5em;\n"
    "  font: 16px sans-serif; color: #ddd; background: rgba(0, 0, 0, 0.6); }\n"
    "#controls[hidden] { display: none; }\n"
    "#controls button { font: inherit; padding: 0.3em 1em; }\n"
    "#ended { display: none; position: fixed; top: 0; left: 0; right: 0; bottom: 0;\n"
    "  align-items: center; justify-content: center; padding: 1em;\n"
    "  font: 20px sans-serif; color: #ddd; text-align: center; }\n"
    "body[data-ended] #ended { display: flex; }\n"
    "body[data-ended] #stage { display: none; }\n"
    "body.unattended, body.unattended * { cursor: none; }\n"
    "body.unattended #controls { display: none; }\n"
    ".noscript { position: fixed; left: 0; right: 0; bottom: 0; margin: 0; padding: 0.5em;\n"
    "  font: 16px sans-serif; color: #ddd; background: #000; text-align: center; }\n"
    ".noscript a { color: #9cf; }\n"
    "</style>\n";

constexpr char kSlidePageStyle[] =
    "<style>\n"
    "body { margin: 0; padding: 1em; background: #000; color: #ddd; font: 16px sans-serif; }\n"
    "img { display: block; max-width: 100%; height: auto; margin: 0 auto; }\n"
    "nav { text-align: center; margin: 1em 0; }\n"
    "a { color: #9cf; }\n"
    ".text { max-width: 60em; margin: 0 auto; }\n"
    "</style>\n";

// Numbers from 1, four digits at least: index 0 of show "tour" gives "tour_slide0001.htm", and
// index 9999 gives "tour_slide10000.htm". The unencoded result is the file name; links pass it
// through UrlOfFile.
std::string SlidePageName(const std::string& name, std::size_t index) {
    char number[32];
    std::snprintf(number, sizeof number, "%04zu", index + 1);
    return name + "_slide" + number + ".htm";
}

std::string MainPage(const PlayerShow& show) {
    const std::u32string name = FromUtf8(show.name);
    const int count = static_cast<int>(show.slides.size());
    // The body starts with data-slide="1", so the attribute is right before the script runs and
    // without it.
    std::string page = "<!DOCTYPE html>\n<html lang=\"" + std::string(kPlayerLanguage) +
                       "\">\n<head>\n" + kPageHead + "<title>" + HtmlText(name) + "</title>\n" +
                       kShowStyle + "</head>\n<body data-slide=\"1\">\n<div id=\"stage\">";
    // Slide 1 stands in the page itself, so it is on screen before the
    // script runs, and without it.
    if (!show.slides.empty()) {
        const PlayerSlide& first = show.slides.front();
        page += "<img id=\"picture-a\" class=\"shown\" src=\"" + UrlOfFile(first.pictureFile) +
                "\" alt=\"" + HtmlText(FromUtf8(first.text)) + "\">";
    } else {
        page += "<img id=\"picture-a\" alt=\"\">";
    }
    // Two img elements: ShowSlide loads the incoming picture into the hidden one and swaps the
    // shown class, so a cross-fade always has both frames.
    page += "<img id=\"picture-b\" alt=\"\"></div>\n";
    // The controls stay hidden until StartShow reveals them for a person-driven show; the counter
    // starts at slide 1 of count.
    page += "<div id=\"controls\" hidden><button type=\"button\" id=\"previous\">" +
            Message(kPlayerPrevious) + "</button><span id=\"counter\">" +
            Message(SlideOf(1, count)) + "</span><button type=\"button\" id=\"next\">" +
            Message(kPlayerNext) + "</button></div>\n";
    // Shown by the style only while the body carries data-ended; the text depends on whether the
    // document loops.
    page += "<div id=\"ended\">" + Message(show.endless ? kPlayerEndedEndless : kPlayerEnded) +
            "</div>\n";
    if (!show.slides.empty()) {
        // Without scripting the page links to the plain page of slide 1, from which the others are
        // reached.
        page += "<noscript><p class=\"noscript\">" + Message(kPlayerNoScript) + "<a href=\"" +
                UrlOfFile(SlidePageName(show.name, 0)) + "\">" + Message(SlideOf(1, count)) +
                "</a></p></noscript>\n";
    }
    // The script tag stands last in the body, so the elements the script looks up by id already
    // exist when StartShow runs at its end.
    page += "<script src=\"" + UrlOfFile(show.name + "_script.js") + "\"></script>\n";
    page += "</body>\n</html>\n";
    return page;
}

std::string SlidePage(const PlayerShow& show, std::size_t index) {
    // index must be below the slide count; PlayerFiles calls this once for each index.
    const PlayerSlide& slide = show.slides[index];
    const int count = static_cast<int>(show.slides.size());
    const int number = static_cast<int>(index) + 1;
    const std::u32string text = FromUtf8(slide.text);
    std::string nav = "<nav>";
    // The first slide shows "previous" and the last "next" as plain text, not links.
    if (index > 0) {
        nav += "<a href=\"" + UrlOfFile(SlidePageName(show.name, index - 1)) + "\" rel=\"prev\">" +
               Message(kPlayerPrevious) + "</a>";
    } else {
        nav += Message(kPlayerPrevious);
    }
    nav += " | " + Message(SlideOf(number, count)) + " | ";
    if (index + 1 < show.slides.size()) {
        nav += "<a href=\"" + UrlOfFile(SlidePageName(show.name, index + 1)) + "\" rel=\"next\">" +
               Message(kPlayerNext) + "</a>";
    } else {
        nav += Message(kPlayerNext);
    }
    // Links back to the main page at "#number", which StartShow reads to start at this slide.
    nav += " | <a href=\"" + UrlOfFile(show.name + ".htm") + "#" + std::to_string(number) + "\">" +
           Message(kPlayerShowLink) + "</a></nav>\n";

    std::string page = "<!DOCTYPE html>\n<html lang=\"" + std::string(kPlayerLanguage) +
                       "\">\n<head>\n" + kPageHead + "<title>" + HtmlText(FromUtf8(show.name)) +
                       " - " + Message(SlideOf(number, count)) + "</title>\n" + kSlidePageStyle +
                       "</head>\n<body>\n" + nav + "<img src=\"" + UrlOfFile(slide.pictureFile) +
                       "\"";
    // Width and height are written only when both are positive; otherwise the img carries neither.
    if (slide.widthPx > 0 && slide.heightPx > 0) {
        page += " width=\"" + std::to_string(slide.widthPx) + "\" height=\"" +
                std::to_string(slide.heightPx) + "\"";
    }
    page += " alt=\"" + HtmlText(text) + "\">\n<div class=\"text\">\n";
    // Each line of the text becomes a paragraph, and lines of blanks only are skipped. Example:
    // "a\n\nb" gives <p>a</p> and <p>b</p>; an empty text gives none, as its one empty line is
    // skipped.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        const std::u32string_view line(text.data() + start, end - start);
        if (line.find_first_not_of(U" \t\r") != std::u32string_view::npos) {
            page += "<p>" + HtmlText(line) + "</p>\n";
        }
        // After the last line start passes size() by one, which ends the loop.
        start = end + 1;
    }
    // The same navigation stands above and below the slide.
    page += "</div>\n" + nav + "</body>\n</html>\n";
    return page;
}

// The script's logic. The lines that the installer looks for stand in
// PlayerScript between the data and this part; nothing here may equal one of
// them.
constexpr char kScriptLogic[] = R"JS(
// The whole show is one page; there are no frames whose owner could end it.
function IsFramesMode() {
  return false;
}

function SlideSeconds(index) {
  return g_transSecs > 0 ? g_transSecs : g_slides[index].seconds;
}

function ScheduleNext() {
  if (g_timer !== null) {
    clearTimeout(g_timer);
    g_timer = null;
  }
  if (g_autoTrans && !g_ended && g_slides.length > 0) {
    // Browsers fire a delay beyond 2^31 - 1 ms at once.
    g_timer = setTimeout(GoToNext, Math.min(SlideSeconds(g_current) * 1000, 2147483647));
  }
}

function ShowSlide(index) {
  var pictures = [document.getElementById("picture-a"), document.getElementById("picture-b")];
  var slide = g_slides[index];
  if (index !== g_current) {
    var incoming = pictures[1 - g_front];
    incoming.src = slide.picture;
    incoming.alt = slide.text;
    incoming.className = "shown";
    pictures[g_front].className = "";
    g_front = 1 - g_front;
  }
  g_current = index;
  g_ended = false;
  document.body.removeAttribute("data-ended");
  document.body.setAttribute("data-slide", String(index + 1));
  document.getElementById("counter").textContent =
      g_slideOf.replace("%d", String(index + 1)).replace("%d", String(g_slides.length));
  // The next picture is fetched while this one shows, and held until then,
  // so a cross-fade never fades into an empty frame.
  g_nextPicture = new Image();
  g_nextPicture.src = g_slides[(index + 1) % g_slides.length].picture;
  ScheduleNext();
}

function GoToFirst() {
  ShowSlide(0);
}

function GoToLast() {
  ShowSlide(g_slides.length - 1);
}

function GoToNext() {
  if (g_ended) {
    if (g_endless) GoToFirst();
    return;
  }
  if (g_current + 1 < g_slides.length) {
    ShowSlide(g_current + 1);
  } else {
    AfterLastSlide();
  }
}

function GoToPrevious() {
  if (g_ended) {
    ShowSlide(g_current);
  } else if (g_current > 0) {
    ShowSlide(g_current - 1);
  }
}

function EndShow() {
  g_ended = true;
  ScheduleNext();
  document.body.setAttribute("data-ended", "true");
}
)JS";

// Kept as its own piece because its one line is among those the intro says are rewritten for a
// terminal, putting GoToFirst() in place of EndShow(); its text, tab and spaces included, stays as
// it is.
constexpr char kScriptAfterLast[] =
    "\n"
    "// Runs when the show moves on from its last slide.\n"
    "function AfterLastSlide() {\n"
    " if(\t!IsFramesMode() ) EndShow()\n"
    "}\n";

// Key and click handling and the start. Keys are ignored in an unattended show and with Alt, Ctrl
// or Meta held; clicks on the controls are left to the buttons' own handlers. StartShow ends an
// empty show at once; otherwise "#3" gives index 2, while "#0", "#x" or a number past the count
// start at slide 1.
constexpr char kScriptInput[] = R"JS(
var g_nextKeys = ["ArrowRight", "ArrowDown", "PageDown", " ", "Enter", "n", "N"];
var g_previousKeys = ["ArrowLeft", "ArrowUp", "PageUp", "Backspace", "p", "P"];

function OnKey(event) {
  if (g_showInBrowser || event.altKey || event.ctrlKey || event.metaKey) return;
  var key = event.key;
  if (g_nextKeys.indexOf(key) >= 0) {
    GoToNext();
  } else if (g_previousKeys.indexOf(key) >= 0) {
    GoToPrevious();
  } else if (key === "Home") {
    GoToFirst();
  } else if (key === "End") {
    GoToLast();
  } else if (key === "Escape") {
    EndShow();
  } else {
    return;
  }
  event.preventDefault();
}

function OnClick(event) {
  if (g_showInBrowser && !g_allowAdvOnClick) return;
  if (event.button !== 0) return;
  if (document.getElementById("controls").contains(event.target)) return;
  GoToNext();
}

function StartShow() {
  var body = document.body;
  if (g_hasTrans) body.classList.add("fading");
  if (g_slides.length === 0) {
    EndShow();
    return;
  }
  if (g_showInBrowser) {
    body.classList.add("unattended");
  } else {
    document.getElementById("controls").hidden = false;
    document.getElementById("previous").addEventListener("click", GoToPrevious);
    document.getElementById("next").addEventListener("click", GoToNext);
  }
  document.addEventListener("keydown", OnKey);
  document.addEventListener("click", OnClick);
  // "<name>.htm#3" starts at slide 3: the plain pages link there.
  var start = parseInt(location.hash.substring(1), 10);
  ShowSlide(start >= 1 && start <= g_slides.length ? start - 1 : 0);
}

StartShow();
)JS";

// The script's opening comment, written first; what it says of the variables holds for the lines
// PlayerScript writes after the data.
constexpr char kScriptIntro[] =
    R"JS(// The player of a slide show written by slidepub-export: one picture at a
// time, scaled to the window, on the page beside this script.
//
// The lines that set g_showInBrowser, g_hasTrans and the others, and the one
// in AfterLastSlide, are the lines the installer rewrites for a terminal.
// Each stands once, as a whole line, and they mean what they say:
// - as written, a person drives the show (a click, the arrow keys, the
//   controls) and it ends after its last slide;
// - g_showInBrowser = true: the show runs unattended, without controls or
//   cursor; keys do not move it, nor does a click unless g_allowAdvOnClick;
// - g_autoTrans = true: each slide advances after its time; g_transSecs 0
//   means each slide's own time, any other value one time for all slides;
// - g_hasTrans = true: the slides cross-fade;
// - GoToFirst() in place of EndShow(): after its last slide the show starts
//   again at slide 1.
// g_scaleHyperlinks has nothing to act on: the slides are pictures.
//
// g_endless is the document's own "loop until stopped". The installed show
// loops whatever it says. The show as written ends after its last slide all
// the same, since a person ends it there; the flag decides what comes
// after: endless, the next click or key starts again at slide 1; otherwise
// the end stays, and only a step back (to the last slide) leaves it.
//
// <body data-slide> is the number of the slide shown, from 1, and
// data-ended="true" is set while a show has ended, so a terminal's
// monitoring or a test can see where the show is.

)JS";

// Assembles the script in a fixed order: the intro, the show's data, the state lines the intro
// describes, then the logic, AfterLastSlide and the input part, whose last line calls StartShow;
// the data stands before that call, since StartShow reads g_slides.
std::string PlayerScript(const PlayerShow& show) {
    std::string script = kScriptIntro;
    script += "var g_slides = [\n";
    for (std::size_t i = 0; i < show.slides.size(); ++i) {
        const PlayerSlide& slide = show.slides[i];
        // One object per slide. The picture URL is already percent-encoded ASCII, so FromUtf8
        // passes it through unchanged; seconds comes from ShownSeconds and so is never below 1.
        // The comma is left off after the last entry.
        script += "  {picture: " + JsString(FromUtf8(UrlOfFile(slide.pictureFile))) +
                  ", width: " + std::to_string(slide.widthPx) +
                  ", height: " + std::to_string(slide.heightPx) +
                  ", seconds: " + std::to_string(ShownSeconds(slide)) +
                  ", text: " + JsString(FromUtf8(slide.text)) + "}" +
                  (i + 1 < show.slides.size() ? "," : "") + "\n";
    }
    script += "];\n";
    script += std::string("var g_endless = ") + (show.endless ? "true" : "false") + ";\n";
    // A message, so read as Windows-1252; ShowSlide replaces its two %d for the counter.
    script += "var g_slideOf = " + JsString(kPlayerSlideOf) + ";\n";
    // These are the lines the intro describes as rewritten for a terminal, each written once as a
    // whole line, with the values of a person-driven show that ends after its last slide.
    script +=
        "var g_current = 0, g_front = 0, g_timer = null, g_ended = false,\n"
        "    g_scaleHyperlinks = false, g_allowAdvOnClick = false, g_showInBrowser = false;\n"
        "var g_hasTrans = false, g_autoTrans = false, g_transSecs = 0;\n"
        "var g_nextPicture = null;\n";
    script += kScriptLogic;
    script += kScriptAfterLast;
    script += kScriptInput;
    return script;
}

}  // namespace

// Returns the main page first, then the script, then one page per slide in slide order: two files
// plus one per slide, each named from show.name unencoded.
std::vector<PlayerFile> PlayerFiles(const PlayerShow& show) {
    std::vector<PlayerFile> files;
    files.push_back({show.name + ".htm", MainPage(show)});
    files.push_back({show.name + "_script.js", PlayerScript(show)});
    for (std::size_t i = 0; i < show.slides.size(); ++i) {
        files.push_back({SlidePageName(show.name, i), SlidePage(show, i)});
    }
    return files;
}
