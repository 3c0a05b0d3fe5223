#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/deck/deck_package.h"

// A presentation as the exporter reads it from the file itself: each
// slide's time, transition, texts and media, the loop, the language and
// the fonts it asks for, and every link to something outside the file.
// OOXML and ODF packages and flat ODF are read here directly (ooxml_deck.h,
// odf_deck.h); what LibreOffice alone reads (.ppt, ...) arrives as its flat
// ODF. Texts are UTF-8.

// A day per slide is still a show; a longer time, an advance or a
// transition, is a broken value and is held to this.
inline constexpr int kLongestSlideMs = 86400 * 1000;

// How a slide comes in, in the player's words: "cut" where the deck sets no
// effect, else "fade", "push", "wipe", ... or a name of the deck's own for
// a kind the player does not know (it plays a fade then).
struct DeckTransition {
    std::string Type = "cut";
    // "left", "right", "up", "down", "left-up", ..., "in", "out",
    // "horizontal", "vertical", "horizontal-in", ..., "black" (through
    // black), "1" to "8" spokes of a wheel; empty for none.
    std::string Direction;
    int DurationMs = 0;  // 0: the type's usual duration
    // A sound it plays: a package member, or a link as the deck writes it.
    std::string Sound;
};

enum class MediaKind { Video, Audio };

// A video or sound placed on a slide.
struct DeckMedia {
    MediaKind Kind = MediaKind::Video;
    // A package member ("ppt/media/media1.mp4", "Media/clip.webm"), or for
    // a linked one the link as the deck writes it.
    std::string Target;
    bool Linked = false;
    std::string MimeType;  // as the deck declares it; may be empty
    // Its frame, as fractions of the slide's width and height.
    double Left = 0, Top = 0, Width = 1, Height = 1;

    // Makes a frame whose numbers are not finite the whole slide.
    void KeepFrameFinite();
};

enum class LinkKind { Picture, Media, Object, Other };

// Something outside the file that the deck asks to be fetched to draw it: a
// linked (not embedded) picture, video, sound or object.
struct DeckLink {
    int SlideNumber = 0;  // the slide's Number; 0 on a master, layout or style
    LinkKind Kind = LinkKind::Other;
    std::string Target;  // as the deck writes it
};

// -- Builds: the animations of a slide's shapes --------------------------------

// When a build step starts: with a click (PowerPoint's "on click"; an
// unattended show takes it after --step-seconds), with the effect before it,
// or after the effect before it has ended.
enum class BuildTrigger { OnClick, WithPrevious, AfterPrevious };

// What the effect does to its shape: brings it on, takes it away, or acts
// on it while it stays; a motion path moves it along a line. Other changes
// nothing the slide's pictures show (a video's play command): it takes its
// time and its click, and nothing on screen moves.
enum class BuildClass { Entrance, Exit, Emphasis, Path, Other };

// The shape (or the paragraphs of its text) an effect acts on.
struct DeckBuildTarget {
    // The shape's id as the slide names it: OOXML's p:cNvPr id; ODF's
    // draw:id (or xml:id) of the shape. An ODF shape without an id (a
    // placeholder whose paragraphs alone are animated) is named by its
    // place: "#3" is the page's third child element, "#3/2" that one's
    // second; no id can take that form.
    std::string Shape;
    // A range of the shape's paragraphs, from 0, both inclusive, counted as
    // a person reads them (nested list items included); -1 for the whole
    // shape.
    int FirstParagraph = -1, LastParagraph = -1;

    bool WholeShape() const { return FirstParagraph < 0; }
};

// One effect of the slide's main sequence, in the order the show plays them.
struct DeckBuild {
    BuildTrigger Trigger = BuildTrigger::OnClick;
    // 0: starts with the slide (no click before it); n: the n-th click of
    // the slide starts the step it belongs to.
    int Step = 0;
    // From the start of its step: the chain of after-previous effects before
    // it and its own delay, in milliseconds.
    int StartMs = 0;
    int DelayMs = 0;     // its own delay, as the deck sets it
    int DurationMs = 0;  // the whole effect, repeats and reversal included
    BuildClass Class = BuildClass::Entrance;
    // In the player's words: "appear", "fade", "fly", "wipe", "zoom",
    // "float", "split", "wheel", "pulse", "grow", "spin"; for another kind
    // the deck's own name of it ("ooo-entrance-random-bars", "entr-14"),
    // which the player plays as a fade of its duration.
    std::string Kind;
    // "left", "right", "top", "bottom", "top-left", ..., "in", "out",
    // "vertical-in", ..., the number of spokes of a wheel; empty for none.
    // A side (fly, wipe, float) is where an entrance comes from and where
    // an exit goes: a float that rises into place comes from the "bottom".
    std::string Direction;
    // grow: the scale it grows to (1.5); spin: the degrees it turns (360).
    double Amount = 0;
    DeckBuildTarget Target;
    // Why the player plays it otherwise than the deck says (as a fade, or
    // not at all): a motion path beyond a straight line, a sound, a trigger
    // on another shape, a chart's parts, a footer's placeholder, a target
    // that is not on the slide; empty when it plays as set.
    std::string Simplified;
};

