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

// ---------------------------------------------------------------- shapes
// A transition's shapes are clip-paths in fractions of the window, so a
// window that changes size mid-way keeps them right.

function Pct(fraction) {
  return Math.round(fraction * 100000) / 1000 + "%";
}

function Polygon(points) {
  return "polygon(" + points.map(function (p) {
    return Pct(p[0]) + " " + Pct(p[1]);
  }).join(", ") + ")";
}

// Several rectangles [left, top, right, bottom] as one polygon: each is
// reached from a point outside the window and left the same way back, and
// the two strokes cancel, so only the rectangles are filled. The same count
// of rectangles at every step lets the browser move their edges smoothly.
function Rectangles(rectangles) {
  var points = [[-0.1, -0.1]];
  rectangles.forEach(function (r) {
    points.push([r[0], r[1]], [r[2], r[1]], [r[2], r[3]], [r[0], r[3]], [r[0], r[1]], [-0.1, -0.1]);
  });
  return Polygon(points);
}

// Mirrors the fraction [left, top, right, bottom] across the diagonal, so
// one drawing serves horizontal and vertical.
function Across(vertical, rectangles) {
  return vertical ? rectangles.map(function (r) {
    return [r[1], r[0], r[3], r[2]];
  }) : rectangles;
}

// Keyframes of a clip-path drawn at even steps of the transition.
function Steps(count, draw) {
  var frames = [];
  for (var i = 0; i <= count; ++i) frames.push({clipPath: draw(i / count), offset: i / count});
  return frames;
}

// A random order of count items, a new one each time.
function Shuffled(count) {
  var order = [];
  for (var i = 0; i < count; ++i) order.push(i);
  for (var j = count - 1; j > 0; --j) {
    var k = Math.floor(Math.random() * (j + 1));
    var swap = order[j];
    order[j] = order[k];
    order[k] = swap;
  }
  return order;
}

// Points on the ellipse round the centre that reaches past every corner,
// from the angle (degrees, clockwise from twelve o'clock) from to to.
function Arc(from, to, count) {
  var points = [];
  for (var i = 0; i <= count; ++i) {
    var angle = (from + (to - from) * i / count) * Math.PI / 180;
    points.push([0.5 + Math.sin(angle), 0.5 - Math.cos(angle)]);
  }
  return points;
}

// The movement of a direction, in windows: "left-up" is [-1, -1].
function Movement(direction) {
  var x = 0, y = 0;
  direction.split("-").forEach(function (part) {
    if (part === "left") x = -1;
    if (part === "right") x = 1;
    if (part === "up") y = -1;
    if (part === "down") y = 1;
  });
  return [x, y];
}

function Shift(movement, amount) {
  return "translate(" + Pct(movement[0] * amount) + ", " + Pct(movement[1] * amount) + ")";
}

var kMoves = ["left", "right", "up", "down", "left-up", "right-up", "left-down", "right-down"];
var kSides = ["left", "right", "up", "down"];
var kAcross = ["horizontal", "vertical"];
var kOutIn = ["out", "in"];

