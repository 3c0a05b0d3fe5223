/* The builds of a slide: pictures of its animated shapes over its own
   picture (its layers), fetched and decoded with it, and the steps that
   bring them on, take them away or act on them, played as Web Animations
   on the slide's clock. */
/* global g_show, g_autoTrans, kNoPicture, kLongestTimerMs, Pct, Polygon, Rectangles, Arc,
   TransitionOf, OpeningTransition, Change, FinishTransition, Plan, SlideMs */
/* exported BuildPictures, DropBuildPictures, SlideStart, Present, TakeBuildStep, UndoBuildStep,
   StepsOf, EffectOf */

// A slide's data may carry layers: [{picture, width, height, left, top,
// right, bottom, start}], each a picture transparent around its shape whose
// box (edges as fractions of the slide from its left and top) lies over the
// slide's picture, on screen at the start unless start is false; and
// builds: [{layer, step, at, ms, effect, kind, direction, amount}] in the
// order they play. Step 0 plays once the slide is on screen, after its
// transition; step n waits for a person's n-th click, or in the unattended
// show comes g_stepMs after step n - 1 has ended. "at" is an effect's start
// within its step.
//
// <body data-build> names the last step begun on the slide on screen (0
// also before step 0 has begun; a click step without effects is passed
// over, so the steps count the clicks that show something), and is left
// out on a slide without layers. A layer whose picture fails leaves its slide without steps: the
// slide shows as its plain page does, with every layer that arrived in the
// state the builds leave it in.

var kDefaultStepMs = 2000;

function StepMs() {
  return typeof g_stepMs === "number" && g_stepMs >= 0 ? g_stepMs : kDefaultStepMs;
}

function Ms(value) {
  var ms = Number(value);
  return ms > 0 && isFinite(ms) ? ms : 0;
}

// ---------------------------------------------------------------- steps

// The slide's steps, [{builds, ms}] with ms the end of its last effect;
// step 0 first, even without effects, then one per click that has any, so
// every click shows something. null for a slide without layers.
function StepsOf(index) {
  var slide = g_slides[index];
  var layers = slide.layers || [];
  if (!layers.length) return null;
  var byStep = {0: []};
  (slide.builds || []).forEach(function (build) {
    if (!(build.layer >= 0 && build.layer < layers.length)) return;
    var step = Math.floor(Ms(build.step));
    (byStep[step] = byStep[step] || []).push(build);
  });
  return Object.keys(byStep).map(Number).sort(function (a, b) {
    return a - b;
  }).map(function (step) {
    var builds = byStep[step];
    return {builds: builds, ms: builds.reduce(function (end, build) {
      return Math.max(end, Ms(build.at) + Ms(build.ms));
    }, 0)};
  });
}

// When the unattended slide's builds end if step first begins at ms: each
// later step comes g_stepMs after the one before it has ended.
function StepsEnd(steps, first, ms) {
  var end = ms;
  for (var k = first; k < steps.length; ++k) end += (k > first ? StepMs() : 0) + steps[k].ms;
  return end;
}

// When the unattended slide's own time begins, for a slide wanted at ms on
// the page's clock: once the deck's own transition has played (the plain
// cross-fade runs within the slide's time), and on a slide with layers once
// its last step has ended; a slide returned to at its end has no steps
// left. Remembers when step 0 is due, for the slide's start.
function SlideStart(index, at, transition, atEnd) {
  var on = at + (transition ? transition.ms : 0);
  g_show.buildPlan = {index: index, on: on, atEnd: !!atEnd};
  var steps = StepsOf(index);
  if (!steps) return at + (transition && transition.own ? transition.ms : 0);
  return atEnd ? on : StepsEnd(steps, 0, on);
}

// ---------------------------------------------------------------- effects
// A layer's state between effects: {shown, scale, turn}. An effect plays
// from the state before it to the state after it; its keyframes carry the
// layer's lasting scale and turn, so that a grown or turned shape flies,
// zooms and pulses as it is.

