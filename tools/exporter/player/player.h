#pragma once

#include <string>
#include <vector>

// The player of an export made today: the pages and the script that show a
// presentation's slide pictures in any current browser. The exporter decides
// what the slides are; the player decides how they are shown.

// One slide as the player presents it.
struct PlayerSlide {
    // The slide's picture: a file name in the transfer folder, "<name>_*.*".
    std::string PictureFile;
    int WidthPx = 0;
    int HeightPx = 0;
    // How long the slide stays when the show runs by itself; a slide that
    // the document advances on click has the exporter's default here. Less
    // than a second is shown for a second.
    int AdvanceSeconds = 10;
    // The slide's text, UTF-8, for the plain page and the picture's
    // alternative text; may be empty.
    std::string Text;
};

struct PlayerShow {
    std::string Name;  // the export's name: "<name>.htm", "<name>_script.js", ...
    std::vector<PlayerSlide> Slides;
    bool Endless = false;  // the document asks to start again after its last slide
};

// A file of the player: its name in the transfer folder and its bytes.
struct PlayerFile {
    std::string FileName;
    std::string Bytes;
};

// Every page and script of the player: "<name>.htm", "<name>_script.js" and
// the plain page of each slide, "<name>_slide0001.htm" and on (more digits
// past 9999), in this order. The pictures are the exporter's. Every file is
// ASCII with LF line ends: what comes from the document is written as
// character references, escapes and percent-encoded URLs.
std::vector<PlayerFile> PlayerFiles(const PlayerShow& show);
