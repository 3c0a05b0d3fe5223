/* The kinds of transitions the player draws, as keyframes of the incoming
   and outgoing slides, and the transition a slide comes in with. The next
   kinds go into kTransitions; a kind it lacks plays as a fade. */
/* global g_hasTrans, kPlainFadeMs, kTransitionMs */
/* exported kTransitions, TransitionOf, Pct, Polygon, Rectangles, Arc */

// ---------------------------------------------------------------- shapes
// Positions are fractions of the window, so a window that changes size
// mid-way keeps them right.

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
// The builds' effects draw with it (builds.js).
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
// from the angle (degrees, clockwise from twelve o'clock) from to to; for
// the builds' wheel (builds.js).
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

// A move by the box's own size times amount in the movement's direction.
function Shift(movement, amount) {
  return "translate(" + Pct(movement[0] * amount) + ", " + Pct(movement[1] * amount) + ")";
}

var kMoves = ["left", "right", "up", "down", "left-up", "right-up", "left-down", "right-down"];
var kSides = ["left", "right", "up", "down"];
var kAcross = ["horizontal", "vertical"];
var kOutIn = ["out", "in"];

// ---------------------------------------------------------------- pieces
// The kinds that show part of a slide at a time do it with pieces: copies
// of the slide, each inside boxes that clip it and that only move, turn,
// grow or fade. A browser plays those on its compositor from pictures it
// has drawn once, while a shape that changes its outline is drawn anew for
// every frame, which a terminal without a GPU cannot keep up with.
//
// A piece is {of: "incoming" or "outgoing", boxes: [...]}, its boxes from
// the outermost in, each {box: [left, top, right, bottom] (the window when
// left out), clip: true for the box's edges, or a clip-path that stays as
// it is; keyframes; origin: [x, y] of its transforms (the window's
// middle)}, all in fractions of the window as it lies without transforms.
// The copy lies in the innermost box where the slide lies in the window; a
// box whose transform undoes its outer box's keeps the copy in place while
// the edges of the outer one move over it. The innermost box clips the
// copy to what it ever shows, so that only that much of it is drawn.

// A part of the window that opens from one edge, the edge moving in the
// direction of movement, or ("closing") that closes towards it.
function Sliding(of, box, movement, closing) {
  var from = closing ? 0 : -1, to = closing ? 1 : 0;
  return {of: of, boxes: [{box: box, clip: true},
    {box: box, clip: true, keyframes: [{transform: Shift(movement, from)},
      {transform: Shift(movement, to)}]},
    {box: box, clip: true, keyframes: [{transform: Shift(movement, -from)},
      {transform: Shift(movement, -to)}]}]};
}

// A part of the window that shows all at once at the fraction `at` of the
// transition.
function Appearing(box, at) {
  return {of: "incoming", boxes: [{box: box, clip: true, keyframes: [{opacity: 0},
    {opacity: 0, offset: at}, {opacity: 1, offset: at}, {opacity: 1}]}]};
}

// A shape that opens from the middle ("out"), or closes over the outgoing
// slide towards the middle ("in"): the shape whole, scaled, and the copy
// in it scaled back. A scale's inverse is no straight line, so it is drawn
// in steps that grow by a fifth at a time, never more than a hundredth off.
function Opening(direction, whole) {
  var closing = direction === "in";
  var outer = [{transform: "scale(0)"}, {transform: "scale(1)"}];
  var inner = [];
  for (var size = 0.01; size < 1; size *= 1.2) {
    inner.push({transform: "scale(" + 1 / size + ")", offset: size});
  }
  inner.unshift({transform: "scale(100)", offset: 0});
  inner.push({transform: "scale(1)", offset: 1});
  if (closing) {
    outer.reverse();
    inner = inner.reverse().map(function (frame) {
      return {transform: frame.transform, offset: 1 - frame.offset};
    });
  }
  return {under: closing, pieces: [{of: closing ? "outgoing" : "incoming",
    boxes: [{clip: whole, keyframes: outer}, {clip: true, keyframes: inner}]}]};
}

// A direction at the angle (degrees, clockwise from twelve o'clock) in
// fractions of the window, as the window's oval of that angle reaches it.
function Towards(angle, length) {
  var radians = angle * Math.PI / 180;
  return [0.5 + length * Math.sin(radians), 0.5 - length * Math.cos(radians)];
}

