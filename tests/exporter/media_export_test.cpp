// The deck's videos taken into the export by the real slidepub-export, with
// the real LibreOffice, ffprobe and ffmpeg: copied where a browser plays
// them as they are, rewrapped where it plays their codecs in another
// container, converted to WebM otherwise; links, sound and what cannot be
// read left out and said so. Clips are made by ffmpeg: 2.5 s of its moving
// test picture, with a tone where a case wants sound.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "deck_maker.h"
#include "support/product_tree.h"
#include "support/started_program.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace test_decks;

constexpr char kFfprobe[] = "/usr/bin/ffprobe";

// A clip of 2.5 s: the test picture in `video` (nothing for none), a tone
// in `audio` (nothing for none), as the extension's container.
std::string Clip(const std::vector<std::string>& video, const std::vector<std::string>& audio,
                 const std::string& extension) {
    std::vector<std::string> args;
    if (!video.empty())
        args.insert(args.end(), {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10"});
    if (!audio.empty()) args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440"});
    args.insert(args.end(), {"-t", "2.5"});
    args.insert(args.end(), video.begin(), video.end());
    args.insert(args.end(), audio.begin(), audio.end());
    return FfmpegBytes(args, extension);
}

const std::vector<std::string> kH264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};
const std::vector<std::string> kMpeg4 = {"-c:v", "mpeg4"};
const std::vector<std::string> kVp9 = {"-c:v",     "libvpx-vp9", "-deadline",
                                       "realtime", "-cpu-used",  "8"};
const std::vector<std::string> kAac = {"-c:a", "aac"};
const std::vector<std::string> kMp3 = {"-c:a", "libmp3lame"};
const std::vector<std::string> kOpus = {"-c:a", "libopus"};

const std::string kMediaRelationship =
    "http://schemas.microsoft.com/office/2007/relationships/media";

// A slide holding one video or sound shape over the middle of its lower
// half, its poster the deck's picture; `file` is its member under
// ppt/media/, or with `external` its link.
PptxSlide MediaSlide(const std::string& text, const std::string& element, const std::string& file,
                     const std::string& transition = "", bool external = false) {
    const std::string target = external ? file : "../media/" + file;
    const std::string type = element == "a:audioFile" ? "audio" : "video";
    std::string relationships = PptxRelationship("rId2", "image", "../media/poster.png") +
                                PptxRelationship("rId3", type, target, external);
    std::string extension;
    if (!external) {
        relationships += PptxRelationship("rId4", kMediaRelationship, target);
        extension = std::string("<p14:media ") + kP14Namespace + " r:embed=\"rId4\"/>";
    }
    return {PptxTextShape(2, {text}) +
                PptxPictureShape(3, "r:embed=\"rId2\"", "<" + element + " r:link=\"rId3\"/>",
                                 extension, 3048000, 3429000, 6096000, 3429000),
            transition, "", relationships, ""};
}

// Each slide's time and its media entries, from the player script's data.
struct ScriptSlide {
    std::string ms;
    std::string media;
};

std::vector<ScriptSlide> ScriptSlides(const std::string& script) {
    std::vector<ScriptSlide> slides;
    const std::regex slide(
        R"(\n  \{picture: [^\n]*, ms: (\d+),[^\n]*\n   transition: [^\n]*\n   media: (\[[^\n]*\])\})");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), slide);
         it != std::sregex_iterator(); ++it)
        slides.push_back({(*it)[1], (*it)[2]});
    return slides;
}

// ffprobe's word on a file: its streams' codecs and its format's names.
std::string Probed(const fs::path& file) {
    const BinaryRun run =
        RunProgram(kFfprobe,
                   {"-v", "error", "-show_entries", "stream=codec_name:format=format_name", "-of",
                    "compact=p=0:nk=1", file.string()},
                   file.parent_path());
    std::string out = run.out;
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

class MediaExport : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kFfprobe) || !fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "no ffmpeg";
    }

    BinaryRun Export(const std::vector<std::string>& args,
                     std::vector<std::string> environment = {}) const {
        environment.push_back("TMPDIR=" + tmp.Path().string());
        return RunProgram(SLIDEPUB_EXPORT_TOOL, args, tree.WorkDir(), environment);
    }

    void ClearTransfer() const {
        for (const std::string& file : FolderNames(tree.Transfer()))
            fs::remove(tree.Transfer() / file);
    }

    ProductTree tree;
    TempFolder tmp;
    TempFolder decks;
};

