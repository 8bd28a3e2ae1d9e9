// The Lyrics3 v2 tag writer, read back with the plug-in's own tag reader: songs with and without
// ID3v1, with an old tag, with ID3v2 and APE tags around the audio.
#include "lyrictool/song_tags.h"
#include "lyrictool/convert.h"
#include "lyrictool/plugin_view.h"
#include "lyrics/lyrics3.h"
#include "tests/support/test_files.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace {
const std::string Lyric = "[00:01]One\r\n[00:02]Two\r\n\r\n[00:04]Three\r\n";

std::string Audio() {
    std::string audio;
    for (int i = 0; i < 3000; ++i) {
        audio += static_cast<char>((i * 131 + 7) % 256);
    }
    return audio;
}

std::string Id3v2() {
    return std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'v');
}

std::string Id3v1() {
    return "TAG" + std::string(125, 'i');
}

std::string Ape() {
    // An APEv2 tag of one item with its header: flags bit 31 (header present) in both.
    std::string items = std::string("\x05\x00\x00\x00\x00\x00\x00\x00", 8) + "Title" +
                        std::string(1, '\0') + "Hello";
    unsigned size = static_cast<unsigned>(items.size() + 32);
    auto block = [&](bool header) {
        std::string b = "APETAGEX";
        unsigned words[4] = {2000, size, 1, header ? 0xA0000000u : 0x80000000u};
        for (unsigned w : words) {
            for (int k = 0; k < 4; ++k) {
                b += static_cast<char>((w >> (8 * k)) & 0xFF);
            }
        }
        return b + std::string(8, '\0');
    };
    return block(true) + items + block(false);
}

std::string OldTag() {
    std::string block = "LYRICSBEGININD0000210LYR00020[00:09]Old old old\r\n";
    char size[8];
    snprintf(size, sizeof size, "%06u", static_cast<unsigned>(block.size()));
    return block + size + "LYRICS200";
}

// Writes the song as a file and reads it with the plug-in's reader.
PluginView ReadBack(const std::string& song) {
    std::string path = NewTestRoot() + "Song.mp3";
    WriteTestFile(path, song);
    PluginView view;
    CopyPluginTimeline(ReadLyrics3Tag(path.c_str()), &view);
    return view;
}

std::string Embed(const std::string& song, const std::string& lyric, bool removeV1 = false) {
    SongTags tags;
    FindSongTags(song, &tags);
    std::string out, why;
    EXPECT_TRUE(WriteLyrics3Tag(song, tags, lyric, removeV1, &out, &why)) << why;
    return out;
}

std::string Strip(const std::string& song, bool removeV1 = false) {
    SongTags tags;
    FindSongTags(song, &tags);
    std::string out;
    RemoveLyrics3Tags(song, tags, removeV1, &out);
    return out;
}
} // namespace

TEST(TagWriter, EmbedThenThePluginReadsTheLyricAndStripGivesTheSongBack) {
    struct Case {
        const char* name;
        std::string front; // ahead of the new tag's place
        std::string back;  // behind it
    } cases[] = {
        {"bare audio", Audio(), ""},
        {"ID3v1", Audio(), Id3v1()},
        {"ID3v2 and ID3v1", Id3v2() + Audio(), Id3v1()},
        {"ID3v2, APE and ID3v1", Id3v2() + Audio() + Ape(), Id3v1()},
        {"APE at the end", Audio() + Ape(), ""},
    };
    PluginView expected;
    ParseWithPlugin(Lyric, &expected);
    ASSERT_TRUE(PluginShows(expected));
    for (const Case& c : cases) {
        std::string song = c.front + c.back;
        std::string tagged = Embed(song, Lyric);
        // Every other byte stays where it was, the tag directly before the ID3v1 tag.
        ASSERT_EQ(0, tagged.compare(0, c.front.size(), c.front)) << c.name;
        ASSERT_EQ(0, tagged.compare(tagged.size() - c.back.size(), c.back.size(), c.back))
            << c.name;
        EXPECT_EQ(0, tagged.compare(c.front.size(), 11, "LYRICSBEGIN")) << c.name;
        EXPECT_TRUE(SameView(expected, ReadBack(tagged))) << c.name;

        SongTags tags;
        FindSongTags(tagged, &tags);
        std::string field;
        ASSERT_TRUE(ReadLyricField(tagged, tags, &field)) << c.name;
        EXPECT_EQ(Lyric, field) << c.name;
        EXPECT_EQ(song, Strip(tagged)) << c.name;
    }
}

