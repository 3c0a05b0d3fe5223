// The transitions' geometry as the browser draws it: for every kind and
// direction the player knows, a change from one slide to another is
// played with the real parts and the show's own styles, held at moments of
// its run, and the window is probed point by point for the slide on top
// that shows there. The new slide must show nowhere at the start,
// everywhere at the end, never less as the transition runs, partly half
// way (but for the fades, which cover the window evenly), and first on the
// side it comes from. Which transition a slide comes in with is a table of
// the deck's data.
/* global g_show: writable, kTransitions, TransitionOf, MakeLayer,
   Change, FinishTransition, Drop, PlayerTest */

var kPicture = "data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=";
var kColumns = 16;
var kRows = 12;
// The points probed lie a little off the round fractions of the window:
// the shapes' edges run through those, also edges of no width at all
// (rectangles not yet opened), and the browser counts a point on an edge
// as inside.
var kOffX = 0.0123;
var kOffY = 0.0371;
// The points probed: a grid over the window, and its middle, where the
// zooms and the shapes that open or close start and end.
var kPoints = [[0.5 + kOffX / kColumns, 0.5 + kOffY / kRows]];
for (var column = 0; column < kColumns; ++column) {
  for (var row = 0; row < kRows; ++row) {
    kPoints.push([(column + 0.5 + kOffX) / kColumns, (row + 0.5 + kOffY) / kRows]);
  }
}
var kMoments = [0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1];

function Slide(transition) {
  return {picture: kPicture, width: 0, height: 0, ms: 5000, title: "", transition: transition,
    media: []};
}

// The part of the window (from 0 to 1) where the slide on top, the first
// one hit there that shows something, is the incoming one or a piece of
// it, and the middle of that part as fractions of the window. The boxes
// of a piece show nothing themselves, and neither does anything inside a
// fully transparent element.
function NewShare(running) {
  var stage = document.getElementById("stage");
  function Shows(element) {
    if (element === stage || !stage.contains(element) || element.classList.contains("piece")) {
      return false;
    }
    for (var e = element; e !== stage; e = e.parentElement) {
      if (Number(getComputedStyle(e).opacity) === 0) return false;
    }
    return true;
  }
  var shown = 0, x = 0, y = 0;
  kPoints.forEach(function (point) {
    var hit = document.elementsFromPoint(point[0] * innerWidth, point[1] * innerHeight)
        .filter(Shows)[0];
    var piece = hit && hit.closest(".piece[data-of]");
    var top = hit && hit.closest(".layer");
    if (piece ? piece.getAttribute("data-of") === "incoming" : top === running.incoming.element) {
      shown += 1;
      x += point[0];
      y += point[1];
    }
  });
  return {share: shown / kPoints.length, x: shown ? x / shown : 0.5,
    y: shown ? y / shown : 0.5};
}

function Points(share) {
  return Math.round(share * kPoints.length) + " of " + kPoints.length + " points";
}

// A slide with the transition comes in over another; the transition is
// held at each moment and the window probed.
function Probe(type, direction) {
  g_slides = [Slide({type: "", direction: "", ms: 0}),
    Slide({type: type, direction: direction, ms: 1000})];
  var stage = document.getElementById("stage");
  g_show = {stage: stage, shown: null, coming: null, position: 1, due: 0, timer: null,
    stepping: false, ended: false, transition: null};
  var outgoing = MakeLayer(0);
  stage.appendChild(outgoing.element);
  g_show.shown = outgoing;
  Change(MakeLayer(1));
  var running = g_show.transition;
  var probe = {name: document.body.getAttribute("data-transition"), moments: []};
  try {
    if (!running) return probe;
    kMoments.forEach(function (moment) {
      running.animations.forEach(function (animation) {
        animation.pause();
        animation.currentTime = moment * 1000;
      });
      probe.moments.push(NewShare(running));
    });
  } finally {
    FinishTransition();
    Drop(g_show.coming);
    Drop(g_show.shown);
    stage.textContent = "";
    document.body.removeAttribute("data-slide");
  }
  return probe;
}

