#pragma once

// JavaScript for the videos' browser tests, put into a page beside the
// player: Report(what) asks the test's server for "report?" and the JSON of
// `what`, which the test reads from the server's list of requests (the one
// way back from Firefox, which has no DevTools session here); Look(video)
// counts the pixels of the video's frame, at 32 x 18, that differ from the
// grey (128, 128, 128) slide under it.
inline constexpr char kVideoReportFunctions[] = R"(
function Report(what) { new Image().src = "report?" + encodeURIComponent(JSON.stringify(what)); }
function Look(video) {
  var canvas = document.createElement("canvas");
  canvas.width = 32;
  canvas.height = 18;
  var context = canvas.getContext("2d");
  context.drawImage(video, 0, 0, 32, 18);
  var differing = 0, data = context.getImageData(0, 0, 32, 18).data;
  for (var i = 0; i < data.length; i += 4)
    if (Math.abs(data[i] - 128) + Math.abs(data[i + 1] - 128) + Math.abs(data[i + 2] - 128) > 36)
      ++differing;
  return differing;
}
)";
