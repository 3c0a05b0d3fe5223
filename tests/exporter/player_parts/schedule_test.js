// The schedule on the test's clock, with the real parts around it: which
// slide is on screen at which millisecond, as the show is written and as
// the installer leaves it, when timers come late, when pictures fail or
// come late, and when a person steps through the show. Only the clock and
// the pictures' decoding are the test's: a picture arrives when the case
// says, so each change lands on a known millisecond.
/* global g_show: writable, AfterLastSlide: writable, IsFramesMode,
   SlideMs, Want, GoToFirst, GoToLast, GoToNext, GoToPrevious, EndShow, FinishTransition,
   Drop, TestClock, PlayerTest */

var kAsWritten = {
  g_showInBrowser: false, g_hasTrans: false, g_autoTrans: false, g_transSecs: 0,
  AfterLastSlide: AfterLastSlide
};

// What the installer's patches make of the settings and the show's end.
var kInstalled = {
  g_showInBrowser: true, g_hasTrans: true, g_autoTrans: true, g_transSecs: 0,
  AfterLastSlide: function () {
    if (!IsFramesMode()) GoToFirst();
  }
};

function Settings(settings) {
  g_showInBrowser = settings.g_showInBrowser;
  g_hasTrans = settings.g_hasTrans;
  g_autoTrans = settings.g_autoTrans;
  g_transSecs = settings.g_transSecs;
  AfterLastSlide = settings.AfterLastSlide;
}

// Slides of the given times (ms), each with the transition given for its
// number, if any.
function Slides(times, transitions) {
  return times.map(function (ms, i) {
    var transition = (transitions || {})[i + 1] || {type: "", direction: "", ms: 0};
    return {picture: "slide" + (i + 1) + ".png", width: 0, height: 0, ms: ms, title: "",
      transition: transition, media: []};
  });
}

// A picture is asked for each time its slide's layer is made. pictures
// maps a slide's number to what its first asks do, in turn: a number is
// the ms after the ask when it arrives, "fails" a picture that cannot be
// decoded; an ask beyond the list arrives at once.
function FakePictures(pictures) {
  var asks = {};
  var decode = HTMLImageElement.prototype.decode;
  HTMLImageElement.prototype.decode = function () {
    var slide = Number((/slide(\d+)\.png$/.exec(this.getAttribute("src")) || [])[1]);
    asks[slide] = (asks[slide] || 0) + 1;
    var fate = ((pictures || {})[slide] || [])[asks[slide] - 1];
    if (fate === undefined) fate = 0;
    return new Promise(function (resolve, reject) {
      if (fate === "fails") {
        reject(new DOMException("The source image cannot be decoded.", "EncodingError"));
      } else if (fate === 0) {
        resolve();
      } else {
        TestClock.At(TestClock.Now() + fate, resolve);
      }
    });
  };
  return function () {
    HTMLImageElement.prototype.decode = decode;
  };
}

// Transitions stand at their start: they end on the test's clock, by the
// player's own timer, never by the browser's.
function HeldAnimations() {
  var animate = Element.prototype.animate;
  Element.prototype.animate = function () {
    var animation = animate.apply(this, arguments);
    animation.pause();
    return animation;
  };
  return function () {
    Element.prototype.animate = animate;
  };
}

// What the page says now: "slide 2", "slide 2 push-left", "slide 3 ended".
function State() {
  var body = document.body;
  var words = ["slide " + body.getAttribute("data-slide")];
  if (body.hasAttribute("data-transition")) words.push(body.getAttribute("data-transition"));
  if (body.getAttribute("data-ended") === "true") words.push("ended");
  return words.join(" ");
}