// Each type: its directions (the first its default) and how it plays. A
// play gets the direction and returns the keyframes of the incoming slide
// ("incoming") and of the outgoing one ("outgoing"); "under": the incoming
// slide comes in beneath the outgoing one; "pieces": the incoming slide
// comes in as strips of copies of it, each with its own keyframes.
var kTransitions = {
  "fade": {directions: ["", "black"], play: function (direction) {
    if (direction === "black") {
      return {outgoing: [{opacity: 1}, {opacity: 0, offset: 0.5}, {opacity: 0}],
        incoming: [{opacity: 0}, {opacity: 0, offset: 0.5}, {opacity: 1}]};
    }
    return {incoming: [{opacity: 0}, {opacity: 1}]};
  }},
  "push": {directions: kSides, moves: true, play: function (direction) {
    var m = Movement(direction);
    return {incoming: [{transform: Shift(m, -1)}, {transform: Shift(m, 0)}],
      outgoing: [{transform: Shift(m, 0)}, {transform: Shift(m, 1)}]};
  }},
  "cover": {directions: kMoves, moves: true, play: function (direction) {
    var m = Movement(direction);
    return {incoming: [{transform: Shift(m, -1)}, {transform: Shift(m, 0)}]};
  }},
  "uncover": {directions: kMoves, moves: true, play: function (direction) {
    var m = Movement(direction);
    return {under: true, outgoing: [{transform: Shift(m, 0)}, {transform: Shift(m, 1)}]};
  }},
  "wipe": {directions: kSides, play: function (direction) {
    // The edge moves in the direction: "left" starts at the right.
    var from = {left: "inset(0 0 0 100%)", right: "inset(0 100% 0 0)",
      up: "inset(100% 0 0 0)", down: "inset(0 0 100% 0)"}[direction];
    return {incoming: [{clipPath: from}, {clipPath: "inset(0 0 0 0)"}]};
  }},
  "split": {directions: ["horizontal-out", "horizontal-in", "vertical-out", "vertical-in"],
    play: function (direction) {
      var closed = direction.indexOf("horizontal") === 0 ?
          "inset(50% 0 50% 0)" : "inset(0 50% 0 50%)";
      if (direction.indexOf("-in") > 0) {
        return {under: true, outgoing: [{clipPath: "inset(0 0 0 0)"}, {clipPath: closed}]};
      }
      return {incoming: [{clipPath: closed}, {clipPath: "inset(0 0 0 0)"}]};
    }},
  "zoom": {directions: kOutIn, play: function (direction) {
    if (direction === "out") {
      return {under: true, outgoing: [{transform: "scale(1)", opacity: 1},
        {transform: "scale(0.05)", opacity: 0}]};
    }
    return {incoming: [{transform: "scale(0.05)", opacity: 0},
      {transform: "scale(1)", opacity: 1}]};
  }},
  "circle": {directions: kOutIn, play: function (direction) {
    // 71 % of the window's mean size reaches its corners.
    return Opening(direction, "circle(0% at 50% 50%)", "circle(71% at 50% 50%)");
  }},
  "diamond": {directions: kOutIn, play: function (direction) {
    return Opening(direction, Polygon([[0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0.5, 0.5]]),
        Polygon([[0.5, -0.5], [1.5, 0.5], [0.5, 1.5], [-0.5, 0.5]]));
  }},
  "plus": {directions: kOutIn, play: function (direction) {
    function Plus(size) {
      var arm = size / 2, c = 0.5;
      return Polygon([[c - arm, c - size], [c + arm, c - size], [c + arm, c - arm],
        [c + size, c - arm], [c + size, c + arm], [c + arm, c + arm], [c + arm, c + size],
        [c - arm, c + size], [c - arm, c + arm], [c - size, c + arm], [c - size, c - arm],
        [c - arm, c - arm]]);
    }
    return Opening(direction, Plus(0), Plus(1));
  }},
  "wedge": {directions: [""], play: function () {
    return {incoming: Steps(12, function (p) {
      return Polygon([[0.5, 0.5]].concat(Arc(-180 * p, 180 * p, 24)));
    })};
  }},
  "wheel": {directions: ["4", "1", "2", "3", "8"], play: function (direction) {
    var spokes = parseInt(direction, 10);
    return {incoming: Steps(12, function (p) {
      var points = [[0.5, 0.5]];
      for (var i = 0; i < spokes; ++i) {
        var start = 360 * i / spokes;
        points = points.concat(Arc(start, start + 360 * p / spokes, 8), [[0.5, 0.5]]);
      }
      return Polygon(points);
    })};
  }},
  "blinds": {directions: kAcross, play: function (direction) {
    var slats = 6;
    function Blinds(p) {
      var r = [];
      for (var i = 0; i < slats; ++i) r.push([0, i / slats, 1, (i + p) / slats]);
      return Rectangles(Across(direction === "vertical", r));
    }
    return {incoming: [{clipPath: Blinds(0)}, {clipPath: Blinds(1)}]};
  }},
  "checker": {directions: kAcross, play: function (direction) {
    // Every other square fills first, row by row offset by one square,
    // then the squares between them.
    var columns = 8, rows = 6, width = 1 / columns;
    function Checker(p) {
      var r = [];
      for (var row = 0; row < rows; ++row) {
        var shift = row % 2;
        for (var j = 0; j <= columns / 2; ++j) {
          var left = (2 * j - shift) * width;
          r.push([left, row / rows, left + 2 * p * width, (row + 1) / rows]);
        }
      }
      return Rectangles(Across(direction === "vertical", r));
    }
    return {incoming: [{clipPath: Checker(0)}, {clipPath: Checker(1)}]};
  }},
  "comb": {directions: kAcross, moves: true, play: function (direction) {
    // The teeth come in from both sides at once, every other one from the
    // other side.
    var teeth = 8, pieces = [];
    for (var i = 0; i < teeth; ++i) {
      var band = Across(direction === "vertical", [[0, i / teeth, 1, (i + 1) / teeth]])[0];
      var clip = "inset(" + Pct(band[1]) + " " + Pct(1 - band[2]) + " " + Pct(1 - band[3]) + " " +
          Pct(band[0]) + ")";
      var m = direction === "vertical" ? [0, i % 2 ? 1 : -1] : [i % 2 ? 1 : -1, 0];
      pieces.push([{clipPath: clip, transform: Shift(m, -1)},
        {clipPath: clip, transform: Shift(m, 0)}]);
    }
    return {pieces: pieces};
  }},
  "strips": {directions: ["left-up", "right-up", "left-down", "right-down"],
    play: function (direction) {
      // A diagonal edge that moves from one corner to the other: the part of
      // the window on the near side of it, as a triangle reaching past the
      // window.
      var m = Movement(direction);
      function Strips(p) {
        var s = 2 * p;
        var corner = [[-1, -1], [s + 1, -1], [-1, s + 1]];
        return Polygon(corner.map(function (q) {
          return [m[0] > 0 ? q[0] : 1 - q[0], m[1] > 0 ? q[1] : 1 - q[1]];
        }));
      }
      return {incoming: [{clipPath: Strips(0)}, {clipPath: Strips(1)}]};
    }},
  "random-bars": {directions: kAcross, play: function (direction) {
    var bars = 48, order = Shuffled(bars);
    return {incoming: Steps(16, function (p) {
      var r = [];
      for (var i = 0; i < bars; ++i) {
        var shown = order[i] < p * bars;
        r.push([0, i / bars, shown ? 1 : 0, shown ? (i + 1) / bars : i / bars]);
      }
      return Rectangles(Across(direction === "vertical", r));
    })};
  }},
  "dissolve": {directions: [""], play: function () {
    var columns = 24, rows = 14, order = Shuffled(columns * rows);
    return {incoming: Steps(12, function (p) {
      var r = [];
      for (var i = 0; i < columns * rows; ++i) {
        var left = (i % columns) / columns, top = Math.floor(i / columns) / rows;
        var shown = order[i] < p * columns * rows;
        r.push([left, top, shown ? left + 1 / columns : left, shown ? top + 1 / rows : top]);
      }
      return Rectangles(r);
    })};
  }}
};