TEST(TagWriter, AnOldTagIsReplacedWhereverItStands) {
    std::string audio = Audio();
    struct Case {
        const char* name;
        std::string song;
        std::string without; // the song once the old tag is gone
    } cases[] = {
        {"before ID3v1", audio + OldTag() + Id3v1(), audio + Id3v1()},
        {"at the end", audio + OldTag(), audio},
        {"before an APE tag", audio + OldTag() + Ape() + Id3v1(), audio + Ape() + Id3v1()},
    };
    PluginView expected;
    ParseWithPlugin(Lyric, &expected);
    for (const Case& c : cases) {
        std::string tagged = Embed(c.song, Lyric);
        EXPECT_EQ(std::string::npos, tagged.find("Old old")) << c.name;
        EXPECT_TRUE(SameView(expected, ReadBack(tagged))) << c.name;
        EXPECT_EQ(c.without, Strip(tagged)) << c.name;
        EXPECT_EQ(c.without, Strip(c.song)) << c.name;
    }
}

TEST(TagWriter, ALyrics3v1TagIsFoundAndRemovedOnlyWhenAsked) {
    std::string v1 = "LYRICSBEGIN[00:01]Old\r\n[00:02]Tag\r\nLYRICSEND";
    std::string song = Audio() + v1 + Id3v1();
    SongTags tags;
    FindSongTags(song, &tags);
    ASSERT_TRUE(tags.Lyrics3v1.Found);
    EXPECT_FALSE(tags.Lyrics3v2.Found);
    EXPECT_EQ(song, Strip(song));
    EXPECT_EQ(Audio() + Id3v1(), Strip(song, true));
    std::string replaced = Embed(song, Lyric, true);
    EXPECT_EQ(std::string::npos, replaced.find("LYRICSEND"));
    EXPECT_TRUE(PluginShows(ReadBack(replaced)));
}

TEST(TagWriter, AShortLyricStillReachesThePluginsReader) {
    // A field this short would end too near the block's end for the reader; blank lines pad it.
    std::string tiny = "[00:01]A\r\n\r\n";
    PluginView expected;
    ParseWithPlugin(tiny, &expected);
    ASSERT_TRUE(PluginShows(expected));
    PluginView back = ReadBack(Embed(Audio() + Id3v1(), tiny));
    EXPECT_TRUE(PluginShows(back));
    ASSERT_EQ(expected.Count, back.Count);
    EXPECT_EQ(expected.Entries[0].StartTime, back.Entries[0].StartTime);
    EXPECT_EQ(expected.Entries[0].TextLength, back.Entries[0].TextLength);
}

TEST(TagWriter, ALyricWhoseBytesWouldPassForAnId3v1TagIsMovedOutOfTheWay) {
    // 200 bytes with "TAG" where, without an ID3v1 tag, a reader looks for one.
    std::string lyric =
        "[00:01]A\r\n[00:02]" + std::string(70, 'x') + "TAG" + std::string(108, 'y') + "\r\n";
    ASSERT_EQ(200u, lyric.size());
    std::string tagged = Embed(Audio(), lyric);
    EXPECT_NE(0, tagged.compare(tagged.size() - 128, 3, "TAG"));
    PluginView expected;
    ParseWithPlugin(lyric, &expected);
    EXPECT_TRUE(SameView(expected, ReadBack(tagged)));
    EXPECT_EQ(Audio(), Strip(tagged));
}

TEST(TagWriter, RefusesWhatTheFieldCannotHold) {
    SongTags tags;
    std::string song = Audio();
    FindSongTags(song, &tags);
    std::string out, why;
    EXPECT_TRUE(WriteLyrics3Tag(song, tags, std::string(99999, 'x'), false, &out, &why));
    EXPECT_FALSE(WriteLyrics3Tag(song, tags, std::string(100000, 'x'), false, &out, &why));
    EXPECT_NE(std::string::npos, why.find("99999"));
    EXPECT_FALSE(WriteLyrics3Tag(song, tags, std::string("[00:01]A\0B", 10), false, &out, &why));
}

TEST(TagWriter, ADamagedFooterIsReportedNotTakenForATag) {
    std::string song = Audio() + "LYRICSBEGIN" + "999999LYRICS200" + Id3v1();
    SongTags tags;
    FindSongTags(song, &tags);
    EXPECT_FALSE(tags.Lyrics3v2.Found);
    EXPECT_TRUE(tags.DamagedLyrics3v2);
}
