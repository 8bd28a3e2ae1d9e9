/*
 * Builds small files in memory as byte strings, writes them to disk and checks what ReadLyrics3Tag
 * and HasId3v1Tag make of them. The string helpers nest: a field goes into a block, the block gets
 * its footer, and audio bytes or an ID3v1 tag go around that. A read reports through its return
 * value and through the global LyricTimeline, whose text block outlives the call and the test.
 * Tests that put their own block there, or expect none, therefore have to release it or check the
 * pointer. The closing section differs by platform: file sharing on Windows, simulated failures
 * elsewhere.
 */
#include "lyrics/lyrics3.h"
#include "lyrics/time_tags.h"
#include "tests/support/test_files.h"
#include "tests/support/timeline_check.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef _WIN32
#include "tests/native/standin.h"
#endif

namespace {
// These 22 bytes have no line end after "Two", so the lyric stops exactly where its field's data
// stops and a length that is off by one shows in the last entry.
const std::string TwoLines = "[00:01]One\r\n[00:02]Two";

// Zero-padded decimal: Digits(22, 5) gives "00022". The width is only a minimum, so a larger
// number makes the result longer and shifts what follows it.
std::string Digits(int value, int width) {
    char text[16];
    snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// The length is counted from the data, so a header made here is always truthful: Field("IND",
// "11") gives "IND0000211". Cases that need a false length spell the header out by hand.
std::string Field(const char* name, const std::string& data) {
    return name + Digits(static_cast<int>(data.size()), 5) + data;
}

// A tag block and its footer; `sizeChange` puts a wrong size into the footer.
std::string WithFooter(const std::string& block, int sizeChange = 0,
                       const char* mark = "LYRICS200") {
    // The size covers the block alone, not these 15 footer bytes. With IndField and TwoLines the
    // block is 11 + 10 + 30 = 51 bytes, so the footer reads "000051LYRICS200".
    return block + Digits(static_cast<int>(block.size()) + sizeChange, 6) + mark;
}

// The 11-byte begin marker is part of the block and so counts towards the size in the footer.
std::string Lyrics3(const std::string& fields, int sizeChange = 0, const char* mark = "LYRICS200") {
    return WithFooter("LYRICSBEGIN" + fields, sizeChange, mark);
}

std::string Id3v1() {
    return "TAG" + std::string(125, ' ');
}

// Stands for the audio frames in front of the tags.
std::string Audio() {
    // With 300 bytes in front, a size that is one too large still points inside the file, so such
    // a case tests the marker comparison and not the check against the file's start.
    return std::string(300, '\xFF');
}

// TagCases is built from this string and TwoLines at start-up. Objects at namespace scope are
// initialised in order of definition, so both must stay above the table.
const std::string IndField = Field("IND", "11");

// Name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct TagCase {
    const char* Name;
    std::string File;
    int Result;
};

// GoogleTest finds this overload by argument type and prints the short name in place of the file's
// raw bytes.
void PrintTo(const TagCase& c, std::ostream* out) {
    *out << c.Name;
}

class Lyrics3Files : public testing::TestWithParam<TagCase> {};

TEST_P(Lyrics3Files, ReadWithThisResultAndCloseTheFile) {
    const TagCase& c = GetParam();
    std::string path = NewTestRoot() + "song.mp3";
    WriteTestFile(path, c.File);
    EXPECT_EQ(ReadLyrics3Tag(path.c_str()), c.Result);
    // Checked before the result is looked at, because the reader has to close its handle on the
    // failing paths too.
    EXPECT_TRUE(NoOneHoldsTestFile(path));
    if (c.Result == Loaded) {
        ASSERT_EQ(LyricTimeline.Count, 2);
        const LyricEntry& last = LyricTimeline.Entries[1];
        EXPECT_EQ(last.StartTime, 2000);
        // The last byte of the field's data ends the last line's text.
        EXPECT_EQ(std::string(LyricTimeline.Text + last.TextOffset, last.TextLength), "Two");
        // Offsets count from the first byte of the lyric data, not from the tag: the second text
        // starts at 12 + 7 = 19 and is 3 long, which gives 22.
        EXPECT_EQ(last.TextOffset + last.TextLength, static_cast<int>(TwoLines.size()));
        // In the file a footer digit or another field's name follows the lyric, so a zero here
        // shows that the text was cut off at its end.
        EXPECT_EQ(LyricTimeline.Text[TwoLines.size()], '\0');
        const char* fault = TimelineFault(static_cast<int>(TwoLines.size()));
        EXPECT_EQ(fault, nullptr) << fault;
    }
    RemoveTestFile(path);
}

// Rows that expect Loaded must carry TwoLines, since the shared test body checks for exactly its
// entries. NoTimeTags means a lyric field was found but held too few timed lines; Unreadable means
// no usable lyric was reached. In the rows that run into the footer, LYR00032 claims the 22 lyric
// bytes and 10 of the 15 footer bytes. SizeLargerThanTheFile has no audio in front, so its size of
// 52 for a 51-byte block would start one byte before the file.
const TagCase TagCases[] = {
    {"WithId3v1", Audio() + Lyrics3(IndField + Field("LYR", TwoLines)) + Id3v1(), Loaded},
    {"WithoutId3v1", Audio() + Lyrics3(IndField + Field("LYR", TwoLines)), Loaded},
    {"LyricFieldFirst", Audio() + Lyrics3(Field("LYR", TwoLines) + IndField) + Id3v1(), Loaded},
    {"LyricFieldFirstAndOnly", Audio() + Lyrics3(Field("LYR", TwoLines)), Loaded},
    // The fields are walked by their lengths: a lyric field's header inside an earlier field's
    // data is data, not the lyric.
    {"LyricHeaderInsideAnEarlierField",
     Audio() + "LYRICSBEGIN" + "IND00002" + "00" + "INF00027" + "see LYR00014[00:09]Fake\r\nX " +
         "LYR00022" + TwoLines + "000086LYRICS200" + Id3v1(),
     Loaded},
    {"LyricHeaderInsideEveryOtherKindOfField",
     Audio() +
         Lyrics3(IndField + Field("AUT", "LYR00011[00:09]Fake") + Field("EAL", "LYR00003abc") +
                 Field("EAR", "LYR00001x") + Field("ETT", "LYR99999") + Field("LYR", TwoLines)),
     Loaded},
    // A lyric field whose length runs on into the footer ends where the fields end.
    {"LyricLengthRunningIntoTheFooter",
     Audio() + Lyrics3(IndField + "LYR00032" + TwoLines) + Id3v1(), Loaded},
    {"LyricLengthRunningIntoTheFooterWithoutId3v1",
     Audio() + Lyrics3(IndField + "LYR00025" + TwoLines), Loaded},
    // A damaged length breaks the walk; the lyric field is then searched for as before.
    {"DamagedLengthAheadOfTheLyricField",
     Audio() + Lyrics3("IND00007" + std::string("11") + Field("LYR", TwoLines)), Loaded},
    {"LengthWithANonDigitAheadOfTheLyricField",
     Audio() + Lyrics3("IND0x002" + std::string("11") + Field("LYR", TwoLines)), Loaded},
    {"FieldRunningPastTheBlockAheadOfTheLyricField",
     Audio() + Lyrics3(IndField + "AUT00050" + "Somebody" + Field("LYR", TwoLines)), Loaded},
    {"FoundBySearchAndRunningIntoTheFooter",
     Audio() + Lyrics3("IND00007" + std::string("11") + "LYR00032" + TwoLines) + Id3v1(), Loaded},
    // A walk that ends cleanly without a lyric field finds none, whatever the data holds.
    {"NoLyricFieldButItsHeaderInsideAnother",
     Audio() + Lyrics3(IndField + Field("INF", "LYR00022" + TwoLines)), Unreadable},
    {"LyricFieldBehindTwoOthers",
     Audio() + Lyrics3(IndField + Field("AUT", "Somebody") + Field("LYR", TwoLines)), Loaded},
    {"FooterMarkEndingOtherwise",
     Audio() + Lyrics3(IndField + Field("LYR", TwoLines), 0, "LYRICSxyz"), Loaded},
    {"TagIsTheWholeFile", Lyrics3(Field("LYR", TwoLines)), Loaded},
    {"FooterNotLyrics", Audio() + Lyrics3(IndField + Field("LYR", TwoLines), 0, "LYRICX200"),
     Unreadable},
    {"SizeWithNonDigit",
     Audio() + "LYRICSBEGIN" + IndField + Field("LYR", TwoLines) + "0000a4LYRICS200", Unreadable},
    {"SizeOneTooLarge", Audio() + Lyrics3(IndField + Field("LYR", TwoLines), 1), Unreadable},
    {"SizeOneTooSmall", Audio() + Lyrics3(IndField + Field("LYR", TwoLines), -1), Unreadable},
    {"SizeLargerThanTheFile", Lyrics3(IndField + Field("LYR", TwoLines), 1) + Id3v1(), Unreadable},
    {"SizeOfAllNines", Audio() + "LYRICSBEGIN" + Field("LYR", TwoLines) + "999999LYRICS200",
     Unreadable},
    {"SizeZero", Audio() + "000000LYRICS200", Unreadable},
    {"SizeBelowTheMarker", Audio() + "LYRICSBEG" + "000009LYRICS200", Unreadable},
    {"BlockWithoutMarker", Audio() + WithFooter("LYRICSBEGAN" + IndField + Field("LYR", TwoLines)),
     Unreadable},
    {"NoLyricField", Audio() + Lyrics3(IndField + Field("AUT", "Somebody who wrote it")),
     Unreadable},
    {"LyricLengthNotDigits", Audio() + Lyrics3(IndField + "LYR000x2" + TwoLines), Unreadable},
    {"LyricLengthPastTheBlock", Audio() + Lyrics3(IndField + "LYR99999" + TwoLines), Unreadable},
    {"LyricFieldTooNearTheEnd", Audio() + Lyrics3(IndField + Field("LYR", "[00:01]A\r\n\r\n")),
     Unreadable},
    {"LyricFieldLengthZero",
     Audio() + Lyrics3(IndField + Field("LYR", "") + Field("INF", std::string(30, 'i'))),
     NoTimeTags},
    {"LyricWithOneTimedLine", Audio() + Lyrics3(Field("LYR", "[00:01]Only line\r\n")), NoTimeTags},
    {"Id3v1Only", Audio() + Id3v1(), Unreadable},
    {"Id3v1WithLessThanAFooterBeforeIt", "LYRICS200" + Id3v1(), Unreadable},
    {"ShorterThanAFooter", "00LYRICS200", Unreadable},
    {"EmptyFile", "", Unreadable},
};

INSTANTIATE_TEST_SUITE_P(Lyrics3, Lyrics3Files, testing::ValuesIn(TagCases),
                         [](const testing::TestParamInfo<TagCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(Lyrics3, FieldNearTheEndLoadsOnceAnotherFieldFollows) {
    // The same 12-byte lyric that begins too near the end of the block when it is the last field.
    std::string path = NewTestRoot() + "song.mp3";
    // The INF field adds 9 bytes behind the lyric, which is the only difference from the
    // LyricFieldTooNearTheEnd row.
    WriteTestFile(
        path, Audio() + Lyrics3(IndField + Field("LYR", "[00:01]A\r\n\r\n") + Field("INF", "x")));
    EXPECT_EQ(ReadLyrics3Tag(path.c_str()), Loaded);
    // One entry is enough here because the blank line after "A" counts towards loading, although
    // no gap entry is kept at the end.
    EXPECT_EQ(LyricTimeline.Count, 1);
    EXPECT_TRUE(NoOneHoldsTestFile(path));
}

// A reader that puts a new block in place starts the timeline afresh: an entry left from the
// block before would point into a block that is gone.
TEST(Lyrics3, ANewBlockNeverKeepsEntriesOfTheOldOne) {
    // Each of these tags fails only after the reader has put its new block in place, which the
    // check on Text below confirms.
    const struct {
        const char* name;
        std::string tag;
    } cases[] = {
        {"block without marker", WithFooter("LYRICSBEGAN" + IndField + Field("LYR", TwoLines))},
        {"no lyric field", Lyrics3(IndField + Field("AUT", "Somebody who wrote it"))},
        {"lyric field too near the end", Lyrics3(IndField + Field("LYR", "[00:01]A\r\n\r\n"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One timed line far into a long text: one entry, and too few to load.
        std::string text = std::string(2900, ' ') + "[00:01]far into the old block";
        // Must come before Text is overwritten, or the block left by an earlier read would leak.
        ReleaseLyricText();
        // The timeline takes over this block, so it has to come from GlobalAlloc. The zeroed bytes
        // behind the text give the parser room to look past its end.
        LyricTimeline.Text = static_cast<char*>(GlobalAlloc(GMEM_ZEROINIT, text.size() + 16));
        memcpy(LyricTimeline.Text, text.data(), text.size());
        ASSERT_EQ(ParseTimeTags(static_cast<int>(text.size())), NoTimeTags);
        ASSERT_EQ(LyricTimeline.Count, 1);

        std::string path = NewTestRoot() + "song.mp3";
        WriteTestFile(path, Audio() + c.tag);
        EXPECT_EQ(ReadLyrics3Tag(path.c_str()), Unreadable);
        ASSERT_NE(LyricTimeline.Text, nullptr); // the new block stands
        // Takes off the 15 footer bytes and allows two beyond the block. The largest limit is 51 +
        // 2 = 53, while the old entry starts at 2900 + 7 = 2907, so a leftover entry cannot pass.
        // An empty timeline passes as well.
        int blockSize = static_cast<int>(c.tag.size()) - 15 + 2;
        for (int i = 0; i < LyricTimeline.Count; ++i) {
            const LyricEntry& e = LyricTimeline.Entries[i];
            EXPECT_LE(e.TextOffset + e.TextLength, blockSize) << i;
        }
        RemoveTestFile(path);
    }
    ReleaseLyricText();
}

TEST(Lyrics3, MissingFileIsUnreadable) {
    std::string path = NewTestRoot() + "absent.mp3";
    EXPECT_EQ(ReadLyrics3Tag(path.c_str()), Unreadable);
}

TEST(Lyrics3, ReplacesTheTextBlockItHeld) {
    std::string path = NewTestRoot() + "song.mp3";
    WriteTestFile(path, Audio() + Lyrics3(IndField + Field("LYR", TwoLines)));
    ASSERT_EQ(ReadLyrics3Tag(path.c_str()), Loaded);
    // A second read releases the first block (the native build's leak check sees it if not).
    ASSERT_EQ(ReadLyrics3Tag(path.c_str()), Loaded);
    EXPECT_EQ(LyricTimeline.Count, 2);
    ReleaseLyricText();
}

// The tag counts only if "TAG" stands exactly 128 bytes before the end. With one "x" appended, the
// last 128 bytes begin with "AG", so the tag is no longer recognised.
TEST(Id3v1, RecognisedOnlyAsTheFilesLast128Bytes) {
    struct {
        std::string File;
        bool Expected;
    } cases[] = {
        {Audio() + Id3v1(), true},
        {Id3v1(), true},
        {Id3v1().substr(0, 127), false},
        {Id3v1() + "x", false},
        {Audio() + "TAX" + std::string(125, ' '), false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string path = NewTestRoot() + "song.mp3";
        WriteTestFile(path, c.File);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(HasId3v1Tag(file), c.Expected) << c.File.size();
        // The handle still belongs to the caller after HasId3v1Tag, so the test closes it.
        CloseHandle(file);
    }
}

#ifdef _WIN32
TEST(Lyrics3, ReadsWhileThePlayerHoldsTheFileOpen) {
    std::string path = NewTestRoot() + "song.mp3";
    WriteTestFile(path, Audio() + Lyrics3(IndField + Field("LYR", TwoLines)) + Id3v1());
    // This handle shares reading only. A second open succeeds on Windows only if it asks for no
    // write access and itself shares reading.
    HANDLE player = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(player, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadLyrics3Tag(path.c_str()), Loaded);
    CloseHandle(player);
}
#else
TEST(Lyrics3, FailedAllocationLeavesNoBlock) {
    std::string path = NewTestRoot() + "song.mp3";
    WriteTestFile(path, Audio() + Lyrics3(IndField + Field("LYR", TwoLines)));
    StandinFailAllocations(1);
    EXPECT_EQ(ReadLyrics3Tag(path.c_str()), Unreadable);
    // The setting outlasts the call, so it is put back before the checks; otherwise later tests
    // would run with failing allocations.
    StandinFailAllocations(0);
    // A pointer left here would be released again by the next ReleaseLyricText.
    EXPECT_EQ(LyricTimeline.Text, nullptr);
    EXPECT_EQ(StandinOpenFileCount(), 0);
}

TEST(Lyrics3, FileThatReadsShortOfItsSize) {
    // The size says the footer is there, but the bytes stop earlier: nothing may be read past
    // what came back.
    std::string path = NewTestRoot() + "song.mp3";
    std::string file = Audio() + Lyrics3(IndField + Field("LYR", TwoLines));
    // The file is 300 + 51 + 15 = 366 bytes and reports that size, but only 326 can be read. The
    // data stops inside the lyric field's header, 25 bytes before the footer would begin.
    StandinPutShortFile(path, file.substr(0, file.size() - 40), static_cast<DWORD>(file.size()));
    EXPECT_EQ(ReadLyrics3Tag(path.c_str()), Unreadable);
    EXPECT_EQ(StandinOpenFileCount(), 0);
}
#endif
} // namespace
