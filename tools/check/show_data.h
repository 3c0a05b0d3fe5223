#pragma once

#include <string>
#include <string_view>
#include <vector>

// The show that a player script of slidepub-export carries in its first
// lines ("var g_slides = [...]"), read back as the player reads it: each
// slide's time, transition and videos. An export of another making has no
// such data.

struct ShowVideo {
    std::string File;      // as it lies in the transfer folder (the script's URL decoded)
    std::string MimeType;  // as the script declares it
    int DurationMs = 0;    // 0 when unknown
};

struct ShowSlide {
    std::string Picture;  // as it lies in the transfer folder (the script's URL decoded)
    int Ms = 0;           // how long it stays, counted from the end of its transition
    // As the script names it: "" where the deck says nothing, "cut", "push",
    // ...; a direction where the type has one.
    std::string TransitionType;
    std::string TransitionDirection;
    int TransitionMs = 0;  // 0: the player's default
    std::vector<ShowVideo> Videos;
    // The pictures of its builds' layers (as they lie in the transfer
    // folder), and its builds' steps: how many a person clicks through or
    // the unattended show takes, and the effects' kinds, each once, in
    // order ("fade", "fly").
    std::vector<std::string> Layers;
    int BuildSteps = 0;
    int BuildEffects = 0;
    std::vector<std::string> BuildKinds;
};

struct ShowData {
    bool Present = false;   // the script holds the data
    bool Readable = false;  // and it reads as the player's data
    std::vector<ShowSlide> Slides;
    // What the exporter passed over or drew otherwise than the deck says
    // (var g_notes), one line each.
    std::vector<std::string> Notes;
};

ShowData ReadShowData(std::string_view script);

// The transition types the player plays as they are; any other it plays as
// a fade of the same duration.
inline constexpr const char* kPlayedTransitions[] = {
    "fade",    "push", "wipe",   "cover",   "uncover", "split", "zoom",  "blinds",   "strips",
    "checker", "comb", "circle", "diamond", "plus",    "wedge", "wheel", "dissolve", "random-bars"};

// The player's duration of a transition the deck gives none.
inline constexpr int kDefaultTransitionMs = 750;