function Round(value) {
  return Math.round(value * 10000) / 10000;
}

// The layer moved by x and y of its own width and height.
function Moved(x, y, state, zoom) {
  return "translate(" + Pct(x) + ", " + Pct(y) + ") scale(" + Round(state.scale * zoom) +
      ") rotate(" + Round(state.turn) + "deg)";
}

function Inset(top, right, bottom, left) {
  return "inset(" + [top, right, bottom, left].map(Pct).join(" ") + ")";
}

// [x, y] of a direction's sides: "top-left" is [-1, -1].
function Sides(direction) {
  var x = 0, y = 0;
  String(direction).split("-").forEach(function (word) {
    if (word === "left") x = -1;
    if (word === "right") x = 1;
    if (word === "top") y = -1;
    if (word === "bottom") y = 1;
  });
  return [x, y];
}

function Opposite(direction) {
  var swap = {left: "right", right: "left", top: "bottom", bottom: "top", up: "down", down: "up"};
  return String(direction).split("-").map(function (word) {
    return swap[word] || word;
  }).join("-");
}

// Entrances, and exits as the same played backwards: a look at p from 0
// (not there) to 1 (in its place) of frames + 1 keyframes, from the side
// given or PowerPoint's default. A kind that "travels" leaves the way it
// came in: its exit from a side is the entrance from the other side,
// backwards (an exit wiped from the bottom goes from the bottom first; a
// float out rises, as a float in does).
var kEntrances = {
  appear: {look: function () {
    return {};
  }},
  fade: {look: function (p) {
    return {opacity: String(p)};
  }},
  fly: {moves: true, side: "bottom", look: function (p, direction, box, state) {
    // From outside the slide on its side.
    var side = Sides(direction);
    var x = side[0] < 0 ? -(box.left + box.width) / box.width :
        side[0] > 0 ? (1 - box.left) / box.width : 0;
    var y = side[1] < 0 ? -(box.top + box.height) / box.height :
        side[1] > 0 ? (1 - box.top) / box.height : 0;
    return {transform: Moved(x * (1 - p), y * (1 - p), state, 1)};
  }},
  float: {moves: true, travels: true, side: "bottom", look: function (p, direction, box, state) {
    // A tenth of the slide's height, up from below; down from above.
    var below = direction === "top" || direction === "down" ? -1 : 1;
    return {opacity: String(p), transform: Moved(0, below * 0.1 / box.height * (1 - p), state, 1)};
  }},
  wipe: {travels: true, side: "bottom", look: function (p, direction) {
    var side = Sides(direction), hidden = 1 - p;
    if (side[0] < 0) return {clipPath: Inset(0, hidden, 0, 0)};
    if (side[0] > 0) return {clipPath: Inset(0, 0, 0, hidden)};
    if (side[1] < 0) return {clipPath: Inset(0, 0, hidden, 0)};
    return {clipPath: Inset(hidden, 0, 0, 0)};
  }},
  zoom: {moves: true, look: function (p, direction, box, state) {
    // "in" grows from nothing, "out" shrinks from twice its size.
    return {opacity: String(p), transform: Moved(0, 0, state, direction === "out" ? 2 - p : p)};
  }},
  split: {look: function (p, direction) {
    // "-out" opens from the middle line, "-in" closes in from both edges;
    // "horizontal" along a horizontal line, "vertical" a vertical one.
    var across = String(direction).indexOf("vertical") === 0;
    var h = p / 2;
    if (String(direction).indexOf("-in") > 0) {
      return {clipPath: Rectangles(across ? [[0, 0, h, 1], [1 - h, 0, 1, 1]] :
        [[0, 0, 1, h], [0, 1 - h, 1, 1]])};
    }
    var closed = (1 - p) / 2;
    return {clipPath: across ? Inset(0, closed, 0, closed) : Inset(closed, 0, closed, 0)};
  }},
  wheel: {frames: 12, look: function (p, direction) {
    var spokes = [1, 2, 3, 4, 8].indexOf(parseInt(direction, 10)) >= 0 ?
        parseInt(direction, 10) : 1;
    var points = [[0.5, 0.5]];
    for (var i = 0; i < spokes; ++i) {
      var start = 360 * i / spokes;
      points = points.concat(Arc(start, start + 360 * p / spokes, 8), [[0.5, 0.5]]);
    }
    return {clipPath: Polygon(points)};
  }}
};