// One deck with every kind of video and sound a slide holds, in one run.
TEST_F(MediaExport, EachVideoIsCopiedRewrappedOrConvertedAndTheRestSaidSo) {
    const std::string mp4 = Clip({kH264}, {}, "mp4");
    Pptx deck;
    deck.Slides = {
        MediaSlide("H.264", "a:videoFile", "media1.mp4"),
        MediaSlide("AVI", "a:videoFile", "media2.avi", "<p:transition advTm=\"3000\"/>"),
        MediaSlide("Wieder", "a:videoFile", "media1.mp4"),
        MediaSlide("MOV", "a:videoFile", "media3.mov"),
        MediaSlide("MKV", "a:videoFile", "media4.mkv", "<p:transition advTm=\"2000\"/>"),
        // A line break and a C1 control in the link stay out of the run's
        // lines, shown as their escapes.
        MediaSlide("Link", "a:videoFile", "http://example.invalid/film&#10;&#x9B;2.mp4", "", true),
        MediaSlide("Ton", "a:audioFile", "media5.mp3",
                   "<p:transition><p:fade/><p:sndAc><p:stSnd><p:snd r:embed=\"rId5\" "
                   "name=\"klick.wav\"/></p:stSnd></p:sndAc></p:transition>"),
        MediaSlide("Versteckt", "a:videoFile", "media6.avi"),
        MediaSlide("Kaputt", "a:videoFile", "media7.mp4"),
        MediaSlide("Musik", "a:videoFile", "media8.mp4"),
    };
    deck.Slides[6].Relationships += PptxRelationship("rId5", "audio", "../media/klick.wav");
    deck.Slides[7].SlideAttributes = "show=\"0\"";
    const std::string avi = Clip({kMpeg4}, {kMp3}, "avi");
    deck.Media = {{"ppt/media/poster.png", PicturePng("0x336699", 160, 90), true},
                  {"ppt/media/media1.mp4", mp4, true},
                  {"ppt/media/media2.avi", avi, true},
                  {"ppt/media/media3.mov", Clip({kH264}, {kAac}, "mov"), true},
                  {"ppt/media/media4.mkv", Clip({kVp9}, {kOpus}, "mkv"), true},
                  {"ppt/media/media5.mp3", Clip({}, {kMp3}, "mp3"), true},
                  {"ppt/media/klick.wav", Clip({}, {"-c:a", "pcm_s16le"}, "wav"), true},
                  {"ppt/media/media6.avi", avi, true},
                  {"ppt/media/media7.mp4", "no video at all, whatever the name says", true},
                  {"ppt/media/media8.mp4", Clip({}, {kAac}, "mp4"), true}};
    WriteBytes(decks.Path() / "Medien.pptx", PptxBytes(deck));

    const BinaryRun run =
        Export({"--width", "320", "--seconds", "4", (decks.Path() / "Medien.pptx").string()});

    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Standard output: the success line with the sound left out, then a
    // line for each video of the export.
    const std::string transfer = "../../Transfer/Vidazara Dirodav/";
    const std::string expected =
        "slidepub-export: Medien: 9 slides, sound left out on slides 7, 9, written to " + transfer +
        "\n"
        "slidepub-export: slide 1: video ppt/media/media1.mp4 copied as Medien_media001.mp4 "
        "\\(H.264 in MP4, 2.5 s\\); the slide stays as long as the video\n"
        "slidepub-export: slide 2: video ppt/media/media2.avi converted to Medien_media002.webm "
        "in [0-9.]+ s \\(MPEG-4/MP3 in AVI to VP9/Opus in WebM, 2\\.[0-9]+ s\\)\n"
        "slidepub-export: slide 3: video ppt/media/media1.mp4 as on slide 1, Medien_media001.mp4 "
        "\\(2.5 s\\); the slide stays as long as the video\n"
        "slidepub-export: slide 4: video ppt/media/media3.mov rewrapped as Medien_media003.mp4 in "
        "[0-9.]+ s \\(H.264/AAC in MOV to H.264/AAC in MP4, streams unchanged, 2\\.[0-9]+ s\\); "
        "the slide stays as long as the video\n"
        "slidepub-export: slide 5: video ppt/media/media4.mkv rewrapped as Medien_media004.webm in "
        "[0-9.]+ s \\(VP9/Opus in Matroska to VP9/Opus in WebM, streams unchanged, 2\\.[0-9]+ "
        "s\\)\n";
    EXPECT_TRUE(std::regex_match(run.out, std::regex(expected))) << run.out;
    // Standard error: a warning for each video left out.
    EXPECT_EQ(run.err,
              "slidepub-export: warning: slide 6: the video "
              "http://example.invalid/film\\x0A\\xC2\\x9B2.mp4 is "
              "linked, not embedded, and is not fetched; the slide shows its picture\n"
              "slidepub-export: warning: slide 8: the video ppt/media/media7.mp4 is left out: "
              "ffprobe finds no video it knows in it; the slide shows its picture\n");

    EXPECT_EQ(ReadBytes(tree.Transfer() / "Medien_media001.mp4"), mp4);
    EXPECT_EQ(Probed(tree.Transfer() / "Medien_media002.webm"), "vp9 opus matroska,webm ");
    EXPECT_EQ(Probed(tree.Transfer() / "Medien_media003.mp4"), "h264 aac mov,mp4,m4a,3gp,3g2,mj2 ");
    EXPECT_EQ(Probed(tree.Transfer() / "Medien_media004.webm"), "vp9 opus matroska,webm ");
    std::vector<std::string> media;
    for (const std::string& file : FolderNames(tree.Transfer()))
        if (file.find("_media") != std::string::npos) media.push_back(file);
    EXPECT_EQ(media, (std::vector<std::string>{"Medien_media001.mp4", "Medien_media002.webm",
                                               "Medien_media003.mp4", "Medien_media004.webm"}));

    // The player's data: each video in its frame, a slide that waits for a
    // click as long as its video, the others their own time or --seconds.
    const std::vector<ScriptSlide> slides =
        ScriptSlides(ReadBytes(tree.Transfer() / "Medien_script.js"));
    ASSERT_EQ(slides.size(), 9u);
    const std::regex entry(
        R"re(\[\{file: "Medien_media00(\d)\.(mp4|webm)", type: "video\\u002F(mp4|webm)", left: 0\.25, top: 0\.5, width: 0\.5, height: 0\.5, ms: (\d+)\}\])re");
    const std::string files[] = {"1", "2", "1", "3", "4"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("slide " + std::to_string(i + 1));
        std::smatch match;
        ASSERT_TRUE(std::regex_match(slides[i].media, match, entry)) << slides[i].media;
        EXPECT_EQ(match[1], files[i]);
        EXPECT_NEAR(std::stoi(match[4]), 2500, 150);
        const bool ownTime = i == 1 || i == 4;
        EXPECT_EQ(slides[i].ms, ownTime ? (i == 1 ? "3000" : "2000") : std::string(match[4]));
    }
    for (int i = 5; i < 9; ++i) {
        EXPECT_EQ(slides[i].media, "[]") << "slide " << i + 1;
        EXPECT_EQ(slides[i].ms, "4000") << "slide " << i + 1;
    }
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

// The decoded frames' MD5 of a file's first moving picture, as ffmpeg
// gives it: the same film whatever container or encoding holds it.
std::string FramesMd5(const fs::path& file) {
    return RunProgram(
               "/usr/bin/ffmpeg",
               {"-v", "error", "-nostdin", "-i", file.string(), "-map", "0:v:0", "-f", "md5", "-"},
               file.parent_path())
        .out;
}

// A deck's video can never bring in a local file: a member that is a
// playlist (HLS as .m3u8 and named .mp4, with a file:/// and a relative
// entry; a concat list) naming a film the operator can read is left out
// unread, and so is a member that holds another container than its name
// says. Beside them a real MP4, WebM, MOV and Ogg of ffmpeg's making go
// into the export as ever.
TEST_F(MediaExport, APlaylistOrAFilmInAnotherContainerBringsInNothing) {
    // The secret: a film of other pictures than the deck's own, beside the
    // deck, where the operator keeps their files.
    const fs::path secret = decks.Path() / "privat" / "secret.ts";
    WriteBytes(secret, FfmpegBytes({"-f", "lavfi", "-i", "smptebars=size=160x120:rate=10", "-t",
                                    "2.5", "-c:v", "libx264", "-pix_fmt", "yuv420p"},
                                   "ts"));
    // From any folder, as many steps up as there may be lead to the root.
    std::string up;
    for (int i = 0; i < 32; ++i) up += "../";
    const std::string relative = up + secret.relative_path().string();
    auto hls = [](const std::string& entry) {
        return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n#EXT-X-MEDIA-SEQUENCE:0\n"
               "#EXTINF:2.5,\n" +
               entry + "\n#EXT-X-ENDLIST\n";
    };
    const struct {
        const char* member;
        std::string bytes;
    } hostile[] = {
        {"media1.m3u8", hls("file://" + secret.string())},
        {"media2.mp4", hls("file://" + secret.string())},
        {"media3.mp4", hls(relative)},
        {"media4.m3u8", hls(relative)},
        {"media5.mp4", "ffconcat version 1.0\nfile '" + secret.string() + "'\n"},
        {"media6.mp4", ReadBytes(secret)},
    };
    const std::string mp4 = Clip({kH264}, {}, "mp4");
    const std::string webm = Clip({kVp9}, {kOpus}, "webm");
    Pptx deck;
    deck.Media = {{"ppt/media/poster.png", PicturePng("0x336699", 160, 90), true}};
    for (const auto& h : hostile) {
        deck.Slides.push_back(MediaSlide(h.member, "a:videoFile", h.member));
        deck.Media.push_back({std::string("ppt/media/") + h.member, h.bytes, true});
    }
    const std::pair<const char*, std::string> controls[] = {
        {"film.mp4", mp4},
        {"film.webm", webm},
        {"film.mov", Clip({kH264}, {kAac}, "mov")},
        {"film.ogv", Clip({"-c:v", "libtheora"}, {"-c:a", "libvorbis"}, "ogv")},
    };
    for (const auto& [member, bytes] : controls) {
        deck.Slides.push_back(MediaSlide(member, "a:videoFile", member));
        deck.Media.push_back({std::string("ppt/media/") + member, bytes, true});
    }
    WriteBytes(decks.Path() / "Liste.pptx", PptxBytes(deck));

    const BinaryRun run = Export({"--width", "320", (decks.Path() / "Liste.pptx").string()});

    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string warnings;
    for (int slide = 1; slide <= 5; ++slide)
        warnings += "slidepub-export: warning: slide " + std::to_string(slide) +
                    ": the video ppt/media/" + hostile[slide - 1].member +
                    " is left out: it is a playlist, and the files it names are never read; the "
                    "slide shows its picture\n";
    warnings +=
        "slidepub-export: warning: slide 6: the video ppt/media/media6.mp4 is left out: it holds "
        "MPEG-TS, not the container its name says; the slide shows its picture\n";
    EXPECT_EQ(run.err, warnings);
    const std::string lines[] = {
        "slide 7: video ppt/media/film.mp4 copied as Liste_media001.mp4",
        "slide 8: video ppt/media/film.webm copied as Liste_media002.webm",
        "slide 9: video ppt/media/film.mov rewrapped as Liste_media003.mp4",
        "slide 10: video ppt/media/film.ogv converted to Liste_media004.webm",
    };
    for (const std::string& line : lines)
        EXPECT_NE(run.out.find("slidepub-export: " + line), std::string::npos) << run.out;

    std::vector<std::string> media;
    for (const std::string& file : FolderNames(tree.Transfer()))
        if (file.find("_media") != std::string::npos) media.push_back(file);
    EXPECT_EQ(media, (std::vector<std::string>{"Liste_media001.mp4", "Liste_media002.webm",
                                               "Liste_media003.mp4", "Liste_media004.webm"}));
    EXPECT_TRUE(ReadBytes(tree.Transfer() / "Liste_media001.mp4") == mp4);
    EXPECT_TRUE(ReadBytes(tree.Transfer() / "Liste_media002.webm") == webm);
    const std::string secretFrames = FramesMd5(secret);
    ASSERT_NE(secretFrames, "");
    for (const std::string& file : media)
        EXPECT_NE(FramesMd5(tree.Transfer() / file), secretFrames) << file;
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

// Without a working ffmpeg a video is left out with a warning and the
// export is written all the same; a stop while ffmpeg converts ends the run
// as the signal would, ffmpeg's whole group with it, nothing written.
TEST_F(MediaExport, AFailingMissingOrStoppedFfmpegLeavesTheSlidesTheirPictures) {
    Pptx deck;
    deck.Slides = {
        MediaSlide("H.264", "a:videoFile", "media1.mp4"),
        MediaSlide("AVI", "a:videoFile", "media2.avi", "<p:transition advTm=\"3000\"/>")};
    deck.Media = {{"ppt/media/poster.png", PicturePng("0x336699", 160, 90), true},
                  {"ppt/media/media1.mp4", Clip({kH264}, {}, "mp4"), true},
                  {"ppt/media/media2.avi", Clip({kMpeg4}, {kMp3}, "avi"), true}};
    const fs::path deckFile = decks.Path() / "Film.pptx";
    WriteBytes(deckFile, PptxBytes(deck));

    // An ffmpeg that fails: the H.264 video needs none and is copied.
    const fs::path failing = decks.Path() / "failing";
    WriteScript(failing / "ffmpeg", "exit 1\n");
    BinaryRun run = Export({"--width", "320", deckFile.string()},
                           {"PATH=" + failing.string() + ":/usr/bin:/bin"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err,
              "slidepub-export: warning: slide 2: the video ppt/media/media2.avi (MPEG-4/MP3 in "
              "AVI) is left out: ffmpeg could not convert it; the slide shows its picture\n");
    EXPECT_NE(run.out.find("slide 1: video ppt/media/media1.mp4 copied as Film_media001.mp4"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(fs::exists(tree.Transfer() / "Film_media001.mp4"));
    EXPECT_FALSE(fs::exists(tree.Transfer() / "Film_media002.webm"));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
    ClearTransfer();

    // No ffmpeg at all: every program of the system's folders but the two.
    const fs::path bare = decks.Path() / "bare";
    fs::create_directories(bare);
    for (const char* folder : {"/usr/bin", "/bin"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "ffmpeg" || name == "ffprobe" || fs::exists(bare / name)) continue;
            fs::create_symlink(entry.path(), bare / name);
        }
    }
    run = Export({"--width", "320", deckFile.string()}, {"PATH=" + bare.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (const char* slide :
         {"1: the video ppt/media/media1.mp4", "2: the video ppt/media/media2.avi"})
        EXPECT_NE(run.err.find(std::string("slidepub-export: warning: slide ") + slide +
                               " is left out: ffprobe and ffmpeg are not on PATH (install ffmpeg); "
                               "the slide shows its picture\n"),
                  std::string::npos)
            << run.err;
    EXPECT_EQ(run.out.find("video"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(tree.Transfer() / "Film_media001.mp4"));
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
    ClearTransfer();

    // Stopped while it converts: a stand-in that leaves a sleeper behind.
    const fs::path stalling = decks.Path() / "stalling";
    const fs::path started = decks.Path() / "started";
    const fs::path sleeper = decks.Path() / "sleeper.pid";
    WriteScript(stalling / "ffmpeg", "/bin/sleep 300 &\necho $! > '" + sleeper.string() +
                                         "'\n: > '" + started.string() + "'\nwait\n");
    StartOptions options;
    options.extraEnvironment = {"TMPDIR=" + tmp.Path().string(),
                                "PATH=" + stalling.string() + ":/usr/bin:/bin"};
    StartedProgram exporter(SLIDEPUB_EXPORT_TOOL, {"--width", "320", deckFile.string()},
                            tree.WorkDir(), options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(started) && !exporter.HasEnded() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(started));
    exporter.Signal(SIGTERM);
    run = exporter.Wait();
    EXPECT_EQ(run.exitStatus, 128 + SIGTERM) << run.err;
    EXPECT_EQ(run.out + run.err, "slidepub-export: stopped by SIGTERM; nothing was written\n");
    EXPECT_EQ(kill(std::stoi(ReadBytes(sleeper)), 0), -1);
    EXPECT_TRUE(FolderNames(tree.Transfer()).empty());
    EXPECT_TRUE(FolderNames(tmp.Path()).empty());
}

}  // namespace