// What the reading passed over rather than refuse the deck: a part that no
// shown slide uses, whatever its state, or a preview picture that a shown
// slide lacks where LibreOffice draws the object itself.
enum class SkipKind {
    UnusedPart,      // damaged, not well-formed or missing, and no shown slide uses it
    MissingPreview,  // an object's or table's stored picture; LibreOffice redraws it
};

struct DeckSkip {
    SkipKind Kind = SkipKind::UnusedPart;
    std::string Member;   // the package member, as the deck names it
    int SlideNumber = 0;  // for MissingPreview: the slide's Number
};

struct DeckSlide {
    int Number = 0;  // its place in the deck from 1, hidden slides counted
    bool Hidden = false;
    // Milliseconds after which it advances by itself (from the end of its
    // transition); empty when it waits for a click.
    std::optional<int> AdvanceMs;
    DeckTransition Transition;
    std::string Title;  // the title placeholder's text, else the first line; short
    std::string Text;   // every line a person reads on the slide, "\n" between
    std::vector<DeckMedia> Media;
    // The effects of its shapes' main sequence, in the order they play;
    // empty for a slide without builds.
    std::vector<DeckBuild> Builds;
    // The effects the show leaves out, one entry each, saying why: those
    // of an interactive sequence, which waits for a click on a shape. A
    // slide with more effects than package_bounds::kMaxBuildsPerSlide keeps
    // none in Builds, and one entry here says so.
    std::vector<std::string> BuildsLeftOut;
};

struct Deck {
    std::vector<DeckSlide> Slides;  // hidden ones too, in the deck's order
    // The slides the show plays, by Number, in the order it plays them, where
    // the deck names a part of itself for the show: PowerPoint's slide range
    // or custom show, ODF's start page or custom show. Empty: every visible
    // slide. LibreOffice draws every visible slide all the same.
    std::vector<int> ShowSlides;
    bool Endless = false;  // starts again after its last slide
    // The author chose to advance by hand: every slide waits for a click
    // whatever its own time (PowerPoint's "use timings" off).
    bool ManualAdvance = false;
    std::string Language;            // BCP 47 ("de-DE"); empty when unknown
    std::vector<std::string> Fonts;  // the typefaces its texts ask for, sorted
    std::vector<DeckLink> Links;
    std::vector<DeckSkip> Skipped;

    // The slides LibreOffice draws, one page each: those not hidden.
    int VisibleSlides() const;
    // The slides the show plays, as indexes into Slides, in the order it
    // plays them: ShowSlides where it names any visible slide, else every
    // visible slide. A slide may come twice in a custom show.
    std::vector<std::size_t> ShowOrder() const;
    // The page of LibreOffice's PDF that draws Slides[index] (from 0): the
    // visible slides before it.
    std::size_t PageOf(std::size_t index) const;
};

enum class DeckFormat {
    Ooxml,    // .pptx .pptm .ppsx .potx, read here
    Odf,      // .odp .otp, read here
    FlatOdf,  // .fodp, read here
    Other,    // anything else: LibreOffice converts it to flat ODF first
};

struct DeckReading {
    DeckFormat Format = DeckFormat::Other;
    // Why the file cannot be shown as it is; None for a sound deck and for
    // one of another format.
    PackageProblem Problem;
    std::optional<Deck> Content;  // for a sound deck of the first three formats
};

// Reads the file by what it holds, not by its name. A package is read
// through, every member's CRC checked.
DeckReading ReadDeckFile(const std::string& file);

// Shared by the readers.
namespace deck_text {
// Up to kTitleLength characters of the text's first line, cut at a word
// where one ends near the limit and marked with "...".
inline constexpr std::size_t kTitleLength = 120;
std::string ShortTitle(std::string_view text);
// Adds a paragraph's line to a slide's text: each line of it on its own,
// without blank lines or the blanks around a line.
void AddLine(std::string& text, std::string_view line);
}  // namespace deck_text
