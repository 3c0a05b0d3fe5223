#include "player.h"

// A first cut: the main page and the script only; the real player follows.
std::vector<PlayerFile> PlayerFiles(const PlayerShow& show) {
    std::vector<PlayerFile> files;
    files.push_back({show.name + ".htm", "<!DOCTYPE html>\n<html><body></body></html>\n"});
    files.push_back({show.name + "_script.js",
                     "    g_scaleHyperlinks = false, g_allowAdvOnClick = false, g_showInBrowser = false;\n"});
    return files;
}