// Emphases on a layer as it is: keyframes from its state, and the state
// they leave.
var kEmphases = {
  pulse: {moves: true, play: function (state) {
    return {frames: [{transform: Moved(0, 0, state, 1)}, {transform: Moved(0, 0, state, 1.05)},
      {transform: Moved(0, 0, state, 1)}], after: state};
  }},
  grow: {moves: true, play: function (state, amount) {
    var after = {shown: state.shown, scale: state.scale * (amount > 0 ? amount : 1.5),
      turn: state.turn};
    return {frames: [{transform: Moved(0, 0, state, 1)}, {transform: Moved(0, 0, after, 1)}],
      after: after};
  }},
  spin: {moves: true, play: function (state, amount) {
    var after = {shown: state.shown, scale: state.scale,
      turn: state.turn + (amount && isFinite(amount) ? amount : 360)};
    return {frames: [{transform: Moved(0, 0, state, 1)}, {transform: Moved(0, 0, after, 1)}],
      after: after};
  }},
  // Any other: a dip of its duration.
  dip: {play: function (state) {
    return {frames: [{opacity: "1"}, {opacity: "0.4"}, {opacity: "1"}], after: state};
  }}
};

function Own(table, key) {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : null;
}

// What a build does to its layer, whose box is {left, top, width, height}
// in fractions of the slide and whose state before it is given:
// {keyframes, easing, after}. A kind the player does not know, or one of
// another class, plays as a fade of its duration: in for an entrance, out
// for an exit, a dip for an emphasis (a motion path too).
function EffectOf(build, state, box) {
  var entering = build.effect === "entrance";
  if (entering || build.effect === "exit") {
    var entrance = Own(kEntrances, build.kind) || kEntrances.fade;
    var direction = String(build.direction || "") || entrance.side || "";
    if (!entering && entrance.travels) direction = Opposite(direction);
    var after = {shown: entering, scale: state.scale, turn: state.turn};
    var count = entrance.frames || 1, keyframes = [];
    for (var i = 0; i <= count; ++i) {
      var frame = entrance.look(i / count, direction, box, state);
      frame.visibility = i > 0 ? "visible" : "hidden";
      keyframes.push(frame);
    }
    if (!entering) keyframes.reverse();
    keyframes.forEach(function (frame, k) {
      frame.offset = k / count;
    });
    return {keyframes: keyframes, easing: entrance.moves ? "ease-in-out" : "linear", after: after};
  }
  var emphasis = Own(kEmphases, build.kind) || kEmphases.dip;
  var played = emphasis.play(state, Number(build.amount));
  var visibility = state.shown ? "visible" : "hidden";
  played.frames.forEach(function (frame) {
    frame.visibility = visibility;
  });
  return {keyframes: played.frames, easing: emphasis.moves ? "ease-in-out" : "linear",
    after: played.after};
}

function Box(layer) {
  var left = Number(layer.left), top = Number(layer.top);
  return {left: left, top: top, width: Number(layer.right) - left,
    height: Number(layer.bottom) - top};
}

