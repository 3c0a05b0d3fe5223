#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exporter/deck/deck.h"
#include "exporter/export/export_writer.h"
#include "exporter/media/video_probe.h"
#include "exporter/player/player.h"

// The deck's videos in the export. Each video embedded on a shown slide is
// taken out of the package into the exporter's private folder (piece by
// piece: a video is never held in memory), probed with ffprobe, and copied
// as it is where the browsers play it as it is; where they play its codecs
// but not its container (H.264 in a QuickTime movie) its streams are
// rewrapped into MP4 or WebM; anything else is converted once by ffmpeg to
// VP9 and Opus in WebM, no wider than the slide pictures. ffprobe and ffmpeg
// run under the export's time limit, each run in a process group of its
// own. The export names its videos "<name>_media001.mp4" and on, numbered
// through the export; a video the deck places twice is one file.
//
// A video that cannot be taken (a link, which is never fetched; no ffmpeg;
// a file ffprobe does not know; a playlist, whose entries are never
// followed, or another container than its name says; a conversion that
// fails or runs out of time) is left out: its slide shows the picture LibreOffice drew of it,
// which is the slide as its author saw it, and the run warns. Sound alone
// (a slide's sound, a transition's) is left out: the unattended show is
// silent.

struct MediaSettings {
    std::string Name;                    // the export's
    std::string WorkFolder;              // the exporter's private folder
    int WidthPx = 1920;                  // the slide pictures': a converted video is no wider
    std::uint32_t TimeLimitMs = 300000;  // for each run of ffprobe and ffmpeg
};

enum class VideoAction {
    Copied,     // played as it is: copied unchanged
    Rewrapped,  // its codecs into a container the browsers play, unchanged
    Converted,  // converted to VP9 and Opus in WebM
    Reused,     // the deck's same video as on an earlier slide: that file
    // Left out; the slide shows its picture.
    Linked,              // not embedded: not fetched
    NoFfmpeg,            // ffprobe or ffmpeg is not on PATH
    Unreadable,          // ffprobe finds no video it knows in it
    Playlist,            // a playlist naming other files, which are never read
    OtherFormat,         // it holds another container than its name says
    ProbeTimedOut,       // ffprobe ran out of time
    ConversionFailed,    // ffmpeg failed, or made something a browser does not play
    ConversionTimedOut,  // ffmpeg ran out of time
    TooLarge,            // converted it would be larger than a whole deck may be
};

struct ExportedVideo {
    int Slide = 0;       // the slide's number in the export (hidden slides not counted), from 1
    std::string Source;  // the package member, or the link as the deck writes it
    VideoAction Action = VideoAction::Linked;
    std::string File;                                 // "<name>_media001.mp4"; empty when left out
    std::string WorkFile;                             // its bytes, in the private folder
    std::string MimeType;                             // "video/mp4", "video/webm"
    double Left = 0, Top = 0, Width = 1, Height = 1;  // the frame, as the deck has it
    int DurationMs = 0;                               // 0 when unknown
    VideoFacts From;                                  // what ffprobe says of the deck's video
    VideoFacts To;                                    // and of the export's
    int WorkMs = 0;                                   // the rewrap's or conversion's time
    int ReusedFrom = 0;                               // for Reused: the slide that has it first
    // The slide has no time of its own (it waits for a click, or the author
    // advances by hand): it stays as long as its video.
    bool SetsSlideTime = false;

    bool Exported() const { return !File.empty(); }
};

struct MediaExport {
    std::vector<ExportedVideo> Videos;  // every video of a shown slide, in slide order
    std::vector<int> SoundSlides;       // the slides whose sound is left out, ascending
    bool WriteFailed = false;           // the private folder took no more (disk full)
};

MediaExport ExportMedia(const std::string& deckFile, const Deck& deck,
                        const MediaSettings& settings);

// The show's slides get their videos; a slide that sets no time of its own
// stays as long as its longest video (a second at least).
void PlaceVideos(PlayerShow& show, const MediaExport& media);

// Each video file of the export once, to be copied from the private folder.
void AddVideoFiles(const MediaExport& media, std::vector<ExportFile>& files);

// ", sound left out on slides 2, 5" for the success line; empty when none is.
std::string SoundNote(const MediaExport& media);

// One line per video in the export, on `out`, after the success line.
void ReportVideos(const MediaExport& media, std::FILE* out);

// One warning per video left out, on standard error.
void WarnOfVideosLeftOut(const MediaExport& media, std::uint32_t timeLimitMs);
