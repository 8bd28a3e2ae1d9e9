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
#include <utility>
#include <vector>

namespace {
// The blank line between Two and Three makes the lyric hold an empty row as well as timed ones. It
// is 40 bytes long, a figure the size test at the end depends on.
const std::string Lyric = "[00:01]One\r\n[00:02]Two\r\n\r\n[00:04]Three\r\n";

// Each byte is the one before it plus 131, modulo 256. No two neighbouring letters of "TAG", "ID3"
// or "LYRICSBEGIN" differ by that step, so the filler cannot contain a tag marker by chance. A new
// formula has to keep that property, or the searches for markers below may hit the audio.
std::string Audio() {
    std::string audio;
    for (int i = 0; i < 3000; ++i) {
        audio += static_cast<char>((i * 131 + 7) % 256);
    }
    return audio;
}

// The header is ten bytes and its last byte gives a body of 0x0A, ten bytes, which the v's fill.
// The literal contains zero bytes, so its length must be passed explicitly.
std::string Id3v2() {
    return std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'v');
}

// 3 + 125 makes the fixed 128 bytes of an ID3v1 tag. The final i is the genre byte, unlike the
// 0xFF that the writer puts in a tag it adds itself.
std::string Id3v1() {
    return "TAG" + std::string(125, 'i');
}

std::string Ape() {
    // An APEv2 tag of one item with its header: flags bit 31 (header present) in both.
    std::string items = std::string("\x05\x00\x00\x00\x00\x00\x00\x00", 8) + "Title" +
                        std::string(1, '\0') + "Hello";
    // The size covers the items and the footer but not the header: the item is 8 + 5 + 1 + 5 = 19
    // bytes, so the field says 51 while the whole tag takes 83.
    unsigned size = static_cast<unsigned>(items.size() + 32);
    auto block = [&](bool header) {
        std::string b = "APETAGEX";
        // Version, size, item count and flags. Header and footer differ only in bit 29, which
        // marks the header.
        unsigned words[4] = {2000, size, 1, header ? 0xA0000000u : 0x80000000u};
        for (unsigned w : words) {
            // Low byte first, as APE tags store their numbers.
            for (int k = 0; k < 4; ++k) {
                b += static_cast<char>((w >> (8 * k)) & 0xFF);
            }
        }
        return b + std::string(8, '\0');
    };
    return block(true) + items + block(false);
}

