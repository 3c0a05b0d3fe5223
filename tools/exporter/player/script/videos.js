/* A slide's videos: placed over its picture, played while the slide is on
   screen and paused when it leaves. */
/* global g_showInBrowser, Pct */
/* exported AddVideos, PlayVideos, PauseVideos */

// Videos wait, muted and paused, until their slide is on screen; one the
// browser cannot play is never made, and the picture shows in its place.
function AddVideos(layer) {
  var frame = layer.image.parentNode;
  (g_slides[layer.index].media || []).forEach(function (item) {
    var video = document.createElement("video");
    if (item.type && video.canPlayType(item.type) === "") return;
    video.muted = true;
    video.playsInline = true;
    video.setAttribute("playsinline", "");
    video.setAttribute("disablepictureinpicture", "");
    video.preload = "auto";
    video.style.left = Pct(item.left);
    video.style.top = Pct(item.top);
    video.style.width = Pct(item.width);
    video.style.height = Pct(item.height);
    video.addEventListener("playing", function () {
      video.classList.add("playing");
    });
    video.addEventListener("error", function () {
      video.classList.remove("playing");
    });
    video.src = item.file;
    frame.appendChild(video);
    layer.videos.push(video);
  });
}

// From its start, each time its slide shows: muted in the unattended show;
// with sound where a person drives it, unless the browser refuses sound
// without a click first.
function PlayVideos(layer) {
  layer.videos.forEach(function (video) {
    video.currentTime = 0;
    video.muted = g_showInBrowser;
    var started = video.play();
    if (started) {
      started.catch(function () {
        if (video.muted || !video.isConnected) return;
        video.muted = true;
        video.play().catch(function () {});
      });
    }
  });
}

function PauseVideos(layer) {
  layer.videos.forEach(function (video) {
    video.pause();
  });
}