// A shape that opens from the middle ("out"), or closes over the outgoing
// slide towards the middle ("in").
function Opening(direction, small, whole) {
  if (direction === "in") return {under: true, outgoing: [{clipPath: whole}, {clipPath: small}]};
  return {incoming: [{clipPath: small}, {clipPath: whole}]};
}

// How the slide comes in: {name, type, direction, ms, own}, or null for a
// cut; "own" where the deck set it.
function TransitionOf(index) {
  var given = g_slides[index].transition || {type: "", direction: "", ms: 0};
  if (given.type === "") {
    if (!g_hasTrans) return null;
    return {name: "fade", type: "fade", direction: "", ms: kPlainFadeMs, own: false};
  }
  if (given.type === "cut") return null;
  var ms = given.ms > 0 ? given.ms : kTransitionMs;
  var known = Object.prototype.hasOwnProperty.call(kTransitions, given.type);
  if (!known) return {name: given.type, type: "fade", direction: "", ms: ms, own: true};
  var directions = kTransitions[given.type].directions;
  var direction = directions.indexOf(given.direction) >= 0 ? given.direction : directions[0];
  return {name: given.type + (direction ? "-" + direction : ""), type: given.type,
    direction: direction, ms: ms, own: true};
}

// ---------------------------------------------------------------- slides
// A slide on screen or on its way is a layer: {index, element, image,
// videos, state: "loading", "ready" or "failed", onReady}.

function MakeLayer(index) {
  var element = document.createElement("div");
  element.className = "layer";
  var frame = document.createElement("div");
  frame.className = "frame";
  var image = new Image();
  image.alt = SlideTitle(index);
  image.draggable = false;
  image.src = g_slides[index].picture;
  frame.appendChild(image);
  element.appendChild(frame);
  return Await({index: index, element: element, image: image, videos: [], state: "loading"});
}

// The page's own picture of slide 1, taken over by the player.
function FirstLayer() {
  var element = document.getElementById("first");
  return Await({index: 0, element: element, image: element.querySelector("img"), videos: [],
    state: "loading"});
}