function Sign(value) {
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

Object.keys(kTransitions).forEach(function (type) {
  kTransitions[type].directions.forEach(function (direction) {
    var name = type + (direction ? "-" + direction : "");
    PlayerTest.Case(name, function (expect) {
      var probe = Probe(type, direction);
      expect.Equal(probe.name, name, "<body data-transition>");
      if (!probe.moments.length) {
        expect.True(false, "no transition ran");
        return;
      }
      var shares = probe.moments.map(function (moment) {
        return moment.share;
      });
      expect.Equal(Points(shares[0]), Points(0), "where the new slide shows at the start");
      expect.Equal(Points(shares[shares.length - 1]), Points(1),
          "where the new slide shows at the end");
      for (var i = 1; i < shares.length; ++i) {
        expect.True(shares[i] >= shares[i - 1], "the new slide shows less at " + kMoments[i] +
            " (" + Points(shares[i]) + ") than at " + kMoments[i - 1] + " (" +
            Points(shares[i - 1]) + ")");
      }
      var half = shares[kMoments.indexOf(0.5)];
      if (type !== "fade") {
        expect.True(half > 0 && half < 1, "half way the new slide shows in part, not " +
            Points(half));
      }
      // A slide that moves or is uncovered towards a side shows first on
      // the side it comes from: "left" comes in from the right.
      var movement = [0, 0];
      direction.split("-").forEach(function (word) {
        if (word === "left") movement[0] = -1;
        if (word === "right") movement[0] = 1;
        if (word === "up") movement[1] = -1;
        if (word === "down") movement[1] = 1;
      });
      var early = probe.moments.filter(function (moment) {
        return moment.share > 0 && moment.share < 1;
      })[0];
      if (early && (movement[0] || movement[1])) {
        var side = [movement[0] ? Sign(early.x - 0.5) : 0, movement[1] ? Sign(early.y - 0.5) : 0];
        expect.Equal(side, [-movement[0], -movement[1]],
            "the side where the new slide shows first, [x, y] from the middle");
      }
    });
  });
});

// What the deck's data makes of a slide's transition: [what, g_hasTrans,
// the slide's data, the transition played or null for a cut].
[
  ["no transition: a cut as written", false, {type: "", direction: "", ms: 0}, null],
  ["no transition: the installed show's cross-fade", true, {type: "", direction: "", ms: 0},
    {name: "fade", type: "fade", direction: "", ms: 1000, own: false}],
  ["data without a transition", true, undefined,
    {name: "fade", type: "fade", direction: "", ms: 1000, own: false}],
  ["the deck's cut, even installed", true, {type: "cut", direction: "", ms: 0}, null],
  ["a known kind and direction", false, {type: "push", direction: "up", ms: 500},
    {name: "push-up", type: "push", direction: "up", ms: 500, own: true}],
  ["a direction the kind lacks, and no duration", true,
    {type: "wipe", direction: "diagonal", ms: 0},
    {name: "wipe-left", type: "wipe", direction: "left", ms: 750, own: true}],
  ["a kind whose first direction is none", false, {type: "wedge", direction: "", ms: 400},
    {name: "wedge", type: "wedge", direction: "", ms: 400, own: true}],
  ["a fade through black", false, {type: "fade", direction: "black", ms: 700},
    {name: "fade-black", type: "fade", direction: "black", ms: 700, own: true}],
  ["a kind the player does not draw", false, {type: "newsflash", direction: "", ms: 500},
    {name: "newsflash", type: "fade", direction: "", ms: 500, own: true}],
  ["a kind named like an object's property", false,
    {type: "constructor", direction: "", ms: 0},
    {name: "constructor", type: "fade", direction: "", ms: 750, own: true}]
].forEach(function (row) {
  PlayerTest.Case("transition of the data: " + row[0], function (expect) {
    g_hasTrans = row[1];
    g_slides = [Slide(row[2])];
    try {
      expect.Equal(TransitionOf(0), row[3], "TransitionOf");
    } finally {
      g_hasTrans = false;
    }
  });
});