// The half of the window clockwise from the angle's ray, as a polygon that
// reaches past the window however it turns.
function HalfWindow(angle) {
  var ahead = Towards(angle, 2), back = Towards(angle + 180, 2);
  var side = Towards(angle + 90, 2);
  var dx = side[0] - 0.5, dy = side[1] - 0.5;
  return Polygon([ahead, [ahead[0] + dx, ahead[1] + dy], [back[0] + dx, back[1] + dy], back]);
}

// A turn by the angle in fractions of the window: the window's ovals turn
// as circles would on a square.
function Turn(angle) {
  var aspect = window.innerHeight / Math.max(window.innerWidth, 1);
  return "scale(1, " + aspect + ") rotate(" + angle + "deg) scale(1, " + 1 / aspect + ")";
}

// The sector of the window from the angle `from` that sweeps `sweep`
// degrees (up to half a turn, negative anticlockwise) between the
// fractions start and end of the transition: the half of the window on
// the sweep's side, and in it the other half turning into it; the copy in
// that turns back.
function Sector(from, sweep, start, end) {
  var turning = [], back = [];
  [[0, 0], [start, 0], [end, 1], [1, 1]].forEach(function (point) {
    turning.push({transform: Turn(point[1] * sweep), offset: point[0]});
    back.push({transform: Turn(-point[1] * sweep), offset: point[0]});
  });
  var near = sweep > 0 ? from : from - 180;
  // What the sector shows in the end, for the copy's box.
  var left = 0.5, top = 0.5, right = 0.5, bottom = 0.5;
  for (var i = 0; i <= 36; ++i) {
    var p = Towards(from + sweep * i / 36, 1);
    left = Math.min(left, p[0]);
    top = Math.min(top, p[1]);
    right = Math.max(right, p[0]);
    bottom = Math.max(bottom, p[1]);
  }
  var box = [Math.max(left, 0), Math.max(top, 0), Math.min(right, 1), Math.min(bottom, 1)];
  return {of: "incoming", boxes: [{clip: HalfWindow(near)},
    {clip: HalfWindow(near + 180), keyframes: turning}, {box: box, clip: true, keyframes: back}]};
}

