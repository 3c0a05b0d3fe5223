/* The show's start, last among the parts: it runs once every part's
   top-level names are set. */
/* global g_show: writable, g_showInBrowser, FirstLayer, Want, EndShow, GoToNext, GoToPrevious,
   OnKey, OnClick, Refuse, AskForFullScreen */

function StartShow() {
  var root = document.documentElement;
  // A copy of this script that arrived after another had started the show.
  if (root.classList.contains("playing")) return;
  root.classList.add("playing");
  var body = document.body;
  g_show = {stage: document.getElementById("stage"), shown: null, coming: null, position: 0,
    due: 0, timer: null, stepping: false, ended: false, transition: null, newer: null,
    build: null, buildPlan: null};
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