// Field lengths are written by hand: IND has 2 bytes and LYR has 20, the stamp's 7, the text's 11
// and the line end's 2. Changing the text means changing 00020 too.
std::string OldTag() {
    std::string block = "LYRICSBEGININD0000210LYR00020[00:09]Old old old\r\n";
    char size[8];
    // The six digits count from LYRICSBEGIN to the last field, here 49, and leave out themselves
    // and the closing LYRICS200.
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

// Locates the song's tags first, because the writer works from their positions in these same
// bytes. A refusal fails the calling test with the writer's reason but does not stop it, so the
// caller still gets whatever is in the output string.
std::string Embed(const std::string& song, const std::string& lyric, bool removeV1 = false,
                  const SongTitles& titles = SongTitles{}, TagWriteNotes* notes = nullptr) {
    SongTags tags;
    FindSongTags(song, &tags);
    std::string out, why;
    TagWriteNotes held;
    EXPECT_TRUE(
        WriteLyrics3Tag(song, tags, lyric, removeV1, titles, &out, notes ? notes : &held, &why))
        << why;
    return out;
}

// A Lyrics3 v2 tag of the fields given as name and data, in order.
std::string Lyrics3v2(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string block = "LYRICSBEGIN";
    for (const auto& f : fields) {
        char length[8];
        // Five digits limit a field to 99999 bytes; longer data would print a sixth digit and
        // shift everything behind it.
        snprintf(length, sizeof length, "%05u", static_cast<unsigned>(f.second.size()));
        block += f.first + length + f.second;
    }
    char size[8];
    snprintf(size, sizeof size, "%06u", static_cast<unsigned>(block.size()));
    return block + size + "LYRICS200";
}

// Returns the fields in the order they stand in the tag, so comparing the vectors checks order as
// well as content.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& song) {
    SongTags tags;
    FindSongTags(song, &tags);
    std::vector<Lyrics3Field> fields;
    EXPECT_TRUE(ReadLyrics3Fields(song, tags, &fields));
    std::vector<std::pair<std::string, std::string>> out;
    for (const Lyrics3Field& f : fields) {
        out.push_back(std::make_pair(f.Name, f.Data));
    }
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
    // The song is front and back joined; the split marks where the new tag must appear.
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
    // Stops here if the lyric shows nothing, since two empty views could otherwise match and prove
    // nothing.
    ASSERT_TRUE(PluginShows(expected));
    for (const Case& c : cases) {
        std::string song = c.front + c.back;
        std::string tagged = Embed(song, Lyric);
        // Every other byte stays where it was, the tag directly before the ID3v1 tag.
        ASSERT_EQ(0, tagged.compare(0, c.front.size(), c.front)) << c.name;
        // With an empty back this compares zero bytes and passes; the ID3v1 tag added in that case
        // is checked further down.
        ASSERT_EQ(0, tagged.compare(tagged.size() - c.back.size(), c.back.size(), c.back))
            << c.name;
        EXPECT_EQ(0, tagged.compare(c.front.size(), 11, "LYRICSBEGIN")) << c.name;
        EXPECT_TRUE(SameView(expected, ReadBack(tagged))) << c.name;

        // Positions are looked up again because the new tag has moved everything behind it.
        SongTags tags;
        FindSongTags(tagged, &tags);
        std::string field;
        ASSERT_TRUE(ReadLyricField(tagged, tags, &field)) << c.name;
        EXPECT_EQ(Lyric, field) << c.name;
        // A song without an ID3v1 tag gets one behind the new tag, which strip takes away again.
        EXPECT_EQ(c.back.empty(), tags.Id3v1Added) << c.name;
        // The two tags must touch, and the ID3v1 tag must end the file.
        EXPECT_EQ(tags.Lyrics3v2.End, tags.Id3v1.Start) << c.name;
        EXPECT_EQ(tagged.size(), tags.Id3v1.End) << c.name;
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
        // Stripping must also work on a tag the writer did not make, with no embedding first.
        EXPECT_EQ(c.without, Strip(c.song)) << c.name;
    }
}

TEST(TagWriter, ALyrics3v1TagIsFoundAndRemovedOnlyWhenAsked) {
    // Version 1 has no size digits and closes with LYRICSEND, so it is told from version 2 by its
    // ending.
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
    // An assertion, because the checks below index the first entry.
    ASSERT_EQ(expected.Count, back.Count);
    EXPECT_EQ(expected.Entries[0].StartTime, back.Entries[0].StartTime);
    EXPECT_EQ(expected.Entries[0].TextLength, back.Entries[0].TextLength);
}

TEST(TagWriter, NoFalseId3v1TagNearTheEnd) {
    // Readers take the first "TAG" among the last 131 bytes for the ID3v1 tag, when it stands
    // 124 to 128 bytes from the end. A last lyric line of "TAG" and 104 letters, and lyrics that
    // put "TAG" at each place around there, must leave the real tag the first.
    std::vector<std::string> lyrics;
    // If no ID3v1 tag followed and the lyric field came last, "TAG" would stand pad + 20 bytes
    // from the end: 3 for itself, the letters, 2 for the line end, and 15 for the size digits and
    // LYRICS200. Pads 104 to 108 give 124 to 128; the loop covers 110 to 135, both sides of that
    // range.
    for (int pad = 90; pad <= 115; ++pad) {
        lyrics.push_back("[00:01]A\r\n[00:02]TAG" + std::string(static_cast<size_t>(pad), 'x') +
                         "\r\n");
    }
    // The title starts at byte 3 of the ID3v1 tag, so this one would put a second "TAG" 125 bytes
    // from the end, and the next one 124, both within the readers' range.
    SongTitles tagTitle = {"TAG of a title", "", ""};
    SongTitles shiftedTitle = {"xTAG", "", ""};
    for (const std::string& lyric : lyrics) {
        for (const SongTitles& titles : {SongTitles{}, tagTitle, shiftedTitle}) {
            std::string tagged = Embed(Audio(), lyric, false, titles);
            // The search starts three bytes ahead of the ID3v1 tag, on the final "200" of
            // LYRICS200.
            size_t first = tagged.find("TAG", tagged.size() - 131);
            EXPECT_EQ(tagged.size() - 128, first) << lyric.size() << " " << titles.Title;
            PluginView expected;
            ParseWithPlugin(lyric, &expected);
            EXPECT_TRUE(SameView(expected, ReadBack(tagged)));
            EXPECT_EQ(Audio(), Strip(tagged));
        }
    }
}

