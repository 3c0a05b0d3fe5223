// The player of a slide show written by slidepub-export: one picture at a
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

/* @SHOW_DATA@ */
var g_current = 0, g_front = 0, g_timer = null, g_ended = false,
    g_scaleHyperlinks = false, g_allowAdvOnClick = false, g_showInBrowser = false;
var g_hasTrans = false, g_autoTrans = false, g_transSecs = 0;
var g_nextPicture = null;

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

// Runs when the show moves on from its last slide.
function AfterLastSlide() {
 if(	!IsFramesMode() ) EndShow()
}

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
