/* The slides on screen and on their way: each a layer whose picture is
   fetched and decoded before it may show, and dropped with all it holds
   once it is no longer wanted. */
/* global g_show, kNoPicture, AddVideos, BuildPictures, DropBuildPictures */
/* exported MakeLayer, FirstLayer, Drop */

// ---------------------------------------------------------------- slides
// A slide on screen or on its way is a layer: {index, element, image,
// videos, state: "loading", "ready" or "failed", onReady, onFailed}, and
// the builds of a slide that has them (builds.js).

function MakeLayer(index) {
  var element = document.createElement("div");
  element.className = "layer";
  var frame = document.createElement("div");
  frame.className = "frame";
  var image = new Image();
  image.alt = SlideTitle(index);
  image.draggable = false;
  image.src = g_slides[index].picture;
  frame.appendChild(image);
  element.appendChild(frame);
  return Await({index: index, element: element, image: image, videos: [], state: "loading"});
}

// The page's own picture of slide 1, taken over by the player.
// Where the page's loader already showed it, the layer has been on screen
// since shownMs.
function FirstLayer() {
  var element = document.getElementById("first");
  var shownMs = parseFloat(element.getAttribute("data-shown-ms"));
  return Await({index: 0, element: element, image: element.querySelector("img"), videos: [],
    state: "loading", shownMs: isFinite(shownMs) ? shownMs : null});
}

function SlideTitle(index) {
  var title = g_slides[index].title;
  if (/\S/.test(title)) return title;
  return g_slideOf.replace("%d", String(index + 1)).replace("%d", String(g_slides.length));
}

function Await(layer) {
  Promise.all([layer.image.decode(), BuildPictures(layer)]).then(function () {
    if (g_show.coming !== layer) return;
    layer.state = "ready";
    var image = layer.image;
    if (image.naturalWidth > 0 && image.naturalHeight > 0) {
      image.parentNode.style.setProperty("--ratio",
          String(image.naturalWidth / image.naturalHeight));
    }
    AddVideos(layer);
    if (layer.onReady) layer.onReady();
  }, function () {
    if (g_show.coming !== layer) return;
    layer.state = "failed";
    if (layer.onFailed) layer.onFailed();
  });
  return layer;
}

// A layer no longer wanted: its picture is not fetched on, its videos let
// go of what they hold.
function Drop(layer) {
  if (!layer) return;
  layer.onReady = null;
  layer.onFailed = null;
  layer.videos.forEach(function (video) {
    video.pause();
    video.removeAttribute("src");
    video.load();
  });
  layer.videos = [];
  DropBuildPictures(layer);
  // A picture still on its way is replaced by an empty one, which ends its
  // request; without a picture at all, Chromium would keep an image that
  // never stood in the page for as long as the page lives.
  if (layer.state === "loading" && layer.image) layer.image.src = kNoPicture;
  if (layer.element.parentNode) layer.element.parentNode.removeChild(layer.element);
}
