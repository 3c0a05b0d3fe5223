// The show page's own loader of its player script. The installer patches
// only the player script, so the page can carry what must hold even while
// that script cannot be had: a terminal that starts while its server
// hiccups asks for the script again until the show runs, and a page opened
// at "#N" never shows slide 1 first.
//
// The player marks <html> "playing" when it starts; a copy of the script
// that was cut off in transfer runs nothing, and is asked for again.
(function () {
  "use strict";
  var root = document.documentElement;
  var source = document.currentScript.getAttribute("data-player");
  var tries = 0;

  // The first slide's picture stands in the page; at "#N" another slide
  // opens the show, and the player shows it once its picture is ready. A
  // first slide that comes in by a transition of its own waits, hidden, for
  // the player to play it from the black screen; a page without script
  // shows it at once.
  if (parseInt(location.hash.substring(1), 10) > 1) root.classList.add("opens-later");
  root.classList.add("scripted");

  function IsFirstPicture(target) {
    return target instanceof HTMLImageElement && target.parentNode !== null &&
        target.parentNode.parentNode !== null && target.parentNode.parentNode.id === "first";
  }

  function ComesIn(target) {
    return target.parentNode.parentNode.hasAttribute("data-comes-in");
  }

  // Until the player runs, the page says which slide it shows only when
  // the picture is really there, and a picture that failed shows nothing
  // rather than a broken-image icon.
  document.addEventListener("load", function (event) {
    if (IsFirstPicture(event.target) && !root.classList.contains("playing") &&
        !root.classList.contains("opens-later") && !ComesIn(event.target)) {
      document.body.setAttribute("data-slide", "1");
      // The show's clock starts here, not when a slow script arrives.
      event.target.parentNode.parentNode.setAttribute("data-shown-ms", String(performance.now()));
    }
  }, true);
  document.addEventListener("error", function (event) {
    if (IsFirstPicture(event.target)) {
      document.getElementById("first").classList.add("failed");
      if (!root.classList.contains("playing")) document.body.removeAttribute("data-slide");
    }
  }, true);

  function Load() {
    if (root.classList.contains("playing")) return;
    tries += 1;
    var script = document.createElement("script");
    var settled = false;
    // A second and later try asks past any cache that kept the failure.
    script.src = tries === 1 ? source : source + "?try=" + tries;
    function TryAgain() {
      if (settled) return;
      settled = true;
      if (!root.classList.contains("playing")) {
        setTimeout(Load, Math.min(500 * Math.pow(2, tries - 1), 8000));
      }
    }
    script.onload = TryAgain;
    script.onerror = function () {
      script.remove();
      TryAgain();
    };
    // A request that never ends holds no show hostage: another try starts
    // beside it. Should the first arrive after all, the player starts once.
    setTimeout(TryAgain, 15000);
    document.head.appendChild(script);
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", Load);
  } else {
    Load();
  }
})();