// Each step's effects with their keyframes, and the layers' states before
// the first step (states[0]) and after each step k (states[k + 1]).
function Played(index, steps) {
  var layers = g_slides[index].layers;
  var state = layers.map(function (layer) {
    return {shown: layer.start !== false, scale: 1, turn: 0};
  });
  var states = [state.slice()];
  steps.forEach(function (step) {
    step.effects = step.builds.map(function (build) {
      var effect = EffectOf(build, state[build.layer], Box(layers[build.layer]));
      state[build.layer] = effect.after;
      return {layer: build.layer, at: Ms(build.at), ms: Ms(build.ms), keyframes: effect.keyframes,
        easing: effect.easing};
    });
    states.push(state.slice());
  });
  return states;
}

// ---------------------------------------------------------------- pictures

// The slide's layer pictures, placed over its picture in stacking order;
// the page's own of slide 1 are taken over. The promise settles once each
// has been decoded or has failed, and never fails: a slide shows without
// its layers rather than not at all.
function BuildPictures(layer) {
  var index = layer.index;
  var steps = StepsOf(index);
  if (!steps) return Promise.resolve();
  var frame = layer.image.parentNode;
  var builds = {layer: layer, steps: steps, states: Played(index, steps), pictures: [],
    waiting: [], failed: false, taken: -1, timer: null, running: []};
  layer.builds = builds;
  return Promise.all(g_slides[index].layers.map(function (item, k) {
    var picture = frame.querySelector("img[data-layer='" + k + "']");
    if (!picture) {
      picture = new Image();
      picture.alt = "";
      picture.draggable = false;
      picture.setAttribute("data-layer", String(k));
      var box = Box(item);
      picture.style.cssText = "position: absolute; object-fit: fill; left: " + Pct(box.left) +
          "; top: " + Pct(box.top) + "; width: " + Pct(box.width) + "; height: " +
          Pct(box.height);
      picture.src = item.picture;
    }
    frame.appendChild(picture);
    builds.pictures.push(picture);
    builds.waiting.push(picture);
    Rest(builds, k, builds.states[0][k]);
    return picture.decode().catch(function () {
      builds.failed = true;
      // Nothing in its place, rather than a broken picture's icon.
      if (picture.parentNode) picture.parentNode.removeChild(picture);
    }).then(function () {
      builds.waiting.splice(builds.waiting.indexOf(picture), 1);
    });
  }));
}

// The slide's layers let go with it: pictures still on their way are no
// longer fetched, and no step of it is left to come.
function DropBuildPictures(layer) {
  var builds = layer.builds;
  if (!builds) return;
  clearTimeout(builds.timer);
  builds.timer = null;
  builds.waiting.forEach(function (picture) {
    picture.src = kNoPicture;
  });
  builds.waiting = [];
}

// A layer at rest in a state, between effects.
function Rest(builds, k, state) {
  var style = builds.pictures[k].style;
  style.visibility = state.shown ? "visible" : "hidden";
  style.transform = state.scale !== 1 || state.turn !== 0 ? Moved(0, 0, state, 1) : "";
}

// Every layer at rest as step k leaves them (-1: before step 0), with
// nothing of a step still running.
function Settle(builds, k) {
  builds.running.forEach(function (animation) {
    animation.cancel();
  });
  builds.running = [];
  builds.states[k + 1].forEach(function (state, layer) {
    Rest(builds, layer, state);
  });
}

function MarkBuild(builds) {
  if (g_show.build === builds) {
    document.body.setAttribute("data-build", String(Math.max(builds.taken, 0)));
  }
}

// ---------------------------------------------------------------- playing

