/* The schedule: the slide the show wants, the plan of its changes on the
   page's clock, and the show's end, whose line the installer rewrites. */
/* global g_show, g_autoTrans, kLongestTimerMs, IsFramesMode, SlideMs, Following, TransitionOf,
   OpeningTransition, MakeLayer, Drop, FinishTransition, PlayVideos, PauseVideos,
   LookForNewerVersion, MoveToNewerVersion, SlideStart, Present, TakeBuildStep, UndoBuildStep */
/* exported Fetch, Want, Plan, GoToFirst, GoToLast, GoToNext, GoToPrevious, EndShow */

// Starts fetching a slide's picture while the one before it shows.
function Fetch(index) {
  var g = g_show;
  if (g.coming && g.coming.index === index && g.coming.state !== "failed") return;
  Drop(g.coming);
  g.coming = MakeLayer(index);
}

// The show moves to a slide. Its picture shows as soon as it is ready
// within the slide's time; one that failed before its time came is skipped
// at once, and the next slide's picture is fetched in its stead. A step
// back arrives at the end of the slide's builds.
function Want(index, atEnd) {
  var g = g_show;
  var at = g.stepping ? g.due : performance.now();
  // The show's clock starts when its first picture is on screen: a first
  // picture that is slow to come never shortens the slides after it.
  var opening = !g.shown;
  Unend();
  g.position = index;
  var layer = g.coming;
  var fetched = layer && layer.index === index;
  if (fetched && layer.state === "ready") {
    Present(layer);
  } else if (g.shown && g.shown.index === index && !g.stepping) {
    // Already on screen: a step back onto a slide whose successor failed.
    Drop(layer);
    g.coming = null;
  } else if (fetched && layer.state === "failed" && g.stepping) {
    Drop(layer);
    g.coming = null;
    Fetch(Following(index));
  } else {
    if (!fetched || layer.state === "failed") {
      Drop(layer);
      layer = g.coming = MakeLayer(index);
    }
    layer.onReady = function () {
      if (g.position !== index || g.ended) return;
      if (!opening) return Present(layer);
      var now = performance.now();
      var shown = layer.shownMs !== null && layer.shownMs !== undefined ?
          Math.min(layer.shownMs, now) : now;
      var start = SlideStart(index, shown, OpeningTransition(index), atEnd);
      Present(layer);
      // A slide that stood on the page past its time moves on at once (a
      // plan already due would count as one the machine slept through).
      Plan(Math.max(start + SlideMs(index), performance.now() + 1));
    };
    // A first picture that fails is skipped at its slide's time, as any
    // other is: a show whose server is gone asks no faster than that.
    if (opening) {
      layer.onFailed = function () {
        if (g.position === index && !g.ended) Plan(performance.now());
      };
      if (index === g_slides.length - 1) LookForNewerVersion();
      return;
    }
  }
  PlanSlide(index, at, opening ? OpeningTransition(index) : TransitionOf(index), atEnd);
  if (index === g_slides.length - 1) LookForNewerVersion();
}

// The slide's change is planned from `at`: its transition's own time (a
// plain cross-fade runs within the slide's) and its builds, then the
// slide's time.
function PlanSlide(index, at, transition, atEnd) {
  Plan(SlideStart(index, at, transition, atEnd) + SlideMs(index));
}

// The next step is due at ms on the page's clock. A show that fell behind
// by more than its next slide's time (a machine that slept) starts its
// plan afresh rather than race through the slides it missed.
function Plan(ms) {
  var g = g_show;
  if (g.timer !== null) {
    clearTimeout(g.timer);
    g.timer = null;
  }
  if (!g_autoTrans || g.ended) return;
  var now = performance.now();
  g.due = ms > now ? ms : now + SlideMs(g.position);
  g.timer = setTimeout(Step, Math.min(g.due - now, kLongestTimerMs));
}

function Step() {
  var g = g_show;
  g.timer = null;
  var early = g.due - performance.now();
  if (early > 4) {
    // A wait longer than a timer holds, cut into pieces.
    g.timer = setTimeout(Step, Math.min(early, kLongestTimerMs));
    return;
  }
  g.stepping = true;
  try {
    GoToNext();
  } finally {
    g.stepping = false;
  }
}

function Unend() {
  var g = g_show;
  if (!g.ended) return;
  g.ended = false;
  document.body.removeAttribute("data-ended");
}

function GoToFirst() {
  Want(0);
}

function GoToLast() {
  Want(g_slides.length - 1);
}

function GoToNext() {
  var g = g_show;
  if (g.ended) {
    if (g_endless) GoToFirst();
    return;
  }
  if (!g.stepping && TakeBuildStep()) return;
  if (g.position + 1 < g_slides.length) {
    Want(g.position + 1);
  } else if (!g.stepping || !MoveToNewerVersion()) {
    AfterLastSlide();
  }
}

function GoToPrevious() {
  var g = g_show;
  if (g.ended) {
    // Back from the end onto the last slide shown.
    Unend();
    if (g.shown) {
      g.position = g.shown.index;
      PlayVideos(g.shown);
    }
    Plan(performance.now() + SlideMs(Math.max(g.position, 0)));
  } else if (!UndoBuildStep() && g.position > 0) {
    Want(g.position - 1, true);
  }
}

function EndShow() {
  var g = g_show;
  g.ended = true;
  Plan(0);
  FinishTransition();
  if (g.shown) PauseVideos(g.shown);
  document.body.setAttribute("data-ended", "true");
}

// Runs when the show moves on from its last slide.
function AfterLastSlide() {
 if(	!IsFramesMode() ) EndShow()
}