function SlideTitle(index) {
  var title = g_slides[index].title;
  if (/\S/.test(title)) return title;
  return g_slideOf.replace("%d", String(index + 1)).replace("%d", String(g_slides.length));
}

function Await(layer) {
  layer.image.decode().then(function () {
    if (g_show.coming !== layer) return;
    layer.state = "ready";
    var image = layer.image;
    if (image.naturalWidth > 0 && image.naturalHeight > 0) {
      image.parentNode.style.setProperty("--ratio",
          String(image.naturalWidth / image.naturalHeight));
    }
    AddVideos(layer);
    if (layer.onReady) layer.onReady();
  }, function () {
    if (g_show.coming !== layer) return;
    layer.state = "failed";
  });
  return layer;
}

// A layer no longer wanted: its picture is not fetched on, its videos let
// go of what they hold.
function Drop(layer) {
  if (!layer) return;
  layer.onReady = null;
  layer.videos.forEach(function (video) {
    video.pause();
    video.removeAttribute("src");
    video.load();
  });
  layer.videos = [];
  // A picture still on its way is replaced by an empty one, which ends its
  // request; without a picture at all, Chromium would keep an image that
  // never stood in the page for as long as the page lives.
  if (layer.state === "loading") layer.image.src = kNoPicture;
  if (layer.element.parentNode) layer.element.parentNode.removeChild(layer.element);
}

// Videos wait, muted and paused, until their slide is on screen; one the
// browser cannot play is never made, and the picture shows in its place.
function AddVideos(layer) {
  var frame = layer.image.parentNode;
  (g_slides[layer.index].media || []).forEach(function (item) {
    var video = document.createElement("video");
    if (item.type && video.canPlayType(item.type) === "") return;
    video.muted = true;
    video.playsInline = true;
    video.setAttribute("playsinline", "");
    video.setAttribute("disablepictureinpicture", "");
    video.preload = "auto";
    video.style.left = Pct(item.left);
    video.style.top = Pct(item.top);
    video.style.width = Pct(item.width);
    video.style.height = Pct(item.height);
    video.addEventListener("playing", function () {
      video.classList.add("playing");
    });
    video.addEventListener("error", function () {
      video.classList.remove("playing");
    });
    video.src = item.file;
    frame.appendChild(video);
    layer.videos.push(video);
  });
}

// From its start, each time its slide shows: muted in the unattended show;
// with sound where a person drives it, unless the browser refuses sound
// without a click first.
function PlayVideos(layer) {
  layer.videos.forEach(function (video) {
    video.currentTime = 0;
    video.muted = g_showInBrowser;
    var started = video.play();
    if (started) {
      started.catch(function () {
        if (video.muted || !video.isConnected) return;
        video.muted = true;
        video.play().catch(function () {});
      });
    }
  });
}

function PauseVideos(layer) {
  layer.videos.forEach(function (video) {
    video.pause();
  });
}

// ---------------------------------------------------------------- changes

function MarkSlide(index) {
  document.body.setAttribute("data-slide", String(index + 1));
  document.getElementById("counter").textContent =
      g_slideOf.replace("%d", String(index + 1)).replace("%d", String(g_slides.length));
}

// The slide whose picture is ready comes on screen, with its transition
// when another slide is there to leave.
function Change(layer) {
  var g = g_show;
  FinishTransition();
  var outgoing = g.shown;
  var transition = outgoing ? TransitionOf(layer.index) : null;
  g.coming = null;
  layer.onReady = null;
  g.shown = layer;
  if (outgoing) PauseVideos(outgoing);
  var play = transition ? kTransitions[transition.type].play(transition.direction) : null;
  if (play && play.under) {
    g.stage.insertBefore(layer.element, outgoing.element);
  } else if (layer.element.parentNode !== g.stage || layer.element !== g.stage.lastChild) {
    g.stage.appendChild(layer.element);
  }
  MarkSlide(layer.index);
  if (play) {
    Animate(transition, play, layer, outgoing);
  } else {
    Drop(outgoing);
    PlayVideos(layer);
  }
  Fetch(Following(layer.index));
}

