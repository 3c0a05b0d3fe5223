/* The show's data and settings, first among the parts of NAME_script.js:
   slidepub-export writes the show's data in place of the marker below, and
   the installer rewrites the settings' lines. The parts are joined in the
   order of ../CMakeLists.txt into one classic script, whose top-level names
   are how they reach each other; the opening comments of each part, these
   included, are not shipped (cmake/AssembleScript.cmake). */
/* exported g_show, g_allowAdvOnClick, g_showInBrowser, g_hasTrans, g_autoTrans, kPlainFadeMs,
   kTransitionMs, kLongestTimerMs, kNoPicture, IsFramesMode, SlideMs, Following */

// The player of a slide show written by slidepub-export: one slide picture
// at a time, scaled to the window, with the deck's transitions and videos,
// on the page beside this script.
//
// The lines that set g_showInBrowser, g_hasTrans and the others, and the one
// in AfterLastSlide, are the lines the installer rewrites for a terminal.
// Each stands once, as a whole line, and they mean what they say:
// - as written, a person drives the show (a click, the arrow keys, the
//   controls) and it ends after its last slide;
// - g_showInBrowser = true: the show runs unattended, without controls,
//   cursor or context menu; keys do not move it, nor does a click unless
//   g_allowAdvOnClick; its videos play muted; it asks to fill the screen;
// - g_autoTrans = true: each slide advances after its time; g_transSecs 0
//   means each slide's own time, any other value one time for all slides;
// - g_hasTrans = true: a slide for which the deck names no transition (every
//   slide of a PDF) comes in with a one-second cross-fade; a deck's own
//   transitions play in either case;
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
// What a terminal can trust:
// - A slide changes only once its picture is decoded, and <body data-slide>
//   (from 1) always names the slide whose picture is on screen. A picture
//   that fails or has not arrived when its slide is due is skipped this
//   time: the slide before stays, and the picture is asked for again on the
//   next round.
// - Each change is due at the show's start plus the times of the slides
//   before it, on the page's clock, so a late timer never makes the next
//   one late. A slide's time counts from the end of the deck's transition
//   into it; the cross-fade of g_hasTrans runs within the slide's time, as
//   it always has.
// - <body data-transition> names the transition while one runs
//   ("push-left", "fade-black", "wheel-4"), and data-ended="true" is set
//   while a show has ended.
// - A show that a web server serves as one version of a name (see
//   LookForNewerVersion) moves on to the version published after it at the
//   end of a round, never within one.

/* @SHOW_DATA@ */
/* exported g_scaleHyperlinks */
var g_show,
    g_scaleHyperlinks = false, g_allowAdvOnClick = false, g_showInBrowser = false;
var g_hasTrans = false, g_autoTrans = false, g_transSecs = 0;

var kShortestSlideMs = 1000;
var kPlainFadeMs = 1000;
// A deck's transition without a duration: PowerPoint's "medium".
var kTransitionMs = 750;
// Browsers fire a longer delay at once.
var kLongestTimerMs = 2147483647;
// A transparent picture of one pixel.
var kNoPicture = "data:image/gif;base64,R0lGODlhAQABAAAAACw=";

// The whole show is one page; there are no frames whose owner could end it.
function IsFramesMode() {
  return false;
}

function SlideMs(index) {
  var ms = g_transSecs > 0 ? g_transSecs * 1000 : g_slides[index].ms;
  return Math.max(ms, kShortestSlideMs);
}

function Following(index) {
  return index + 1 < g_slides.length ? index + 1 : 0;
}
