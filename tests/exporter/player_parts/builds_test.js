// The builds with the real parts around them. On the test's clock: which
// step of a slide is on screen at which millisecond and which of its
// layers show, unattended and as a person steps through the show, when
// timers come late and pictures fail or come late. Then each kind of
// effect as the browser draws it: a layer held at moments of its run and
// probed point by point.
/* global g_show: writable, AfterLastSlide: writable, IsFramesMode, Want, GoToFirst, GoToNext,
   GoToPrevious, FinishTransition, Drop, FirstLayer, EffectOf, kNoPicture, TestClock,
   PlayerTest */

var kAsWritten = {g_showInBrowser: false, g_hasTrans: false, g_autoTrans: false,
  AfterLastSlide: AfterLastSlide};

var kInstalled = {g_showInBrowser: true, g_hasTrans: true, g_autoTrans: true,
  AfterLastSlide: function () {
    if (!IsFramesMode()) GoToFirst();
  }};

function Settings(settings) {
  g_showInBrowser = settings.g_showInBrowser;
  g_hasTrans = settings.g_hasTrans;
  g_autoTrans = settings.g_autoTrans;
  AfterLastSlide = settings.AfterLastSlide;
}

function Slide(number, ms, more) {
  return Object.assign({picture: "s" + number + ".png", width: 0, height: 0, ms: ms, title: "",
    transition: {type: "", direction: "", ms: 0}, media: []}, more);
}

// Layers side by side, each on screen at the start as given; slide 2's
// first picture is "s2l0.png".
function Layers(number, starts) {
  return starts.map(function (start, k) {
    return {picture: "s" + number + "l" + k + ".png", width: 60, height: 60, left: 0.1 + 0.3 * k,
      top: 0.2, right: 0.3 + 0.3 * k, bottom: 0.5, start: start};
  });
}

function Build(layer, step, at, ms, effect, kind, direction, amount) {
  return {layer: layer, step: step, at: at, ms: ms, effect: effect, kind: kind,
    direction: direction || "", amount: amount || 0};
}

// Slide 2: layer 0 comes with the slide, layers 1 and 2 (half a second
// later) with the first click, and layer 0 leaves with the second.
function ThreeSlides(transition) {
  return [Slide(1, 2000), Slide(2, 1500, {
    transition: transition || {type: "", direction: "", ms: 0},
    layers: Layers(2, [false, false, false]),
    builds: [Build(0, 0, 0, 0, "entrance", "appear"), Build(1, 1, 0, 0, "entrance", "appear"),
      Build(2, 1, 500, 0, "entrance", "appear"), Build(0, 2, 0, 0, "exit", "appear")]
  }), Slide(3, 1000)];
}