// Each type: its directions (the first its default) and how it plays. A
// play gets the direction and returns the keyframes of the incoming slide
// ("incoming") and of the outgoing one ("outgoing"), or the slide's pieces
// ("pieces", above); "under": the incoming slide comes in beneath the
// outgoing one. A slide whose pieces play is hidden meanwhile.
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
    return {pieces: [Sliding("incoming", [0, 0, 1, 1], Movement(direction))]};
  }},
  "split": {directions: ["horizontal-out", "horizontal-in", "vertical-out", "vertical-in"],
    play: function (direction) {
      var halves = Across(direction.indexOf("vertical") === 0, [[0, 0, 1, 0.5], [0, 0.5, 1, 1]]);
      var closing = direction.indexOf("-in") > 0;
      var away = direction.indexOf("vertical") === 0 ? [[-1, 0], [1, 0]] : [[0, -1], [0, 1]];
      // Opening, each half's edge moves away from the middle; closing,
      // towards it.
      return {under: closing, pieces: halves.map(function (half, i) {
        var m = closing ? away[1 - i] : away[i];
        return Sliding(closing ? "outgoing" : "incoming", half, m, closing);
      })};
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
    return Opening(direction, "circle(71% at 50% 50%)");
  }},
  "diamond": {directions: kOutIn, play: function (direction) {
    return Opening(direction, Polygon([[0.5, -0.5], [1.5, 0.5], [0.5, 1.5], [-0.5, 0.5]]));
  }},
  "plus": {directions: kOutIn, play: function (direction) {
    var arm = 0.5, c = 0.5;
    return Opening(direction, Polygon([[c - arm, c - 1], [c + arm, c - 1], [c + arm, c - arm],
      [c + 1, c - arm], [c + 1, c + arm], [c + arm, c + arm], [c + arm, c + 1],
      [c - arm, c + 1], [c - arm, c + arm], [c - 1, c + arm], [c - 1, c - arm],
      [c - arm, c - arm]]));
  }},
  "wedge": {directions: [""], play: function () {
    // From twelve o'clock round both sides at once.
    return {pieces: [Sector(0, 180, 0, 1), Sector(0, -180, 0, 1)]};
  }},
  "wheel": {directions: ["4", "1", "2", "3", "8"], play: function (direction) {
    var spokes = parseInt(direction, 10);
    // One spoke sweeps the whole turn, half of it after the other.
    if (spokes === 1) return {pieces: [Sector(0, 180, 0, 0.5), Sector(180, 180, 0.5, 1)]};
    var pieces = [];
    for (var i = 0; i < spokes; ++i) pieces.push(Sector(360 * i / spokes, 360 / spokes, 0, 1));
    return {pieces: pieces};
  }},
  "blinds": {directions: kAcross, play: function (direction) {
    var slats = 6, vertical = direction === "vertical", pieces = [];
    for (var i = 0; i < slats; ++i) {
      var slat = Across(vertical, [[0, i / slats, 1, (i + 1) / slats]])[0];
      pieces.push(Sliding("incoming", slat, vertical ? [1, 0] : [0, 1]));
    }
    return {pieces: pieces};
  }},
  "checker": {directions: kAcross, play: function (direction) {
    // Every other square fills first, row by row offset by one square,
    // then the squares between them: each row is bars two squares wide
    // that open from their left edge.
    var columns = 8, rows = 6, width = 1 / columns, vertical = direction === "vertical";
    var pieces = [];
    for (var row = 0; row < rows; ++row) {
      for (var j = 0; j <= columns / 2; ++j) {
        var left = (2 * j - row % 2) * width;
        if (left >= 1) continue;
        var bar = Across(vertical, [[left, row / rows, left + 2 * width, (row + 1) / rows]])[0];
        pieces.push(Sliding("incoming", bar, vertical ? [0, 1] : [1, 0]));
      }
    }
    return {pieces: pieces};
  }},
  "comb": {directions: kAcross, moves: true, play: function (direction) {
    // The teeth come in from both sides at once, every other one from the
    // other side.
    var teeth = 8, vertical = direction === "vertical", pieces = [];
    for (var i = 0; i < teeth; ++i) {
      var band = Across(vertical, [[0, i / teeth, 1, (i + 1) / teeth]])[0];
      var m = vertical ? [0, i % 2 ? 1 : -1] : [i % 2 ? 1 : -1, 0];
      pieces.push({of: "incoming", boxes: [{box: band, clip: true,
        keyframes: [{transform: Shift(m, -1)}, {transform: Shift(m, 0)}]}]});
    }
    return {pieces: pieces};
  }},
  "strips": {directions: ["left-up", "right-up", "left-down", "right-down"],
    play: function (direction) {
      // A diagonal edge that moves from one corner to the other: a
      // triangle far larger than the window, its long side the edge, moved
      // by the window's size along the diagonal.
      var m = Movement(direction);
      var corner = Polygon([[-3, -3], [3, -3], [-3, 3]].map(function (q) {
        return [m[0] > 0 ? q[0] : 1 - q[0], m[1] > 0 ? q[1] : 1 - q[1]];
      }));
      return {pieces: [{of: "incoming", boxes: [
        {clip: corner, keyframes: [{transform: Shift(m, 0)}, {transform: Shift(m, 1)}]},
        {clip: true, keyframes: [{transform: Shift(m, 0)}, {transform: Shift(m, -1)}]}]}]};
    }},
  "random-bars": {directions: kAcross, play: function (direction) {
    var bars = 48, order = Shuffled(bars), pieces = [];
    for (var i = 0; i < bars; ++i) {
      var bar = Across(direction === "vertical", [[0, i / bars, 1, (i + 1) / bars]])[0];
      pieces.push(Appearing(bar, (order[i] + 0.5) / bars));
    }
    return {pieces: pieces};
  }},
  "dissolve": {directions: [""], play: function () {
    var columns = 24, rows = 14, order = Shuffled(columns * rows), pieces = [];
    for (var i = 0; i < columns * rows; ++i) {
      var left = (i % columns) / columns, top = Math.floor(i / columns) / rows;
      pieces.push(Appearing([left, top, left + 1 / columns, top + 1 / rows],
          (order[i] + 0.5) / (columns * rows)));
    }
    return {pieces: pieces};
  }}
};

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
