#pragma once

#include <string>
#include <vector>

// The player of an export made today: the pages and the script that show a
// presentation's slide pictures in any current browser. The exporter decides
// what the slides are; the player decides how they are shown.

// How a slide comes in.
struct PlayerTransition {
    // Empty: the deck says nothing (a PDF): a 1 s cross-fade when the
    // installer's g_hasTrans is true, else a cut. "cut": none, in both modes.
    // Known types: "fade", "push", "wipe", "cover", "uncover", "split",
    // "zoom", "blinds", "strips", "checker", "comb", "circle", "diamond",
    // "plus", "wedge", "wheel", "dissolve", "random-bars"; any other plays as
    // a fade of its duration.
    std::string Type;
    // Empty where the type has none. Movement directions "left", "right",
    // "up", "down", "left-up", "right-up", "left-down", "right-down" (a push
    // "left": the slides move to the left, the new one comes in from the
    // right); "in", "out"; "horizontal", "vertical"; for split
    // "horizontal-in", "horizontal-out", "vertical-in", "vertical-out"; for
    // fade "black" (through black); for wheel the number of spokes ("1",
    // "2", "3", "4", "8"). One the type does not know plays as its default.
    std::string Direction;
    // 0 with a type: the type's default (PowerPoint's medium, 0.75 s).
    int DurationMs = 0;
};

// A video played in place over the slide's picture.
struct PlayerMedia {
    // "<name>_media001.mp4" ... in the transfer folder; a name that is not a
    // plain file name there ("", ".", "..", one with a slash) is left out.
    std::string File;
    std::string MimeType;  // "video/mp4", "video/webm", "video/ogg"
    // The video's frame on the slide, as fractions of the slide's width and
    // height.
    double Left = 0, Top = 0, Width = 1, Height = 1;
    int DurationMs = 0;  // the video's length; 0 when unknown
};

// A picture over the slide's own that a build brings on, takes away or
// moves: one animated shape, some paragraphs of a shape's text, or static
// shapes that lie over an animated one; transparent around what it shows.
struct PlayerLayer {
    // "<name>_slide0003_layer01.png" in the transfer folder, as the slide's
    // picture is named.
    std::string PictureFile;
    int WidthPx = 0;
    int HeightPx = 0;
    // Its place on the slide, as fractions of the slide's width and height.
    double Left = 0, Top = 0, Width = 1, Height = 1;
    // False when its first build brings it on: it is not on screen before.
    bool VisibleAtStart = true;
};

// One effect on a layer, on the slide's clock.
struct PlayerBuild {
    int Layer = 0;  // its index in the slide's Layers
    // 0: starts with the slide, once its transition has ended; n: the n-th
    // click of a person, or in the unattended show the show's StepMs after
    // the step before it has ended.
    int Step = 0;
    int StartMs = 0;  // from its step's start
    int DurationMs = 0;
    // "entrance", "exit", "emphasis"; the kind and direction in the words of
    // DeckBuild ("fly", "left"); a kind the player does not know plays as a
    // fade of its duration. Amount: grow's scale, spin's degrees.
    std::string Effect;
    std::string Kind;
    std::string Direction;
    double Amount = 0;
};

// A slide that the document shows for no time at all would make the
// unattended show spin; a second is the shortest a terminal shows.
inline constexpr int kShortestSlideMs = 1000;

// One slide as the player presents it.
struct PlayerSlide {
    // The slide's picture: a file name in the transfer folder, "<name>_*.*".
    std::string PictureFile;
    int WidthPx = 0;
    int HeightPx = 0;
    // How long the slide stays when the show runs by itself, counted from
    // the end of its transition, in milliseconds; a slide that the document
    // advances on click has the exporter's default here. Less than
    // kShortestSlideMs is shown for that long.
    int AdvanceMs = 10000;
    // Pictures over the slide's own, in stacking order, and the builds that
    // play on them; both empty for a slide without builds. The slide's
    // picture holds what no build moves.
    std::vector<PlayerLayer> Layers;
    std::vector<PlayerBuild> Builds;
    // Short: the slide's title or first line, UTF-8; the picture's
    // alternative text. May be empty.
    std::string Title;
    // The slide's whole visible text, UTF-8, for the plain page; may be empty.
    std::string Text;
    PlayerTransition Transition;
    std::vector<PlayerMedia> Media;
};

struct PlayerShow {
    std::string Name;  // the export's name: "<name>.htm", "<name>_script.js", ...
    std::vector<PlayerSlide> Slides;
    bool Endless = false;  // the document asks to start again after its last slide
    // The deck's language, BCP 47 ("de-DE", "en"); empty when unknown: the
    // pages then name none.
    std::string Language;
    // What the exporter passed over or drew otherwise than the deck says,
    // one line each; the script keeps them (var g_notes) for slidepub-check,
    // and the player has no use for them.
    std::vector<std::string> Notes;
    // The unattended show takes a build step that waits for a click this
    // long after the step before it has ended (--step-seconds).
    int StepMs = 2000;
};

// A file of the player: its name in the transfer folder and its bytes.
struct PlayerFile {
    std::string FileName;
    std::string Bytes;
};

// Every page and script of the player: "<name>.htm", "<name>_script.js" and
// the plain page of each slide, "<name>_slide0001.htm" and on (more digits
// past 9999), in this order. The pictures and videos are the exporter's.
// Every file is ASCII with LF line ends: what comes from the document is
// written as character references, escapes and percent-encoded URLs.
std::vector<PlayerFile> PlayerFiles(const PlayerShow& show);