// A show set up as the start-up part sets it, its layers the real ones,
// started at the first slide, and everything undone afterwards.
async function WithShow(show, body) {
  g_slides = show.slides;
  g_endless = !!show.endless;
  Settings(show.settings);
  TestClock.Install(show.late);
  var restorePictures = FakePictures(show.pictures);
  var restoreAnimations = HeldAnimations();
  var stage = document.getElementById("stage");
  g_show = {stage: stage, shown: null, coming: null, position: 0, due: 0, timer: null,
    stepping: false, ended: false, transition: null};
  try {
    Want(0);
    await PlayerTest.Settle();
    await body();
  } finally {
    FinishTransition();
    Drop(g_show.coming);
    Drop(g_show.shown);
    TestClock.Uninstall();
    restorePictures();
    restoreAnimations();
    Settings(kAsWritten);
    stage.textContent = "";
    ["data-slide", "data-transition", "data-ended"].forEach(function (name) {
      document.body.removeAttribute(name);
    });
  }
}

// Runs the show on the test's clock until ms, and gives each change of
// what the page says with its time: ["0 slide 1", "2000 slide 2 fade", ...].
async function Timeline(until, actions) {
  Object.keys(actions || {}).forEach(function (ms) {
    TestClock.At(Number(ms), actions[ms]);
  });
  var seen = [];
  var last = null;
  for (var timers = 0; timers < 500; ++timers) {
    await PlayerTest.Settle();
    var state = State();
    if (state !== last) seen.push(TestClock.Now() + " " + state);
    last = state;
    if (!TestClock.RunNext(until)) return seen;
  }
  seen.push("still running timers at " + TestClock.Now() + " ms");
  return seen;
}

var kThree = [2000, 3000, 1500];

[
  {name: "as written the show stays on its first slide", settings: kAsWritten,
    slides: Slides(kThree), until: 20000, expect: ["0 slide 1"]},
  {name: "installed, each change is due at the show's start plus the times before it, " +
      "the cross-fade runs within the slide's time, and the show starts again",
    settings: kInstalled, slides: Slides(kThree), until: 9000,
    expect: ["0 slide 1", "2000 slide 2 fade", "3000 slide 2", "5000 slide 3 fade",
      "6000 slide 3", "6500 slide 1 fade", "7500 slide 1", "8500 slide 2 fade"]},
  {name: "timers that fire late make only their own change late",
    settings: kInstalled, slides: Slides(kThree), until: 9000,
    late: function () {
      return 120;
    },
    expect: ["0 slide 1", "2120 slide 2 fade", "3240 slide 2", "5120 slide 3 fade",
      "6240 slide 3", "6620 slide 1 fade", "7740 slide 1", "8620 slide 2 fade"]},
  {name: "after a sleep the plan starts afresh instead of racing through the slides missed",
    settings: kInstalled, slides: Slides(kThree), until: 17000,
    late: function (due) {
      return due === 2000 ? 10000 : 0;
    },
    expect: ["0 slide 1", "12000 slide 2 fade", "13000 slide 2", "15000 slide 3 fade",
      "16000 slide 3", "16500 slide 1 fade"]},
  {name: "a deck's own transition comes before its slide's time, and a cut shows at once",
    settings: kInstalled,
    slides: Slides(kThree, {2: {type: "push", direction: "left", ms: 750},
      3: {type: "cut", direction: "", ms: 0}}),
    until: 7500,
    expect: ["0 slide 1", "2000 slide 2 push-left", "2750 slide 2", "5750 slide 3",
      "7250 slide 1 fade"]},
  {name: "a picture that failed is skipped at its time and asked for again the next round",
    settings: kInstalled, slides: Slides(kThree), pictures: {2: ["fails"]}, until: 9600,
    expect: ["0 slide 1", "5000 slide 3 fade", "6000 slide 3", "6500 slide 1 fade",
      "7500 slide 1", "8500 slide 2 fade", "9500 slide 2"]},
  {name: "a picture that comes late shows when it comes, and the next change keeps its time",
    settings: kInstalled, slides: Slides(kThree), pictures: {2: [2800]}, until: 5500,
    expect: ["0 slide 1", "2800 slide 2 fade", "3800 slide 2", "5000 slide 3 fade"]},
  {name: "a picture still missing when the next slide is due is skipped",
    settings: kInstalled, slides: Slides(kThree), pictures: {2: [6000]}, until: 6400,
    expect: ["0 slide 1", "5000 slide 3 fade", "6000 slide 3"]},
  {name: "a slide time beyond what a browser's timer holds is waited for in pieces",
    settings: Object.assign({}, kInstalled, {g_transSecs: 5000000}), slides: Slides(kThree),
    until: 5000001500,
    expect: ["0 slide 1", "5000000000 slide 2 fade", "5000001000 slide 2"]},
  {name: "the show's clock starts when its first picture is on screen: a slow first " +
      "picture shortens no slide after it",
    settings: kInstalled, slides: Slides(kThree), pictures: {1: [2000]}, until: 5500,
    expect: ["0 slide null", "2000 slide 1", "4000 slide 2 fade", "5000 slide 2"]},
  {name: "a first picture that fails is skipped at its slide's time, and the clock starts " +
      "at the next",
    settings: kInstalled, slides: Slides(kThree), pictures: {1: ["fails"]}, until: 5500,
    expect: ["0 slide null", "2000 slide 2", "5000 slide 3 fade"]},
  {name: "the first slide's own transition plays from the black screen as the show starts, " +
      "and its time counts after it",
    settings: kInstalled,
    slides: Slides(kThree, {1: {type: "push", direction: "left", ms: 750}}), until: 3000,
    expect: ["0 slide 1 push-left", "750 slide 1", "2750 slide 2 fade"]},
  {name: "a show ended during a transition stays ended, with no change left planned",
    settings: kInstalled, slides: Slides(kThree), until: 20000,
    actions: {2500: EndShow},
    expect: ["0 slide 1", "2000 slide 2 fade", "2500 slide 2 ended"]}
].forEach(function (show) {
  PlayerTest.Case(show.name, function (expect) {
    return WithShow(show, async function () {
      expect.Equal(await Timeline(show.until, show.actions), show.expect, "the page over time");
    });
  });
});

