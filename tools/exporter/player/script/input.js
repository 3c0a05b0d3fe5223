/* What a person's keys and clicks do to the show, and what the unattended
   show refuses them. */
/* global g_showInBrowser, g_allowAdvOnClick, GoToFirst, GoToLast, GoToNext, GoToPrevious,
   EndShow */
/* exported OnKey, OnClick, Refuse, AskForFullScreen */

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
