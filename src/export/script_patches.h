#pragma once

#include <string_view>

#include "export/line_list.h"

// Whole-line rewrites of the export's player script that let the show run
// unattended in the browser: shown in the browser, advancing by itself, and
// starting again at the first slide where it would end. The two sets match
// the two ways the player scripts write their flags (false/true, 0/1); both
// are applied to every script, the first set first.

// Every patch replaces only the first line that equals its searched line as
// a whole; a patch whose line is missing changes nothing, and the next one
// is tried all the same. Nothing is reported.

// A line equal to Searched, byte for byte, becomes Replacement. The leading
// blanks and the TABs belong to the lines: a line matches only as a whole.
// No replacement equals a searched line, so patching a patched script
// changes nothing - unless a searched line stood in it twice: the second
// one is patched then.
struct ScriptPatch {
    std::string_view Searched;
    std::string_view Replacement;
};

// The two sets, in the order they are applied. Public so that a check can
// tell in advance which lines a script offers the installer.
inline constexpr ScriptPatch kPatchSet1[] = {
    {"    g_scaleHyperlinks = false, g_allowAdvOnClick = false, g_showInBrowser = false;",
     "    g_scaleHyperlinks = false, g_allowAdvOnClick = false, g_showInBrowser = true;"},
    {"var g_hasTrans = false, g_autoTrans = false, g_transSecs = 0;",
     "var g_hasTrans = true, g_autoTrans = true, g_transSecs = 0;"},
    {" if(\t!IsFramesMode() ) EndShow()", " if( !IsFramesMode() ) GoToFirst()"},
};

inline constexpr ScriptPatch kPatchSet2[] = {
    {"    g_scaleHyperlinks = false, g_allowAdvOnClick = 0, g_showInBrowser = 0, gLoopCont = 1, "
     "gUseSldTimings = 1;",
     "    g_scaleHyperlinks = false, g_allowAdvOnClick = 0, g_showInBrowser = 1, gLoopCont = 1, "
     "gUseSldTimings = 1;"},
    {"\t\t\tEndShow()", "\t\t\tGoToFirst()"},
};

// The false/true set: g_showInBrowser on, g_hasTrans and g_autoTrans on, and
// the frameless EndShow() turned into GoToFirst().
void PatchScriptSet1(LineList& script);

// The 0/1 set: g_showInBrowser on, and the TAB-indented EndShow() turned into
// GoToFirst().
void PatchScriptSet2(LineList& script);