// A person's steps through the show as written, each with what the page
// says after it.
[
  {name: "the show ends after its last slide, and a step back leaves the end",
    steps: [[GoToNext, "slide 2"], [GoToNext, "slide 3"], [GoToNext, "slide 3 ended"],
      [GoToNext, "slide 3 ended"], [GoToPrevious, "slide 3"], [GoToPrevious, "slide 2"],
      [GoToFirst, "slide 1"], [GoToPrevious, "slide 1"]]},
  {name: "an endless show starts again at the step after its end", endless: true,
    steps: [[GoToLast, "slide 3"], [GoToNext, "slide 3 ended"], [GoToNext, "slide 1"]]},
  {name: "the end is the end at once, from any slide",
    steps: [[GoToNext, "slide 2"], [EndShow, "slide 2 ended"], [GoToPrevious, "slide 2"]]},
  {name: "a picture that failed is asked for again at the next step, and a step back onto " +
      "the slide on screen keeps it there as it is",
    transitions: {1: {type: "wipe", direction: "left", ms: 500}},
    pictures: {2: ["fails", "fails"]},
    steps: [[FinishTransition, "slide 1"], [GoToNext, "slide 1"], [GoToPrevious, "slide 1"],
      [GoToNext, "slide 2"]]}
].forEach(function (show) {
  PlayerTest.Case(show.name, function (expect) {
    var setup = {settings: kAsWritten, slides: Slides(kThree, show.transitions),
      endless: show.endless, pictures: show.pictures};
    return WithShow(setup, async function () {
      for (var i = 0; i < show.steps.length; ++i) {
        show.steps[i][0]();
        await PlayerTest.Settle();
        expect.Equal(State(), show.steps[i][1], "after step " + (i + 1) + ", " +
            show.steps[i][0].name + "()");
      }
    });
  });
});

PlayerTest.Case("a slide shows its own time, one time for all, and never under a second",
    function (expect) {
      g_slides = Slides([500, 2500]);
      [[0, 0, 1000], [0, 1, 2500], [4, 0, 4000], [4, 1, 4000], [0.25, 1, 1000]].forEach(
          function (row) {
            g_transSecs = row[0];
            expect.Equal(SlideMs(row[1]), row[2], "g_transSecs " + row[0] + ", slide " +
                (row[1] + 1));
          });
      g_transSecs = 0;
    });
