// What keys and clicks do, as the browser delivers them to the input part:
// which step of the show each asks for, and which the browser keeps for
// itself (its shortcuts, a focused button, everything in the unattended
// show). The schedule's steps are stood in for by recorders here; the
// schedule's own page tests what they do.
/* global OnKey, OnClick, AskForFullScreen, PlayerTest */
/* exported GoToFirst, GoToLast, GoToNext, GoToPrevious, EndShow */

var steps = [];

function GoToFirst() {
  steps.push("first");
}

function GoToLast() {
  steps.push("last");
}

function GoToNext() {
  steps.push("next");
}

function GoToPrevious() {
  steps.push("previous");
}

function EndShow() {
  steps.push("end");
}

// The listeners as the start-up part adds them.
document.addEventListener("keydown", OnKey);
document.addEventListener("click", OnClick);

// What one event on the target does: the steps asked for, and whether the
// browser's own handling of it was refused.
function Outcome(target, event) {
  steps = [];
  target.dispatchEvent(event);
  return {steps: steps, refused: event.defaultPrevented};
}

function Key(target, key, modifier) {
  var init = {key: key, bubbles: true, cancelable: true};
  if (modifier) init[modifier] = true;
  return Outcome(target, new KeyboardEvent("keydown", init));
}

function Click(target, button) {
  return Outcome(target, new MouseEvent("click", {button: button, bubbles: true,
    cancelable: true}));
}

function With(settings, body) {
  g_showInBrowser = settings.unattended;
  g_allowAdvOnClick = settings.allowClick;
  try {
    body();
  } finally {
    g_showInBrowser = false;
    g_allowAdvOnClick = false;
  }
}

var kAsWritten = {unattended: false, allowClick: false};
var kUnattended = {unattended: true, allowClick: false};

PlayerTest.Case("each key of a person's show takes its step, and the browser does nothing else",
    function (expect) {
      var stage = document.getElementById("stage");
      [["ArrowRight", "next"], ["ArrowDown", "next"], ["PageDown", "next"], [" ", "next"],
        ["Enter", "next"], ["n", "next"], ["N", "next"], ["ArrowLeft", "previous"],
        ["ArrowUp", "previous"], ["PageUp", "previous"], ["Backspace", "previous"],
        ["p", "previous"], ["P", "previous"], ["Home", "first"], ["End", "last"],
        ["Escape", "end"]].forEach(function (row) {
        With(kAsWritten, function () {
          expect.Equal(Key(stage, row[0]), {steps: [row[1]], refused: true},
              "key " + JSON.stringify(row[0]));
        });
      });
    });

PlayerTest.Case("other keys, and keys with Alt, Ctrl or Meta, are the browser's",
    function (expect) {
      var stage = document.getElementById("stage");
      [["a"], ["Tab"], ["F5"], ["ArrowRight", "ctrlKey"], ["ArrowLeft", "altKey"],
        ["Home", "metaKey"], [" ", "ctrlKey"], ["p", "ctrlKey"]].forEach(function (row) {
        With(kAsWritten, function () {
          expect.Equal(Key(stage, row[0], row[1]), {steps: [], refused: false},
              "key " + JSON.stringify(row[0]) + (row[1] ? " with " + row[1] : ""));
        });
      });
    });

PlayerTest.Case("Space and Enter on a focused button press that button alone",
    function (expect) {
      var next = document.getElementById("next");
      With(kAsWritten, function () {
        expect.Equal(Key(next, " "), {steps: [], refused: false}, "Space on the button");
        expect.Equal(Key(next, "Enter"), {steps: [], refused: false}, "Enter on the button");
        expect.Equal(Key(next, "ArrowRight"), {steps: ["next"], refused: true},
            "ArrowRight on the button");
      });
    });

PlayerTest.Case("the unattended show takes no key", function (expect) {
  var stage = document.getElementById("stage");
  ["ArrowRight", "ArrowLeft", " ", "Home", "End", "Escape"].forEach(function (key) {
    With(kUnattended, function () {
      expect.Equal(Key(stage, key), {steps: [], refused: false}, "key " + JSON.stringify(key));
    });
  });
});

PlayerTest.Case("a click moves a person's show on, with the left button, outside the controls",
    function (expect) {
      var stage = document.getElementById("stage");
      var counter = document.getElementById("counter");
      [["the left button", kAsWritten, stage, 0, ["next"]],
        ["the middle button", kAsWritten, stage, 1, []],
        ["the right button", kAsWritten, stage, 2, []],
        ["on the controls", kAsWritten, counter, 0, []],
        ["unattended", kUnattended, stage, 0, []],
        ["unattended where clicks are allowed", {unattended: true, allowClick: true}, stage, 0,
          ["next"]]].forEach(function (row) {
        With(row[1], function () {
          expect.Equal(Click(row[2], row[3]).steps, row[4], "a click, " + row[0]);
        });
      });
    });

PlayerTest.Case("asking for the full screen is quiet where the browser refuses or cannot",
    async function (expect) {
      var root = document.documentElement;
      // Headless, without a person's click, the browser refuses.
      expect.True(typeof root.requestFullscreen === "function",
          "this browser has requestFullscreen");
      AskForFullScreen();
      root.requestFullscreen = undefined;
      AskForFullScreen();
      root.requestFullscreen = function () {};
      AskForFullScreen();
      delete root.requestFullscreen;
      // A refusal nobody caught is reported against the case.
      await PlayerTest.Settle();
      expect.Equal(document.fullscreenElement, null, "the element on the full screen");
    });