TEST(TagWriter, TheAddedId3v1TagCarriesTheSongsNamesAndIsMarkedAsAdded) {
    struct Case {
        const char* name;
        SongTitles titles;
        // Expected bytes are Latin-1: the two UTF-8 bytes C3 A9 become the single byte E9. A title
        // with letters outside Latin-1 is left empty as a whole, without affecting the artist.
        const char* title; // as the tag holds them, zero-padded to 30 bytes
        const char* artist;
        const char* album;
    } cases[] = {
        {"ASCII", {"Night Bus", "The Pebbles", "Gravel"}, "Night Bus", "The Pebbles", "Gravel"},
        {"Latin-1 from UTF-8", {"Caf\xC3\xA9 na\xC3\xAFve", "", ""}, "Caf\xE9 na\xEFve", "", ""},
        {"beyond Latin-1 left out",
         {"\xD0\x9F\xD1\x96\xD1\x81\xD0\xBD\xD1\x8F", "Ann", ""},
         "",
         "Ann",
         ""},
        {"cut at 30 bytes",
         {std::string(40, 't'), "", ""},
         "tttttttttttttttttttttttttttttt",
         "",
         ""},
        {"a title that begins like a tag", {"TAGs", "", ""}, "", "", ""},
    };
    for (const Case& c : cases) {
        TagWriteNotes notes;
        std::string tagged = Embed(Audio(), Lyric, false, c.titles, &notes);
        EXPECT_TRUE(notes.AddedId3v1) << c.name;
        std::string id3v1 = tagged.substr(tagged.size() - 128);
        auto field = [&](size_t at) { return id3v1.substr(at, 30); };
        // The text must be at most 30 bytes, or the subtraction wraps round to a huge count.
        auto padded = [](const char* text) {
            std::string s = text;
            return s + std::string(30 - s.size(), '\0');
        };
        EXPECT_EQ(padded(c.title), field(3)) << c.name;
        EXPECT_EQ(padded(c.artist), field(33)) << c.name;
        EXPECT_EQ(padded(c.album), field(63)) << c.name;
        // Byte 127 is the genre, and 0xFF means none is set.
        EXPECT_EQ('\xFF', id3v1[127]) << c.name;
        EXPECT_EQ(Audio(), Strip(tagged)) << c.name;
    }
    // Changed by another program since, the tag is the user's: strip leaves it.
    std::string tagged = Embed(Audio(), Lyric, false, SongTitles{"Night Bus", "", ""});
    std::string edited = tagged;
    edited[edited.size() - 128 + 93] = '1'; // a year
    SongTags tags;
    FindSongTags(edited, &tags);
    // The genre byte is still 0xFF here, so that byte alone must not make a tag count as added.
    EXPECT_FALSE(tags.Id3v1Added);
    EXPECT_EQ(Audio() + edited.substr(edited.size() - 128), Strip(edited));
    // An ID3v1 tag of the song's own stays behind the new tag, untouched, and strip keeps it.
    TagWriteNotes notes;
    std::string own = Embed(Audio() + Id3v1(), Lyric, false, SongTitles{"Else", "", ""}, &notes);
    EXPECT_FALSE(notes.AddedId3v1);
    EXPECT_EQ(Id3v1(), own.substr(own.size() - 128));
}