// The slide comes on screen (transition_play.js's Change), its layers as
// its steps begin: at step 0, or at its end where the show steps back onto
// it or a layer failed. Its step 0 begins once its transition has played;
// unattended, at the time planned when the slide was wanted, unless the
// slide came late.
function Present(layer) {
  var g = g_show;
  var builds = layer.builds || null;
  var plan = g.buildPlan && g.buildPlan.index === layer.index ? g.buildPlan : {on: 0};
  var transition = g.shown ? TransitionOf(layer.index) : OpeningTransition(layer.index);
  // The first slide that the page showed before the script came has been
  // on screen since then (layers.js's FirstLayer).
  var now = performance.now();
  var since = !g.shown && typeof layer.shownMs === "number" ? Math.min(layer.shownMs, now) : now;
  if (g.build) {
    clearTimeout(g.build.timer);
    g.build.timer = null;
  }
  g.build = builds;
  if (builds) {
    var last = builds.steps.length - 1;
    builds.taken = plan.atEnd || builds.failed ? last : -1;
    Settle(builds, builds.taken);
  }
  Change(layer);
  if (!builds) {
    document.body.removeAttribute("data-build");
    return;
  }
  MarkBuild(builds);
  if (builds.taken === last) return;
  var on = since + (transition ? transition.ms : 0);
  StepAt(builds, 0, g_autoTrans ? Math.max(plan.on, on) : on);
}

// Step k due at ms on the page's clock; unattended, the steps after it
// follow by themselves.
function StepAt(builds, k, ms) {
  clearTimeout(builds.timer);
  function Due() {
    builds.timer = null;
    var early = ms - performance.now();
    if (early > 4) {
      builds.timer = setTimeout(Due, Math.min(early, kLongestTimerMs));
      return;
    }
    Begin(builds, k, ms);
    if (g_autoTrans && k + 1 < builds.steps.length) {
      StepAt(builds, k + 1, ms + builds.steps[k].ms + StepMs());
    }
  }
  builds.timer = setTimeout(Due, Math.min(Math.max(ms - performance.now(), 0), kLongestTimerMs));
}

// Step k begins, due at ms: whatever ran before it is at its end at once.
// Its effects start at ms on the document's timeline, which counts from the
// page's start as performance.now does: neither a timer that fires late
// nor the wait for the next frame moves them off their plan (a step that
// begins late plays from where it would be by now).
function Begin(builds, k, ms) {
  Settle(builds, k - 1);
  builds.taken = k;
  MarkBuild(builds);
  builds.steps[k].effects.forEach(function (effect) {
    var animation = builds.pictures[effect.layer].animate(effect.keyframes,
        {delay: effect.at, duration: effect.ms, easing: effect.easing, fill: "forwards"});
    animation.startTime = ms;
    builds.running.push(animation);
  });
}

// The builds of the slide the show is on, when it is on screen.
function BuildsOnScreen() {
  var g = g_show;
  var builds = g.build;
  return builds && g.shown === builds.layer && g.shown.index === g.position ? builds : null;
}

// A person's next step on a slide with steps left: the next one begins at
// once. Unattended, the steps after it and the next slide follow it.
function TakeBuildStep() {
  var builds = BuildsOnScreen();
  if (!builds) return false;
  var next = builds.taken + 1;
  if (next === 0 && !builds.steps[0].effects.length) next = 1;
  if (next >= builds.steps.length) return false;
  FinishTransition();
  clearTimeout(builds.timer);
  builds.timer = null;
  var now = performance.now();
  Begin(builds, next, now);
  if (g_autoTrans) {
    if (next + 1 < builds.steps.length) {
      StepAt(builds, next + 1, now + builds.steps[next].ms + StepMs());
    }
    Plan(StepsEnd(builds.steps, next, now) + SlideMs(g_show.position));
  }
  return true;
}

// A person's step back on a slide past its step 0: the last step begun is
// undone at once, and its layers are as the step before left them.
function UndoBuildStep() {
  var builds = BuildsOnScreen();
  if (!builds || builds.taken < 1) return false;
  clearTimeout(builds.timer);
  builds.timer = null;
  builds.taken -= 1;
  Settle(builds, builds.taken);
  MarkBuild(builds);
  if (g_autoTrans) {
    // The undone step comes again, as it would after the one before.
    var ms = performance.now() + StepMs();
    StepAt(builds, builds.taken + 1, ms);
    Plan(StepsEnd(builds.steps, builds.taken + 1, ms) + SlideMs(g_show.position));
  }
  return true;
}