function Animate(transition, play, incoming, outgoing) {
  var g = g_show;
  var moving = kTransitions[transition.type].moves;
  var timing = {duration: transition.ms, easing: moving ? "ease-in-out" : "linear", fill: "both"};
  var running = {incoming: incoming, outgoing: outgoing, animations: [], pieces: [], timer: null};
  if (play.incoming) running.animations.push(incoming.element.animate(play.incoming, timing));
  if (play.outgoing) running.animations.push(outgoing.element.animate(play.outgoing, timing));
  if (play.pieces) {
    // The copies show the picture only; the slide itself stays hidden until
    // they have come together.
    running.animations.push(incoming.element.animate([{opacity: 0}, {opacity: 0}], timing));
    play.pieces.forEach(function (keyframes) {
      var piece = incoming.element.cloneNode(true);
      piece.removeAttribute("id");
      Array.prototype.slice.call(piece.querySelectorAll("video")).forEach(function (video) {
        video.parentNode.removeChild(video);
      });
      g.stage.appendChild(piece);
      running.pieces.push(piece);
      running.animations.push(piece.animate(keyframes, timing));
    });
  }
  g.transition = running;
  document.body.setAttribute("data-transition", transition.name);
  // It ends when its animations have played, or at the latest when its
  // time is up on the page's clock, which the plan follows: frames that
  // come late (a busy machine) never hold the show.
  function End() {
    if (g.transition === running) FinishTransition();
  }
  running.timer = setTimeout(End, transition.ms);
  Promise.all(running.animations.map(function (animation) {
    return animation.finished;
  })).then(End, function () {});
}

// Ends a running transition at once: at its natural end, or when the next
// change comes before it (a person's quick clicks).
function FinishTransition() {
  var g = g_show;
  var running = g.transition;
  if (!running) return;
  g.transition = null;
  clearTimeout(running.timer);
  running.animations.forEach(function (animation) {
    animation.cancel();
  });
  running.pieces.forEach(function (piece) {
    piece.parentNode.removeChild(piece);
  });
  Drop(running.outgoing);
  document.body.removeAttribute("data-transition");
  if (g.shown === running.incoming && !g.ended) PlayVideos(running.incoming);
}

// Starts fetching a slide's picture while the one before it shows.
function Fetch(index) {
  var g = g_show;
  if (g.coming && g.coming.index === index && g.coming.state !== "failed") return;
  Drop(g.coming);
  g.coming = MakeLayer(index);
}

