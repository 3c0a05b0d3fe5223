// What the exporter and the check make of a video before and after ffprobe
// reads it: the file's first bytes, ffprobe's answer, and whether the
// container found is the one the name promises.
#include "exporter/media/video_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(VideoProbe, TheHeadTellsTheFamilyAndAPlaylist) {
    const struct {
        std::string head;
        MediaHead sniffed;
    } cases[] = {
        {"\0\0\0\x20"
         "ftypisom\0\0\x02\0"s,
         MediaHead::Mp4},
        {"\0\0\0\x14"
         "ftypqt  \0\0\0\0"s,
         MediaHead::Mov},
        {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"s, MediaHead::WebM},
        {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x88matroska"s, MediaHead::Matroska},
        // The DocType's size reaches past the head.
        {"\x1A\x45\xDF\xA3\x42\x82\xFF"
         "webm"s,
         MediaHead::Other},
        {"\x1A\x45\xDF\xA3"s, MediaHead::Other},
        {"OggS\0\x02"s, MediaHead::Other},
        {"", MediaHead::Other},
        // Playlists and lists of other files, however they begin.
        {"#EXTM3U\n#EXTINF:2,\nfile:///srv/secret.ts\n", MediaHead::Playlist},
        {"\xEF\xBB\xBF  \r\n#extm3u\n../../secret.ts\n", MediaHead::Playlist},
        {"#EXTINF:2,\nsecret.ts\n", MediaHead::Playlist},
        {"ffconcat version 1.0\nfile 'secret.ts'\n", MediaHead::Playlist},
        {"[playlist]\nFile1=/srv/secret.ts\n", MediaHead::Playlist},
        {"<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">",
         MediaHead::Playlist},
        {"v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\n", MediaHead::Playlist},
        {"<?xml version=\"1.0\"?><svg/>", MediaHead::Other},
        {"no video at all, whatever the name says", MediaHead::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(SniffMediaHead(c.head), c.sniffed) << c.head;
}

TEST(VideoProbe, TheAnswerGivesTheFirstPictureAndSound) {
    const std::string answer =
        "[STREAM]\nindex=0\ncodec_name=mjpeg\ncodec_type=video\npix_fmt=yuvj420p\n"
        "DISPOSITION:attached_pic=1\n[/STREAM]\n"
        "[STREAM]\r\nindex=1\r\ncodec_name=h264\r\ncodec_type=video\r\npix_fmt=yuv420p\r\n"
        "DISPOSITION:attached_pic=0\r\n[/STREAM]\r\n"
        "[STREAM]\nindex=2\ncodec_name=aac\ncodec_type=audio\n[/STREAM]\n"
        "[FORMAT]\nformat_name=mov,mp4,m4a,3gp,3g2,mj2\nduration=2.4996\n[/FORMAT]\n";
    VideoFacts facts;
    ASSERT_TRUE(ReadProbeAnswer(answer, MediaHead::Mp4, facts));
    EXPECT_EQ(facts.Demuxer, "mov");
    EXPECT_EQ(facts.Format, "MP4");
    EXPECT_EQ(facts.Container, VideoContainer::Mp4);
    EXPECT_EQ(facts.VideoCodec, "h264");
    EXPECT_EQ(facts.VideoStream, 1);
    EXPECT_EQ(facts.AudioCodec, "aac");
    EXPECT_EQ(facts.AudioStream, 2);
    EXPECT_EQ(facts.DurationMs, 2500);
    ASSERT_TRUE(ReadProbeAnswer(answer, MediaHead::Mov, facts));
    EXPECT_EQ(facts.Format, "MOV");
    EXPECT_EQ(facts.Container, VideoContainer::Other);

    EXPECT_FALSE(
        ReadProbeAnswer("[FORMAT]\nformat_name=mpegts\n[/FORMAT]\n", MediaHead::Other, facts));
    EXPECT_EQ(facts.Format, "MPEG-TS");
    EXPECT_FALSE(ReadProbeAnswer("", MediaHead::Other, facts));
    EXPECT_EQ(facts.Demuxer, "");
}

TEST(VideoProbe, TheContainerMustBeTheOneTheNamePromises) {
    const struct {
        const char* demuxer;
        const char* name;
        bool agrees;
    } cases[] = {
        {"mov", "deck-1.mp4", true},    {"mov", "ppt/media/Film.MOV", true},
        {"m4v", "clip.m4v", true},      {"matroska", "clip.webm", true},
        {"matroska", "clip.mkv", true}, {"ogg", "clip.ogv", true},
        {"asf", "clip.wmv", true},      {"mpegvideo", "clip.mpg", true},
        {"mpegts", "clip.mp4", false},  {"avi", "clip.mp4", false},
        {"mov", "clip.webm", false},    {"matroska", "clip.ogg", false},
        {"mpegts", "clip.ts", true},    {"avi", "Media/clip", true},
        {"avi", "clip.bin", true},      {"mov", "a.mp4/clip", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DemuxerAgreesWithName(c.demuxer, c.name), c.agrees) << c.demuxer << " " << c.name;
}

// ffprobe and ffmpeg are told where they may read from and how, before the
// file, which they may take for nothing but a file.
TEST(VideoProbe, TheInputIsAFileOfAMediaContainerAlone) {
    EXPECT_EQ(MediaInputArguments("/tmp/a:b.mp4", "mov"),
              (std::vector<std::string>{"-protocol_whitelist", "file", "-format_whitelist",
                                        kMediaDemuxers, "-f", "mov", "-i", "file:/tmp/a:b.mp4"}));
    EXPECT_EQ(MediaInputArguments("x.mp4").back(), "file:x.mp4");
    for (const char* reader : {"hls", "concat", "image2", "dash", "lavfi", "http", "tcp"})
        EXPECT_EQ(("," + std::string(kMediaDemuxers) + ",").find("," + std::string(reader) + ","),
                  std::string::npos)
            << reader;
}

}  // namespace