// Pictures decode when the case says: fates maps a picture's name to what
// its first asks do, in turn: a number is the ms after the ask when it
// arrives, "fails" a picture that cannot be decoded, "never" one that
// never comes; an ask beyond the list arrives at once.
function FakePictures(fates) {
  var asks = {};
  var decode = HTMLImageElement.prototype.decode;
  HTMLImageElement.prototype.decode = function () {
    var name = this.getAttribute("src");
    asks[name] = (asks[name] || 0) + 1;
    var fate = ((fates || {})[name] || [])[asks[name] - 1];
    return new Promise(function (resolve, reject) {
      if (fate === "fails") {
        reject(new DOMException("The source image cannot be decoded.", "EncodingError"));
      } else if (fate === "never") {
        return;
      } else if (!fate) {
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

// Every animation runs on the test's clock: held, and set at each look to
// the time the clock says since it started, which is when the player
// starts it on the document's timeline (the builds), or when it is made.
var animations = [];

function ClockedAnimations() {
  var animate = Element.prototype.animate;
  Element.prototype.animate = function () {
    var animation = animate.apply(this, arguments);
    animation.pause();
    var held = {animation: animation, start: TestClock.Now()};
    Object.defineProperty(animation, "startTime", {
      get: function () {
        return held.start;
      },
      set: function (ms) {
        held.start = ms;
      }
    });
    animations.push(held);
    return animation;
  };
  return function () {
    Element.prototype.animate = animate;
    animations = [];
  };
}

function Clocked() {
  animations = animations.filter(function (held) {
    return held.animation.playState !== "idle";
  });
  animations.forEach(function (held) {
    held.animation.currentTime = TestClock.Now() - held.start;
  });
}

// What the page says now, and which layers of the slide on screen show:
// "slide 2 fade build 1 layers 110", a "-" for a layer without a picture.
function State() {
  var body = document.body;
  var words = ["slide " + body.getAttribute("data-slide")];
  if (body.hasAttribute("data-transition")) words.push(body.getAttribute("data-transition"));
  if (body.hasAttribute("data-build")) words.push("build " + body.getAttribute("data-build"));
  var layers = (g_slides[g_show.shown ? g_show.shown.index : 0].layers || []).map(function (_, k) {
    var picture = g_show.shown && g_show.shown.element.querySelector("img[data-layer='" + k + "']");
    if (!picture) return "-";
    var style = getComputedStyle(picture);
    return style.visibility === "visible" && Number(style.opacity) > 0 ? "1" : "0";
  });
  if (layers.length) words.push("layers " + layers.join(""));
  if (body.getAttribute("data-ended") === "true") words.push("ended");
  return words.join(" ");
}

async function WithShow(show, body) {
  g_slides = show.slides;
  g_endless = false;
  g_stepMs = 1000;
  Settings(show.settings);
  TestClock.Install(show.late);
  var restorePictures = FakePictures(show.pictures);
  var restoreAnimations = ClockedAnimations();
  var stage = document.getElementById("stage");
  g_show = {stage: stage, shown: null, coming: null, position: 0, due: 0, timer: null,
    stepping: false, ended: false, transition: null, build: null, buildPlan: null};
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
    ["data-slide", "data-transition", "data-ended", "data-build"].forEach(function (name) {
      document.body.removeAttribute(name);
    });
  }
}

// Runs the clock until ms, and gives each change of the state with its
// time; looks are taken after every timer and at the times given.
async function Timeline(until, looks, actions) {
  (looks || []).forEach(function (ms) {
    TestClock.At(ms, function () {});
  });
  Object.keys(actions || {}).forEach(function (ms) {
    TestClock.At(Number(ms), actions[ms]);
  });
  var seen = [];
  var last = null;
  for (var timers = 0; timers < 500; ++timers) {
    await PlayerTest.Settle();
    Clocked();
    var state = State();
    if (state !== last) seen.push(TestClock.Now() + " " + state);
    last = state;
    if (!TestClock.RunNext(until)) return seen;
  }
  seen.push("still running timers at " + TestClock.Now() + " ms");
  return seen;
}

// The clock run on by ms, every timer due meanwhile fired.
async function RunFor(ms) {
  var until = TestClock.Now() + ms;
  do {
    await PlayerTest.Settle();
  } while (TestClock.RunNext(until));
  await PlayerTest.Settle();
  Clocked();
}

[
  {name: "unattended, step 0 begins once the slide's cross-fade has played, each later step " +
      "g_stepMs after the one before it has ended, and the slide's time after the last",
    slides: ThreeSlides(), until: 8500, looks: [4500],
    expect: ["0 slide 1", "2000 slide 2 fade build 0 layers 000",
      "3000 slide 2 build 0 layers 000", "3000 slide 2 build 0 layers 100",
      "4000 slide 2 build 1 layers 110", "4500 slide 2 build 1 layers 111",
      "5500 slide 2 build 2 layers 011", "7000 slide 3 fade", "8000 slide 3",
      "8000 slide 1 fade"]},
  {name: "step 0 waits for the deck's own transition too",
    slides: ThreeSlides({type: "push", direction: "left", ms: 750}), until: 7000, looks: [4250],
    expect: ["0 slide 1", "2000 slide 2 push-left build 0 layers 000",
      "2750 slide 2 build 0 layers 000", "2750 slide 2 build 0 layers 100",
      "3750 slide 2 build 1 layers 110", "4250 slide 2 build 1 layers 111",
      "5250 slide 2 build 2 layers 011", "6750 slide 3 fade"]},
  {name: "timers that fire late make only their own step late, and it plays from where it " +
      "would be by now",
    slides: ThreeSlides(), until: 7500, looks: [4619, 4620],
    late: function () {
      return 120;
    },
    expect: ["0 slide 1", "2120 slide 2 fade build 0 layers 000",
      "3240 slide 2 build 0 layers 000", "3240 slide 2 build 0 layers 100",
      "4240 slide 2 build 1 layers 110", "4620 slide 2 build 1 layers 111",
      "5740 slide 2 build 2 layers 011", "7120 slide 3 fade"]},
  {name: "a slide whose picture comes late plays its steps from when it shows, and the next " +
      "slide keeps its time",
    slides: ThreeSlides(), pictures: {"s2.png": [2800]}, until: 7500, looks: [5300],
    expect: ["0 slide 1", "2800 slide 2 fade build 0 layers 000",
      "3800 slide 2 build 0 layers 000", "3800 slide 2 build 0 layers 100",
      "4800 slide 2 build 1 layers 110", "5300 slide 2 build 1 layers 111",
      "6300 slide 2 build 2 layers 011", "7000 slide 3 fade"]},
  {name: "a layer whose picture fails leaves its slide as the builds end it, without steps, " +
      "and the next round asks for it again",
    slides: ThreeSlides(), pictures: {"s2l1.png": ["fails"]}, until: 11500,
    expect: ["0 slide 1", "2000 slide 2 fade build 2 layers 0-1",
      "3000 slide 2 build 2 layers 0-1", "7000 slide 3 fade", "8000 slide 3",
      "8000 slide 1 fade", "9000 slide 1", "10000 slide 2 fade build 0 layers 000",
      "11000 slide 2 build 0 layers 000", "11000 slide 2 build 0 layers 100"]},
  {name: "a click the unattended show allows takes the next step at once, and the steps and " +
      "slides after it follow from there",
    slides: ThreeSlides(), until: 7000, looks: [4000],
    actions: {3500: GoToNext},
    expect: ["0 slide 1", "2000 slide 2 fade build 0 layers 000",
      "3000 slide 2 build 0 layers 000", "3000 slide 2 build 0 layers 100",
      "3500 slide 2 build 1 layers 110", "4000 slide 2 build 1 layers 111",
      "5000 slide 2 build 2 layers 011", "6500 slide 3 fade"]}
].forEach(function (show) {
  PlayerTest.Case(show.name, function (expect) {
    show.settings = kInstalled;
    return WithShow(show, async function () {
      expect.Equal(await Timeline(show.until, show.looks, show.actions), show.expect,
          "the page over time");
    });
  });
});

// A person's steps through the show as written, each with what the page
// says after it: at once, or once the step has played.
[
  {name: "each click takes a step, Back undoes one before it leaves the slide, and a step " +
      "back onto a slide finds it at its end",
    steps: [[GoToNext, "slide 2 build 0 layers 100"], [GoToNext, "slide 2 build 1 layers 111"],
      [GoToNext, "slide 2 build 2 layers 011"], [GoToNext, "slide 3"],
      [GoToPrevious, "slide 2 build 2 layers 011"], [GoToPrevious, "slide 2 build 1 layers 111"],
      [GoToPrevious, "slide 2 build 0 layers 100"], [GoToPrevious, "slide 1"],
      [GoToNext, "slide 2 build 0 layers 100"]]},
  {name: "a step taken while the one before still runs ends that one at once",
    steps: [[GoToNext, "slide 2 build 0 layers 100"], [GoToNext, "slide 2 build 1 layers 110", 0],
      [GoToNext, "slide 2 build 2 layers 011", 0], [GoToPrevious, "slide 2 build 1 layers 111", 0]]}
].forEach(function (show) {
  PlayerTest.Case(show.name, function (expect) {
    return WithShow({settings: kAsWritten, slides: ThreeSlides()}, async function () {
      for (var i = 0; i < show.steps.length; ++i) {
        show.steps[i][0]();
        await RunFor(show.steps[i].length > 2 ? show.steps[i][2] : 5000);
        expect.Equal(State(), show.steps[i][1], "after step " + (i + 1) + ", " +
            show.steps[i][0].name + "()");
      }
    });
  });
});

PlayerTest.Case("the page's own pictures of slide 1's layers are taken over, and the slide's " +
    "pictures lie in stacking order under its videos", async function (expect) {
  var stage = document.getElementById("stage");
  stage.innerHTML = "<div class='layer' id='first'><div class='frame'><img src='s1.png'>" +
      "<img data-layer='1' src='s1l1.png'></div></div>";
  var own = stage.querySelector("img[data-layer='1']");
  g_slides = [Slide(1, 5000, {layers: Layers(1, [false, true, false]),
    builds: [Build(0, 1, 0, 0, "entrance", "fade")], media: [{file: "film.webm", type: "",
      left: 0, top: 0, width: 1, height: 1, ms: 0}]})];
  g_show = {stage: stage, shown: null, coming: null, position: 0, due: 0, timer: null,
    stepping: false, ended: false, transition: null, build: null, buildPlan: null};
  var restorePictures = FakePictures({});
  try {
    g_show.coming = FirstLayer();
    await PlayerTest.Settle();
    var frame = stage.querySelector(".frame");
    expect.Equal(Array.prototype.map.call(frame.children, function (child) {
      return child.tagName.toLowerCase() + (child.hasAttribute("data-layer") ?
        child.getAttribute("data-layer") : "");
    }), ["img", "img0", "img1", "img2", "video"], "the frame's pictures and videos");
    expect.True(frame.querySelector("img[data-layer='1']") === own, "the page's own is kept");
    expect.Equal(g_show.coming.state, "ready", "the slide's state");
  } finally {
    Drop(g_show.coming);
    restorePictures();
    stage.textContent = "";
  }
});

PlayerTest.Case("a slide let go while its layers are on their way asks for them no more",
    async function (expect) {
      var stage = document.getElementById("stage");
      g_slides = [Slide(1, 5000), Slide(2, 5000, {layers: Layers(2, [true, true])})];
      g_show = {stage: stage, shown: null, coming: null, position: 0, due: 0, timer: null,
        stepping: false, ended: false, transition: null, build: null, buildPlan: null};
      var restorePictures = FakePictures({"s2l1.png": ["never"]});
      try {
        Want(1);
        await PlayerTest.Settle();
        var layer = g_show.coming;
        expect.Equal(layer.state, "loading", "the slide's state while a layer is on its way");
        Drop(layer);
        var pictures = layer.builds.pictures.map(function (picture) {
          return picture.getAttribute("src");
        });
        expect.Equal(pictures, ["s2l0.png", kNoPicture], "the layers' pictures");
      } finally {
        restorePictures();
        stage.textContent = "";
      }
    });

// ---------------------------------------------------------------- effects

var kPicture = "data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=";
// A layer of 120 x 90 pixels in the middle of a slide of 400 x 300.
var kBox = {left: 0.35, top: 0.35, width: 0.3, height: 0.3};
// Points a grid symmetric about the slide's middle, none on the box's edges.
var kColumns = 41, kRows = 31;

// Where the layer shows in the slide, probed point by point: the share of
// its own box it covers, the middle of what it covers (fractions of the
// slide, relative to the box's middle), its opacity, the size of its box
// in its own sizes, its turn, and whether the box's middle is covered.
function Look(picture) {
  var frame = picture.parentNode.getBoundingClientRect();
  var inBox = 0, inBoxAll = 0, all = 0, x = 0, y = 0, middle = false;
  for (var column = 0; column < kColumns; ++column) {
    for (var row = 0; row < kRows; ++row) {
      var fx = (column + 0.5) / kColumns, fy = (row + 0.5) / kRows;
      var hit = document.elementFromPoint(frame.left + fx * frame.width,
          frame.top + fy * frame.height) === picture;
      var home = fx > kBox.left && fx < kBox.left + kBox.width && fy > kBox.top &&
          fy < kBox.top + kBox.height;
      inBoxAll += home ? 1 : 0;
      if (!hit) continue;
      all += 1;
      inBox += home ? 1 : 0;
      x += fx;
      y += fy;
    }
  }
  var middleX = kBox.left + kBox.width / 2, middleY = kBox.top + kBox.height / 2;
  var hitMiddle = document.elementFromPoint(frame.left + (middleX + 0.001) * frame.width,
      frame.top + (middleY + 0.001) * frame.height);
  middle = hitMiddle === picture;
  var box = picture.getBoundingClientRect();
  var style = getComputedStyle(picture);
  var matrix = new DOMMatrix(style.transform === "none" ? undefined : style.transform);
  return {share: inBox / inBoxAll, dx: all ? x / all - middleX : 0, dy: all ? y / all - middleY : 0,
    opacity: Number(style.opacity), width: box.width / (kBox.width * frame.width),
    height: box.height / (kBox.height * frame.height), middle: middle,
    turn: (Math.round(Math.atan2(matrix.b, matrix.a) * 180 / Math.PI) + 360) % 360};
}

// The build played on the layer from the given state, held at the moments
// given (fractions of its run).
function PlayedOn(build, state, moments) {
  var probe = document.getElementById("probe");
  probe.innerHTML = "<div class='frame'></div>";
  var picture = new Image();
  picture.src = kPicture;
  picture.style.cssText = "position: absolute; object-fit: fill; left: 35%; top: 35%; " +
      "width: 30%; height: 30%";
  probe.firstChild.appendChild(picture);
  var before = state || {shown: build.effect !== "entrance", scale: 1, turn: 0};
  picture.style.visibility = before.shown ? "visible" : "hidden";
  var effect = EffectOf(build, before, kBox);
  var animation = picture.animate(effect.keyframes,
      {duration: 1000, easing: effect.easing, fill: "forwards"});
  animation.pause();
  try {
    return moments.map(function (moment) {
      animation.currentTime = 1000 * moment;
      return Look(picture);
    });
  } finally {
    animation.cancel();
    probe.textContent = "";
  }
}

// A number within [low, high], give or take what a grid of points sees.
function Within(value, range) {
  return value >= range[0] - 0.02 && value <= range[1] + 0.02;
}

function Side(value) {
  return value > 0.02 ? 1 : value < -0.02 ? -1 : 0;
}

// Each row: [effect, kind, direction, amount, what shows half way, what
// shows at the end where it is not the layer whole in its place]: the
// share of its own box covered [low, high], the side of the middle of what
// shows ([x, y], -1 left or up), opacity [low, high], whether the box's
// middle is covered, its size [width, height] in its own sizes, its turn.
// An entrance shows nowhere at its start, and an exit nowhere at its end.
[
  ["entrance", "appear", "", 0, {share: [1, 1], opacity: [1, 1]}],
  ["entrance", "fade", "", 0, {share: [1, 1], opacity: [0.45, 0.55]}],
  ["entrance", "fly", "left", 0, {share: [0, 0], side: [-1, 0], opacity: [1, 1]}],
  ["entrance", "fly", "right", 0, {share: [0, 0], side: [1, 0]}],
  ["entrance", "fly", "top", 0, {share: [0, 0], side: [0, -1]}],
  ["entrance", "fly", "bottom", 0, {share: [0, 0], side: [0, 1]}],
  ["entrance", "fly", "", 0, {share: [0, 0], side: [0, 1]}],
  ["entrance", "fly", "top-left", 0, {share: [0, 0], side: [-1, -1]}],
  ["entrance", "fly", "bottom-right", 0, {share: [0, 0], side: [1, 1]}],
  ["entrance", "float", "", 0, {share: [0.7, 0.9], side: [0, 1], opacity: [0.45, 0.55]}],
  ["entrance", "float", "down", 0, {share: [0.7, 0.9], side: [0, -1]}],
  ["entrance", "wipe", "left", 0, {share: [0.45, 0.55], side: [-1, 0]}],
  ["entrance", "wipe", "right", 0, {share: [0.45, 0.55], side: [1, 0]}],
  ["entrance", "wipe", "top", 0, {share: [0.45, 0.55], side: [0, -1]}],
  ["entrance", "wipe", "bottom", 0, {share: [0.45, 0.55], side: [0, 1]}],
  ["entrance", "zoom", "in", 0, {share: [0.2, 0.3], side: [0, 0], opacity: [0.45, 0.55],
    size: [0.5, 0.5]}],
  ["entrance", "zoom", "out", 0, {share: [1, 1], size: [1.5, 1.5]}],
  ["entrance", "split", "horizontal-out", 0, {share: [0.45, 0.55], side: [0, 0], middle: true}],
  ["entrance", "split", "horizontal-in", 0, {share: [0.45, 0.55], side: [0, 0], middle: false}],
  ["entrance", "split", "vertical-out", 0, {share: [0.45, 0.55], side: [0, 0], middle: true}],
  ["entrance", "split", "vertical-in", 0, {share: [0.45, 0.55], side: [0, 0], middle: false}],
  ["entrance", "wheel", "1", 0, {share: [0.45, 0.55], side: [1, 0]}],
  ["entrance", "wheel", "2", 0, {share: [0.4, 0.6], side: [0, 0]}],
  ["entrance", "wheel", "4", 0, {share: [0.4, 0.6], side: [0, 0]}],
  ["entrance", "ooo-entrance-random-bars", "vertical", 0,
    {share: [1, 1], opacity: [0.45, 0.55]}],
  ["entrance", "spin", "", 0, {share: [1, 1], opacity: [0.45, 0.55], turn: 0}],
  ["exit", "appear", "", 0, {share: [1, 1], opacity: [1, 1]}],
  ["exit", "fade", "", 0, {share: [1, 1], opacity: [0.45, 0.55]}],
  ["exit", "fly", "bottom", 0, {share: [0, 0], side: [0, 1]}],
  ["exit", "fly", "left", 0, {share: [0, 0], side: [-1, 0]}],
  ["exit", "wipe", "bottom", 0, {share: [0.45, 0.55], side: [0, -1]}],
  ["exit", "wipe", "left", 0, {share: [0.45, 0.55], side: [1, 0]}],
  ["exit", "float", "", 0, {share: [0.7, 0.9], side: [0, -1], opacity: [0.45, 0.55]}],
  ["exit", "zoom", "in", 0, {share: [0.2, 0.3], size: [0.5, 0.5]}],
  ["exit", "split", "vertical-out", 0, {share: [0.45, 0.55], middle: true}],
  ["exit", "wheel", "3", 0, {share: [0.4, 0.6]}],
  ["exit", "exit-42", "", 0, {share: [1, 1], opacity: [0.45, 0.55]}],
  ["emphasis", "pulse", "", 0, {share: [1, 1], size: [1.05, 1.05]}, {size: [1, 1]}],
  ["emphasis", "grow", "", 2, {share: [1, 1]}, {size: [2, 2]}],
  ["emphasis", "grow", "", 0, {share: [1, 1]}, {size: [1.5, 1.5]}],
  ["emphasis", "grow", "", 0.5, {}, {size: [0.5, 0.5], share: [0.2, 0.3]}],
  ["emphasis", "spin", "", 0, {turn: 180, size: [1, 1]}, {turn: 0}],
  ["emphasis", "spin", "", 90, {turn: 45}, {turn: 90, size: [0.75, 1.3333], share: [0.7, 0.8]}],
  ["emphasis", "teeter", "", 0, {share: [1, 1], opacity: [0.35, 0.45]}, {opacity: [1, 1]}],
  ["path", "path-line", "", 0, {share: [1, 1], opacity: [0.35, 0.45]}, {opacity: [1, 1]}]
].forEach(function (row) {
  var build = Build(0, 0, 0, 1000, row[0], row[1], row[2], row[3]);
  var name = row.slice(0, 3).filter(String).join(" ") + (row[3] ? " " + row[3] : "");
  PlayerTest.Case("effect " + name, function (expect) {
    var looks = PlayedOn(build, null, [0, 0.5, 1]);
    var ends = {entrance: [0, 1], exit: [1, 0]}[row[0]] || [1, 1];
    expect.Equal(looks[0].share, ends[0], "the share of its box covered at the start");
    var last = Object.assign({share: [ends[1], ends[1]], side: [0, 0], opacity: [1, 1]},
        row[0] === "emphasis" ? {} : {size: [1, 1]}, row[5] || {});
    [["half way", row[4], looks[1]], ["at the end", ends[1] ? last : {share: [0, 0]}, looks[2]]]
        .forEach(function (moment) {
          var wanted = moment[1], look = moment[2], what = moment[0] + ": ";
          if (wanted.share) {
            expect.True(Within(look.share, wanted.share), what + "share of its box covered " +
                look.share.toFixed(2) + ", wanted " + wanted.share.join(" to "));
          }
          if (wanted.side) {
            expect.Equal([Side(look.dx), Side(look.dy)], wanted.side,
                what + "the side of the middle of what shows, [x, y], from " +
                [look.dx, look.dy].map(function (v) {
                  return v.toFixed(3);
                }).join(", "));
          }
          if (wanted.opacity) {
            expect.True(Within(look.opacity, wanted.opacity), what + "opacity " +
                look.opacity.toFixed(2) + ", wanted " + wanted.opacity.join(" to "));
          }
          if (wanted.middle !== undefined) {
            expect.Equal(look.middle, wanted.middle, what + "the box's middle covered");
          }
          if (wanted.size) {
            expect.True(Within(look.width, [wanted.size[0], wanted.size[0]]) &&
                Within(look.height, [wanted.size[1], wanted.size[1]]), what + "size " +
                look.width.toFixed(2) + " x " + look.height.toFixed(2) + ", wanted " +
                wanted.size.join(" x "));
          }
          if (wanted.turn !== undefined) expect.Equal(look.turn, wanted.turn, what + "turn");
        });
  });
});

PlayerTest.Case("a grown and turned layer keeps its size and turn through its next effects",
    function (expect) {
      var state = {shown: false, scale: 2, turn: 90};
      var looks = PlayedOn(Build(0, 0, 0, 1000, "entrance", "fly", "left"), state, [0.5, 1]);
      expect.Equal([Side(looks[0].dx), looks[0].turn], [-1, 90], "half way: side and turn");
      expect.True(Within(looks[1].width, [1.5, 1.5]) && Within(looks[1].height, [2.6667, 2.6667]),
          "at the end: size " + looks[1].width.toFixed(2) + " x " + looks[1].height.toFixed(2));
      looks = PlayedOn(Build(0, 0, 0, 1000, "emphasis", "pulse"), {shown: true, scale: 2, turn: 0},
          [0.5]);
      expect.True(Within(looks[0].width, [2.1, 2.1]), "a pulse half way: width " +
          looks[0].width.toFixed(2));
    });