// The show moves to a slide. Its picture shows as soon as it is ready
// within the slide's time; one that failed before its time came is skipped
// at once, and the next slide's picture is fetched in its stead.
function Want(index) {
  var g = g_show;
  var at = g.stepping ? g.due : performance.now();
  Unend();
  g.position = index;
  var layer = g.coming;
  var fetched = layer && layer.index === index;
  if (fetched && layer.state === "ready") {
    Change(layer);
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
      if (g.position === index && !g.ended) Change(layer);
    };
  }
  var transition = g.shown ? TransitionOf(index) : null;
  Plan(at + (transition && transition.own ? transition.ms : 0) + SlideMs(index));
  if (index === g_slides.length - 1) LookForNewerVersion();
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
  } else if (g.position > 0) {
    Want(g.position - 1);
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

// ---------------------------------------------------------------- versions
// slidepub-publish serves each show from a folder of its own per version,
// beside the others of its name, and the name's entry page (../index.html
// from here) sends a terminal to the current one with its refresh. The
// unattended show asks the entry once a round, while its last slide shows,
// and at the end of the round goes to the version the entry names when that
// is another: a terminal changes shows between two rounds, never within
// one, and finds the new version whole (the entry names it only once it
// is). A page that is no such version (a plain folder, a server without an
// entry page) gets no answer that names one, and plays on.

var kEntryPage = "../index.html";
// A move that does not happen (the new page never comes) holds the show on
// its last slide no longer than this.
var kMoveMs = 15000;

// The URL of the page the entry's refresh names, when it is another version
// of this very page: the same file name, in another folder beside this one.
function OtherVersion(entryText, entryUrl) {
  var refresh = new DOMParser().parseFromString(entryText, "text/html")
      .querySelector("meta[http-equiv='refresh' i]");
  if (!refresh) return null;
  var named = /;\s*url\s*=\s*['"]?([^'"]+)/i.exec(refresh.getAttribute("content") || "");
  if (!named) return null;
  var target = new URL(named[1], entryUrl);
  var here = new URL(location.href);
  var parts = target.pathname.split("/"), ours = here.pathname.split("/");
  if (target.origin !== here.origin || target.pathname === here.pathname ||
      parts.length !== ours.length || parts[parts.length - 1] !== ours[ours.length - 1] ||
      parts.slice(0, -2).join("/") !== ours.slice(0, -2).join("/")) {
    return null;
  }
  return target.href;
}

function LookForNewerVersion() {
  var g = g_show;
  if (!g_showInBrowser || !/^https?:$/.test(location.protocol) || typeof fetch !== "function") {
    return;
  }
  var entryUrl = new URL(kEntryPage, location.href).href;
  fetch(entryUrl, {cache: "no-store"}).then(function (response) {
    return response.ok ? response.text() : "";
  }).then(function (text) {
    var other = OtherVersion(text, entryUrl);
    if (!other) {
      g.newer = null;
      return null;
    }
    // Only a page that is there: a move to one that is not would leave the
    // terminal on the browser's error page.
    return fetch(other, {method: "HEAD", cache: "no-store"}).then(function (response) {
      g.newer = response.ok ? other : null;
    });
  }).catch(function () {});
}

// At the end of a round: true when the show leaves for a newer version.
function MoveToNewerVersion() {
  var g = g_show;
  if (!g.newer) return false;
  var newer = g.newer;
  g.newer = null;
  location.replace(newer);
  Plan(performance.now() + kMoveMs);
  return true;
}

// Runs when the show moves on from its last slide.
function AfterLastSlide() {
 if(	!IsFramesMode() ) EndShow()
}

// ---------------------------------------------------------------- input

var g_nextKeys = ["ArrowRight", "ArrowDown", "PageDown", " ", "Enter", "n", "N"];
var g_previousKeys = ["ArrowLeft", "ArrowUp", "PageUp", "Backspace", "p", "P"];

function OnKey(event) {
  if (g_showInBrowser || event.altKey || event.ctrlKey || event.metaKey) return;
  var key = event.key;
  // Space and Enter on a focused button press that button, and only that.
  if ((key === " " || key === "Enter") && event.target instanceof HTMLButtonElement) return;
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

function Refuse(event) {
  event.preventDefault();
}

// A launcher opens the show in a window of its own, to which browsers give
// an address bar. The unattended show asks to fill the screen instead; a
// terminal's browser grants that without a click only where its policy
// allows it for the show's address, and anywhere else the request is
// refused and nothing changes. A window that fills the screen already (a
// kiosk's) is not asked for more: granted, the request would only lay the
// browser's "press Esc to exit full screen" bar over the show's start.
function AskForFullScreen() {
  var root = document.documentElement;
  if (document.fullscreenElement || typeof root.requestFullscreen !== "function") return;
  if (window.innerWidth >= screen.width && window.innerHeight >= screen.height) return;
  var asked = root.requestFullscreen();
  if (asked) asked.catch(function () {});
}

function StartShow() {
  var root = document.documentElement;
  // A copy of this script that arrived after another had started the show.
  if (root.classList.contains("playing")) return;
  root.classList.add("playing");
  var body = document.body;
  g_show = {stage: document.getElementById("stage"), shown: null, coming: null, position: 0,
    due: 0, timer: null, stepping: false, ended: false, transition: null, newer: null};
  document.addEventListener("dragstart", Refuse);
  document.addEventListener("selectstart", Refuse);
  if (g_slides.length === 0) {
    EndShow();
    return;
  }
  if (g_showInBrowser) {
    body.classList.add("unattended");
    document.addEventListener("contextmenu", Refuse);
    AskForFullScreen();
  } else {
    document.getElementById("controls").hidden = false;
    document.getElementById("previous").addEventListener("click", GoToPrevious);
    document.getElementById("next").addEventListener("click", GoToNext);
  }
  document.addEventListener("keydown", OnKey);
  document.addEventListener("click", OnClick);
  // "<name>.htm#3" starts at slide 3: the plain pages link there. The page
  // keeps its own picture of slide 1 hidden then (its loader saw the "#3").
  var wanted = parseInt(location.hash.substring(1), 10);
  var start = wanted >= 1 && wanted <= g_slides.length ? wanted - 1 : 0;
  var first = document.getElementById("first");
  if (first && start === 0 && !first.classList.contains("failed") &&
      !root.classList.contains("opens-later")) {
    g_show.coming = FirstLayer();
  } else {
    if (first) first.parentNode.removeChild(first);
    body.removeAttribute("data-slide");
  }
  Want(start);
}

StartShow();