TEST(TagWriter, KeepsEveryFieldOfTheOldTagButItsLyricAndUpdatesInd) {
    // The INF text contains what looks like a LYR field, so fields have to be walked by their
    // lengths; a search for the name would find the wrong place.
    std::string old = Lyrics3v2({{"IND", "100"},
                                 {"EAL", "Gravel Roads"},
                                 {"EAR", "The Pebbles"},
                                 {"ETT", "Night Bus"},
                                 {"INF", "Made up for a test. LYR00005hello"},
                                 {"AUT", "Nobody"},
                                 {"LYR", "[00:09]Old old old\r\n"}});
    for (const std::string& back : {std::string(), Id3v1()}) {
        TagWriteNotes notes;
        std::string tagged = Embed(Audio() + old + back, Lyric, false, SongTitles{}, &notes);
        // The new lyric goes directly behind IND and the others keep their order. IND keeps its
        // three characters; the second turns to 1 because the new lyric has time stamps.
        std::vector<std::pair<std::string, std::string>> want = {
            {"IND", "110"},          {"LYR", Lyric},
            {"EAL", "Gravel Roads"}, {"EAR", "The Pebbles"},
            {"ETT", "Night Bus"},    {"INF", "Made up for a test. LYR00005hello"},
            {"AUT", "Nobody"}};
        EXPECT_EQ(want, Fields(tagged));
        // IND counts as kept although its value changed; the replaced LYR is not listed.
        EXPECT_EQ((std::vector<std::string>{"IND", "EAL", "EAR", "ETT", "INF", "AUT"}),
                  notes.KeptFields);
        PluginView expected;
        ParseWithPlugin(Lyric, &expected);
        EXPECT_TRUE(SameView(expected, ReadBack(tagged)));
        // Strip takes the whole tag, kept fields included, and the ID3v1 tag too when the writer
        // added it.
        EXPECT_EQ(Audio() + back, Strip(tagged));
    }
    // Without IND, the new tag has one; a short lyric padded only as far as the fields behind it
    // do not already reach.
    std::string tagged =
        Embed(Audio() + Lyrics3v2({{"LYR", "x"}, {"AUT", "Somebody else"}}), "[00:01]A\r\n\r\n");
    // The AUT field puts 21 bytes behind the lyric, enough that its 12 bytes must come back
    // without padding.
    std::vector<std::pair<std::string, std::string>> want = {
        {"IND", "11"}, {"LYR", "[00:01]A\r\n\r\n"}, {"AUT", "Somebody else"}};
    EXPECT_EQ(want, Fields(tagged));
    EXPECT_TRUE(PluginShows(ReadBack(tagged)));
}

TEST(TagWriter, AnOldTagWhoseFieldsCannotBeReadIsNotReplaced) {
    SongTags tags;
    std::string song = Audio() + Lyrics3v2({{"IND", "11"}, {"LYR", "[00:01]A\r\n"}});
    // Counting back from the end, 15 bytes are size digits and LYRICS200 and 10 are the lyric, so
    // this hits the 1 of "00010". The block size stays right, which is why the tag is still found.
    song[song.size() - 15 - 10 - 2] = 'x'; // a length digit of the lyric field
    FindSongTags(song, &tags);
    ASSERT_TRUE(tags.Lyrics3v2.Found);
    std::string out, why;
    TagWriteNotes notes;
    EXPECT_FALSE(WriteLyrics3Tag(song, tags, Lyric, false, SongTitles{}, &out, &notes, &why));
    EXPECT_NE(std::string::npos, why.find("cannot be read")) << why;
}

