/* The kinds of transitions the player draws, as keyframes of the incoming
   and outgoing slides, and the transition a slide comes in with. The next
   kinds go into kTransitions; a kind it lacks plays as a fade. */
/* global g_hasTrans, kPlainFadeMs, kTransitionMs */
/* exported kTransitions, TransitionOf, Pct */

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
