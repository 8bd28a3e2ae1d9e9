// The tag reader against songs made by a real encoder and tagger (make-tagged-songs.py, run by
// the test fixture): every tag kind a lyric hides in, the odd forms found on users' disks, and
// files that are no song. Each synced lyric is also carried through the converter and read back
// by the plug-in's own parser, as the companion program will use it.
#ifdef _WIN32
#include "lyrictool/charsets.h"
#include "lyrictool/convert.h"
#include "lyrictool/tag_reader.h"
#include "lyrictool/unicode.h"
#include "tests/lyrictool/shown_rows.h"
#include "tests/support/test_files.h"
#include "lyrics/timeline.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace {
// The songs' lyric, as the generator writes it into most of them.
const char* const SongLrc = "[00:01.00]Lanterns hum below the pier\n"
                            "[00:04.50]Copper gulls are counting tides\n"
                            "[00:09.25]Nobody folds the morning twice\n";
const char* const SongRows = "00:01 Lanterns hum below the pier|00:05 Copper gulls are counting "
                             "tides|00:09 Nobody folds the morning twice|";
const char* const SongPlain = "Pebbles argue with the rain\nThe kettle keeps its secret\n";

std::string SongPath(const std::string& name) {
    std::string path = std::string("Z:") + SORIVEL_TAGGED_SONGS + "/" + name;
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

struct SongCase {
    const char* File;
    const char* SyncedFrom; // "" when the song holds no synced lyric
    const char* SyncedLrc;  // null: the songs' usual lyric
    const char* Rows;       // what the plug-in shows after conversion; null: the usual rows
    const char* Charset;
    const char* PlainFrom; // "" when the song holds no plain lyric
    const char* Title;     // "" when the tags name none
    const char* Artist;
    const char* Album;
    const char* ReasonPart; // a note the reader must give; "" when none
};

class ReadsSong : public testing::TestWithParam<SongCase> {};

TEST_P(ReadsSong, NamesLengthAndLyricsAsTaggedAndTheSyncedOneShowsAfterConversion) {
    const SongCase& c = GetParam();
    const std::string path = SongPath(c.File);
    const std::string before = ReadTestFile(path);
    ASSERT_NE("", before) << "the generator made no " << c.File;
    SongFacts facts;
    ASSERT_TRUE(ReadSongFacts(path, &facts)) << facts.Reason;
    EXPECT_TRUE(facts.Readable);
    EXPECT_EQ(3, facts.LengthSeconds);
    EXPECT_EQ(c.Title, facts.Title);
    EXPECT_EQ(c.Artist, facts.Artist);
    EXPECT_EQ(c.Album, facts.Album);
    EXPECT_EQ(c.SyncedFrom, facts.SyncedFrom);
    EXPECT_EQ(c.PlainFrom, facts.PlainFrom);
    if (*c.PlainFrom != '\0') {
        EXPECT_EQ(SongPlain, facts.PlainLyrics);
    } else {
        EXPECT_EQ("", facts.PlainLyrics);
    }
    if (*c.ReasonPart != '\0') {
        EXPECT_NE(std::string::npos, facts.Reason.find(c.ReasonPart)) << facts.Reason;
    } else {
        EXPECT_EQ("", facts.Reason);
    }
    // Reading changes nothing and leaves no handle open.
    EXPECT_TRUE(NoOneHoldsTestFile(path));
    EXPECT_EQ(before, ReadTestFile(path));
    if (*c.SyncedFrom == '\0') {
        EXPECT_EQ("", facts.SyncedLrc);
        return;
    }
    EXPECT_EQ(c.SyncedLrc ? c.SyncedLrc : SongLrc, facts.SyncedLrc);
    const int codePage = CodePageOfRow(FindCharsetRow(c.Charset));
    ConvertOptions options = {codePage, false};
    ConvertResult converted;
    ConvertLyric(facts.SyncedLrc, options, &converted);
    ASSERT_TRUE(converted.Ok) << converted.Reason;
    EXPECT_EQ(c.Rows ? c.Rows : SongRows, Utf8FromCodePage(codePage, Shown(converted.View)));
}

const char* const T = "Harbour Arithmetic";
const char* const A = "The Velvet Abacus";
const char* const L = "Tin Almanac";

const char* const LongLrc = "[00:01.00]Lanterns hum below the pier\n"
                            "[00:04.50]Copper gulls are counting tides\n"
                            "[00:09.25]Nobody folds the morning twice\n"
                            "[00:12.00]A longer line that makes the frame pass 127 bytes\n"
                            "[00:13.00]A longer line that makes the frame pass 127 bytes\n"
                            "[00:14.00]A longer line that makes the frame pass 127 bytes\n"
                            "[00:15.00]A longer line that makes the frame pass 127 bytes\n"
                            "[00:16.00]A longer line that makes the frame pass 127 bytes\n"
                            "[00:17.00]A longer line that makes the frame pass 127 bytes\n"
                            "[00:18.00]A longer line that makes the frame pass 127 bytes\n"
                            "[00:19.00]A longer line that makes the frame pass 127 bytes\n";
const char* const LongRows = "00:01 Lanterns hum below the pier|00:05 Copper gulls are counting "
                             "tides|00:09 Nobody folds the morning twice|"
                             "00:12 A longer line that makes the frame pass 127 bytes|"
                             "00:13 A longer line that makes the frame pass 127 bytes|"
                             "00:14 A longer line that makes the frame pass 127 bytes|"
                             "00:15 A longer line that makes the frame pass 127 bytes|"
                             "00:16 A longer line that makes the frame pass 127 bytes|"
                             "00:17 A longer line that makes the frame pass 127 bytes|"
                             "00:18 A longer line that makes the frame pass 127 bytes|"
                             "00:19 A longer line that makes the frame pass 127 bytes|";
const char* const CyrillicLrc = "[00:02.00]Ветер считает ложки\n"
                                "[00:05.50]Сова чинит зонтик\n"
                                "[00:08.00]Ложка спит в тумане\n";
const char* const CyrillicRows =
    "00:02 Ветер считает ложки|00:06 Сова чинит зонтик|00:08 Ложка спит в тумане|";

INSTANTIATE_TEST_SUITE_P(
    TagKinds, ReadsSong,
    testing::Values(
        // Each SYLT text stands before its stamp and pairs with the stamp behind it.
        SongCase{"sylt-ms.mp3", "ID3v2 SYLT", nullptr, nullptr, "Western", "ID3v2 USLT", T, A, L,
                 ""},
        // MPEG-1 layer III frames are 1152 samples: 1723 at 44.1 kHz are 45.012 s.
        SongCase{"sylt-frames.mp3", "ID3v2 SYLT",
                 "[00:00.00]First frame\n[00:45.01]Forty-five seconds on\n",
                 "00:01 First frame|00:45 Forty-five seconds on|", "Western", "", T, A, L, ""},
        // MPEG-2 frames are half as long: 100 at 22.05 kHz are 2.612 s.
        SongCase{"sylt-frames-mpeg2.mp3", "ID3v2 SYLT",
                 "[00:02.61]Half-sized frames\n[00:52.24]Later still\n",
                 "00:03 Half-sized frames|00:52 Later still|", "Western", "", T, A, L, ""},
        SongCase{"sylt-words.mp3", "ID3v2 SYLT",
                 "[00:02.00]Moths in overcoats\n[00:06.00]Sweep the stairs\n",
                 "00:02 Moths in overcoats|00:06 Sweep the stairs|", "Western", "", T, A, L, ""},
        SongCase{"sylt-kinds.mp3", "ID3v2 SYLT", nullptr, nullptr, "Western", "", T, A, L, ""},
        SongCase{"uslt-utf16.mp3", "ID3v2 USLT", CyrillicLrc, CyrillicRows, "Russian", "", T, A, L,
                 ""},
        SongCase{"uslt-empty-desc.mp3", "ID3v2 USLT", nullptr, nullptr, "Western", "", T, A, L, ""},
        SongCase{"v24-plain-sizes.mp3", "ID3v2 USLT", LongLrc, LongRows, "Western", "", T, A, L,
                 ""},
        SongCase{"v22-slt.mp3", "ID3v2.2 SLT", nullptr, nullptr, "Western", "ID3v2.2 ULT", T, "",
                 "", ""},
        SongCase{"ape.mp3", "APE Lyrics", nullptr, nullptr, "Western", "", T, A, L, ""},
        SongCase{"ape-plain.wv", "", nullptr, nullptr, "Western", "APE Lyrics", T, "", "", ""},
        SongCase{"vorbis.flac", "Vorbis SYNCEDLYRICS", nullptr, nullptr, "Western",
                 "Vorbis UNSYNCEDLYRICS", T, A, L, ""},
        SongCase{"vorbis.ogg", "Vorbis LYRICS", nullptr, nullptr, "Western", "", T, A, "", ""},
        SongCase{"vorbis.opus", "Vorbis SYNCEDLYRICS", nullptr, nullptr, "Western", "", T, "", "",
                 ""},
        SongCase{"mp4.m4a", "MP4 \xC2\xA9lyr", nullptr, nullptr, "Western", "", T, A, L, ""},
        SongCase{"asf-synced.wma", "ASF WM/Lyrics_Synchronised", nullptr, nullptr, "Western",
                 "ASF WM/Lyrics", T, A, L, ""},
        SongCase{"asf-lrc.wma", "ASF WM/Lyrics", nullptr, nullptr, "Western", "", T, "", "", ""},
        // A name beyond the ANSI code page opens by its wide form.
        SongCase{"\xE5\xA4\x9C\xE3\x81\xAE\xE6\xAD\x8C.mp3", "ID3v2 SYLT", nullptr, nullptr,
                 "Western", "", T, A, L, ""},
        // Tags found but of no use: a reason each, and the rest of the song still read.
        SongCase{"wav-frames.wav", "", nullptr, nullptr, "Western", "", T, A, L,
                 "ID3v2 SYLT counts time in MPEG frames, but the audio is not MPEG"},
        SongCase{"damaged-sylt.mp3", "", nullptr, nullptr, "Western", "", T, A, L,
                 "ID3v2 SYLT holds no timed text"},
        SongCase{"damaged-asf.wma", "", nullptr, nullptr, "Western", "", T, "", "",
                 "ASF WM/Lyrics_Synchronised is damaged: its lyric data runs past its end"}),
    [](const testing::TestParamInfo<SongCase>& info) {
        // The file's name in letters and digits, so a failure names its song.
        std::string name;
        for (const char* p = info.param.File; *p != '\0'; ++p) {
            bool letter =
                (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
            name += letter ? *p : '_';
        }
        return name;
    });

TEST(ReadsSong, AFileThatIsNoSongIsUnreadableWithItsReason) {
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {SongPath("not-a-song.mp3"), "no MPEG audio can be read in it (damaged, or not a song)"},
        {SongPath("empty.flac"), "no audio in a known format can be read in it"},
        {SongPath("missing.mp3"), "the file does not exist"},
        {SongPath("no-such-folder/missing.mp3"), "the file does not exist"},
        {SongPath(""), "it is a folder, not a song"},
    };
    for (const Case& c : cases) {
        SongFacts facts;
        facts.Title = "left from before";
        EXPECT_FALSE(ReadSongFacts(c.path, &facts)) << c.path;
        EXPECT_FALSE(facts.Readable);
        EXPECT_NE(std::string::npos, facts.Reason.find(c.reason)) << c.path << ": " << facts.Reason;
        EXPECT_EQ("", facts.Title);
        EXPECT_EQ("", facts.SyncedLrc);
        EXPECT_EQ(0, facts.LengthSeconds);
    }
}

TEST(ReadsSong, ASongAnotherProgramHoldsShutIsReportedInUse) {
    const std::string path = SongPath("sylt-ms.mp3");
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    SongFacts facts;
    EXPECT_FALSE(ReadSongFacts(path, &facts));
    EXPECT_EQ("the file is in use by another program", facts.Reason);
    CloseHandle(held);
    EXPECT_TRUE(ReadSongFacts(path, &facts)) << facts.Reason;
}
} // namespace
#endif