TEST(SongShape, AnMp3BeginsWithAnId3v2HeaderOrTwoFramesInARow) {
    // The literal is split because a zero escape followed by a digit would be read as one octal
    // escape. The byte-order mark FF FE has the eleven set bits that open an MPEG frame header, so
    // this text resembles a frame start.
    std::string utf16("\xFF\xFE[\0"
                      "0\0"
                      "0\0:\0"
                      "0\0"
                      "1\0]\0",
                      16);
    // The MPEG 2 case is exact: 64 kbit/s at 22.05 kHz gives 72 * 64000 / 22050, a frame of 208
    // bytes, so the second header must follow 4 + 204 bytes after the first.
    struct Case {
        const char* name;
        std::string bytes;
        bool mp3;
    } cases[] = {
        {"ID3v2 and audio", Id3v2() + MpegAudio(3), true},
        {"ID3v2 alone", Id3v2(), true},
        {"frames", MpegAudio(3), true},
        {"frames behind some junk", std::string(1000, '\0') + MpegAudio(2), true},
        {"MPEG 2 layer III frames",
         std::string("\xFF\xF3\x80\x00", 4) + std::string(204, '\0') +
             std::string("\xFF\xF3\x80\x00", 4),
         true},
        {"one frame alone", MpegAudio(1), false},
        {"an LRC file", "[00:01]One\r\n[00:02]Two\r\n", false},
        {"UTF-16 with a byte-order mark", utf16 + utf16, false},
        {"Cyrillic of code page 1251", std::string(600, '\xFF'), false},
        {"a bad ID3v2 size", std::string("ID3\x03\x00\x00\x80\x00\x00\x00", 10), false},
        {"empty", "", false},
    };
    // The false cases come close on purpose: FF is a letter in code page 1251 and also begins a
    // frame header, and the bad ID3v2 size has a byte with its top bit set, which that format does
    // not allow.
    for (const Case& c : cases) {
        EXPECT_EQ(c.mp3, LooksLikeMp3(c.bytes)) << c.name;
    }
}

TEST(TagWriter, RefusesWhatTheFieldCannotHold) {
    SongTags tags;
    std::string song = Audio();
    FindSongTags(song, &tags);
    std::string out, why;
    TagWriteNotes notes;
    SongTitles none;
    // 99999 bytes is the most that five length digits can express; one more must be refused.
    EXPECT_TRUE(
        WriteLyrics3Tag(song, tags, std::string(99999, 'x'), false, none, &out, &notes, &why));
    EXPECT_FALSE(
        WriteLyrics3Tag(song, tags, std::string(100000, 'x'), false, none, &out, &notes, &why));
    EXPECT_NE(std::string::npos, why.find("99999"));
    // The explicit length of 10 keeps the zero byte and the B behind it in the string; a lyric
    // with a zero byte is refused.
    EXPECT_FALSE(WriteLyrics3Tag(song, tags, std::string("[00:01]A\0B", 10), false, none, &out,
                                 &notes, &why));
    // Fields of an old tag that, with the new lyric, pass what the tag's six size digits count.
    std::vector<std::pair<std::string, std::string>> large(10, {"INF", std::string(99990, 'i')});
    // The old tag just fits: ten fields of 8 + 99990 bytes and the 11 of LYRICSBEGIN make 999991.
    // The new lyric field alone adds 8 + 40, which passes 999999.
    std::string big = Audio() + Lyrics3v2(large) + Id3v1();
    FindSongTags(big, &tags);
    ASSERT_TRUE(tags.Lyrics3v2.Found);
    EXPECT_FALSE(WriteLyrics3Tag(big, tags, Lyric, false, none, &out, &notes, &why));
    EXPECT_NE(std::string::npos, why.find("999999")) << why;
}

TEST(TagWriter, ADamagedFooterIsReportedNotTakenForATag) {
    // The claimed 999999 bytes would begin far ahead of the start of this song of about three
    // thousand bytes, so the footer cannot belong to a whole tag.
    std::string song = Audio() + "LYRICSBEGIN" + "999999LYRICS200" + Id3v1();
    SongTags tags;
    FindSongTags(song, &tags);
    EXPECT_FALSE(tags.Lyrics3v2.Found);
    EXPECT_TRUE(tags.DamagedLyrics3v2);
}
