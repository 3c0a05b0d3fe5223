/* The show's versions: a show that slidepub-publish serves moves on to the
   version published after it between two rounds, never within one. */
/* global g_show, g_showInBrowser, Plan */
/* exported LookForNewerVersion, MoveToNewerVersion */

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
