/* A slide coming on screen: the outgoing one let go, and the transition
   between them played with Web Animations and ended on the page's clock. */
/* global g_show, kTransitions, TransitionOf, Pct, Drop, Fetch, Following, PlayVideos,
   PauseVideos */
/* exported Change, FinishTransition, OpeningTransition */

// ---------------------------------------------------------------- changes

function MarkSlide(index) {
  document.body.setAttribute("data-slide", String(index + 1));
  document.getElementById("counter").textContent =
      g_slideOf.replace("%d", String(index + 1)).replace("%d", String(g_slides.length));
}

// The transition by which the show's first picture comes on screen: the
// slide's own, from the black screen, as PowerPoint plays it when a show
// starts; none where the deck sets none.
function OpeningTransition(index) {
  var transition = TransitionOf(index);
  return transition && transition.own ? transition : null;
}

// The black screen that the show's first slide comes in over.
function BlackLayer() {
  var element = document.createElement("div");
  element.className = "layer";
  g_show.stage.appendChild(element);
  return {index: -1, element: element, image: null, videos: [], state: "ready"};
}

// The slide whose picture is ready comes on screen, with its transition
// when another slide is there to leave, or when it opens the show.
function Change(layer) {
  var g = g_show;
  FinishTransition();
  var outgoing = g.shown;
  var transition = outgoing ? TransitionOf(layer.index) : OpeningTransition(layer.index);
  if (!outgoing && transition) outgoing = BlackLayer();
  // The page's own picture of the first slide waits, hidden, for this.
  layer.element.removeAttribute("data-comes-in");
  g.coming = null;
  layer.onReady = null;
  layer.onFailed = null;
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
    // The pieces show the picture only; the slide itself stays hidden until
    // they have come together, or have gone.
    var sides = {incoming: incoming, outgoing: outgoing};
    ["incoming", "outgoing"].forEach(function (of) {
      if (!play.pieces.some(function (piece) { return piece.of === of; })) return;
      running.animations.push(sides[of].element.animate([{opacity: 0}, {opacity: 0}], timing));
    });
    play.pieces.forEach(function (piece) {
      var made = MakePiece(piece, sides[piece.of], timing);
      g.stage.appendChild(made.element);
      running.pieces.push(made.element);
      running.animations = running.animations.concat(made.animations);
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

// Lays the element over the box [left, top, right, bottom] of the window,
// inside an element that lies over the box `within`.
function Place(element, box, within) {
  var width = within[2] - within[0], height = within[3] - within[1];
  var style = element.style;
  style.position = "absolute";
  style.inset = "auto";
  style.left = Pct((box[0] - within[0]) / width);
  style.top = Pct((box[1] - within[1]) / height);
  style.width = Pct((box[2] - box[0]) / width);
  style.height = Pct((box[3] - box[1]) / height);
}

// A piece of a transition (see transition_shapes.js): its boxes one in the
// other, animated, and in the innermost a copy of the layer's slide as it
// lies in the window. The copy needs no fetch: it shows the same decoded
// picture. {element: the outermost box, animations}.
function MakePiece(piece, layer, timing) {
  var whole = [0, 0, 1, 1], within = whole, outermost = null, parent = null;
  var animations = [];
  piece.boxes.forEach(function (level) {
    var box = level.box || whole;
    var origin = level.origin || [0.5, 0.5];
    var element = document.createElement("div");
    element.className = "piece";
    Place(element, box, within);
    if (level.clip === true) {
      element.style.overflow = "hidden";
    } else if (level.clip) {
      element.style.clipPath = level.clip;
    }
    element.style.transformOrigin = Pct((origin[0] - box[0]) / (box[2] - box[0])) + " " +
        Pct((origin[1] - box[1]) / (box[3] - box[1]));
    if (level.keyframes) animations.push(element.animate(level.keyframes, timing));
    if (parent) {
      parent.appendChild(element);
    } else {
      outermost = element;
    }
    parent = element;
    within = box;
  });
  var copy = layer.element.cloneNode(true);
  copy.removeAttribute("id");
  Array.prototype.slice.call(copy.querySelectorAll("video")).forEach(function (video) {
    video.parentNode.removeChild(video);
  });
  Place(copy, whole, within);
  parent.appendChild(copy);
  outermost.setAttribute("data-of", piece.of);
  return {element: outermost, animations: animations};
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
