// The converter against LRC files as they come from lyric sites and players: what the plug-in
// shows after conversion, read back through the plug-in's own parser.
#include "lyrictool/convert.h"
#include "tests/lyrictool/findings.h"
#include "lyrics/timeline.h"
#include "tests/lyrictool/shown_rows.h"
#include "tests/support/timeline_check.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Feeds lyric text to the converter in memory and compares what the plug-in's parser makes of the
// result, the written bytes, the notes and the reasons for refusal. Convert wraps one call of
// ConvertLyric, and the tests read Ok first, because Output and View count only after a success.
// The tables move from times and line order through refusals to character sets, the last part only
// on Windows. Unless a test passes other options, text is written for code page 1252 and a
// character missing there is an error.
const ConvertOptions Western = {1252, false};

// Starts each call with a fresh result, so no output, note or reason of an earlier case can show
// up in a later one.
ConvertResult Convert(const std::string& input, const ConvertOptions& options = Western) {
    ConvertResult result;
    ConvertLyric(input, options, &result);
    return result;
}
} // namespace

TEST(ConvertForms, LrcFormsFromTheWildShowAsTheirNearestSecond) {
    // Times round to the nearest second after the offset is applied: with +1500, 10.00 becomes
    // 8.50 and then 9. Second 0 is not used, so 0.00 and 0.40 move to 1 and 2, and 2.00 with an
    // offset of 5000 stops at 1 instead of going negative.
    struct Case {
        const char* name;
        std::string input;
        // One piece for each entry, closed by a bar: the time and the text, or "gap" for a blank
        // line. A timed line without text keeps its time and is not a gap.
        const char* shown;
    } cases[] = {
        {"hundredths, LF", "[00:12.34]One\n[00:15.50]Two\n", "00:12 One|00:16 Two|"},
        {"thousandths", "[00:12.499]One\r\n[00:12.500]Two\r\n", "00:12 One|00:13 Two|"},
        {"tenths", "[01:02.4]One\r\n[01:02.5]Two\r\n", "01:02 One|01:03 Two|"},
        {"colon hundredths", "[00:05:75]One\r\n[00:07:20]Two\r\n", "00:06 One|00:07 Two|"},
        {"one-digit minutes", "[1:05.00]One\r\n[2:10]Two\r\n", "01:05 One|02:10 Two|"},
        {"already whole seconds", "[00:05]One\r\n[00:07]Two\r\n", "00:05 One|00:07 Two|"},
        {"CR only", "[00:05.10]One\r[00:07.90]Two\r", "00:05 One|00:08 Two|"},
        {"intro at zero moves to the first second", "[00:00.00]Title\n[00:00.40]By\n[00:03]One\n",
         "00:01 Title|00:02 By|00:03 One|"},
        {"headers and word tags removed",
         "[ar:Someone]\n[ti:Song]\n[length: 03:20]\n[00:01.00]<00:01.00>Word <00:01.50>by "
         "<00:02.00>word\n[00:04.00]End\n",
         "00:01 Word by word|00:04 End|"},
        {"offset moves every tag earlier", "[offset:+1500]\n[00:10.00]One\n[00:20.00]Two\n",
         "00:09 One|00:19 Two|"},
        {"negative offset moves later", "[offset:-2000]\n[00:10.00]One\n[00:20.00]Two\n",
         "00:12 One|00:22 Two|"},
        {"offset before the start", "[offset:5000]\n[00:02.00]One\n[00:20.00]Two\n",
         "00:01 One|00:15 Two|"},
        {"several tags ahead of one line",
         "[00:10.00][00:40.00]Chorus\n[00:20.00]Verse\n\n[00:30.00]End\n",
         "00:10 Chorus|00:20 Verse|gap|00:30 End|gap|00:40 Chorus|"},
        {"blank lines stay the plug-in's gaps", "[00:01]A\n\n[00:03]B\n   \n[00:05]C\n",
         "00:01 A|gap|00:03 B|gap|00:05 C|"},
        {"timed empty line clears the display", "[00:01.00]A\n[00:02.00]\n[00:03.00]B\n",
         "00:01 A|00:02 |00:03 B|"},
        {"text before the first tag is dropped as the plug-in does",
         "Hello [00:10.00]World\n[00:12]Two\n", "00:10 World|00:12 Two|"},
        {"same second twice on one line kept once", "[00:10.10][00:10.40]A\n[00:12]B\n",
         "00:10 A|00:12 B|"},
    };
    for (const Case& c : cases) {
        ConvertResult r = Convert(c.input);
        ASSERT_TRUE(r.Ok) << c.name << ": " << r.Reason;
        EXPECT_EQ(c.shown, Shown(r.View)) << c.name;
        // The call gets the length of the output but not its text, so it has to come before
        // anything else is parsed.
        EXPECT_EQ(nullptr, TimelineFault(static_cast<int>(r.Output.size()))) << c.name;
    }
}

// Each row: the source's bytes and charset, what the plug-in shows once they are converted (read
// through its own parser), what check says of the source, and that check finds nothing to say of
// the converted file: it loses and reorders nothing.
TEST(ConvertCases, ThePluginShowsWhatTheSourceHoldsAndCheckAgrees) {
    // Lines with exactly the same time are joined by " / ", or kept once if their text is equal.
    // Lines that only round to the same second move on instead: 20.10, 20.40 and 20.70 become 20,
    // 21 and 22, the third because 21 is already taken.
    struct Case {
        const char* name;
        // A std::string because some sources contain zero bytes and give their length: the UTF-16
        // one has 2 bytes of mark, 17 characters and a zero character, 2 + 34 + 2 = 38. Its
        // literal is cut into pieces so that a digit after \0 is not read as part of the octal
        // escape.
        std::string source;
        const char* shown;
        const char* sourceFinding; // "" when the source, as it stands, loses nothing either
    } cases[] = {
        {"one timed line", "[00:05.20]Only line\n", "00:05 Only line|", "line 1: time tags"},
        {"one timed line between untimed ones", "Title\n[00:07]Alone\nby nobody\n", "00:07 Alone|",
         "lines end with LF alone"},
        {"one-digit seconds and minutes",
         "[00:0.05]Title\n[0:1.730]By\n[0:05]Start\n[00:9.75]Next\n[0:12]Last\n",
         "00:01 Title|00:02 By|00:05 Start|00:10 Next|00:12 Last|",
         "lines 1, 2, 3, 4, 5: time tags with hundredths or one-digit"},
        {"one-digit forms inside words", "[0:1]A <0:1.5>b\n[0:3]C\n", "00:01 A b|00:03 C|",
         "line 1: word tags"},
        {"a zero byte ends the file", std::string("[00:01]A\r\n[00:02]B\r\n\0", 21),
         "00:01 A|00:02 B|", ""},
        {"zero bytes pad the file", "[00:01.00]A\n[00:02.00]B" + std::string(7, '\0'),
         "00:01 A|00:02 B|", "time tags with hundredths"},
        {"UTF-16 ending in a zero character",
         std::string("\xFF\xFE[\0"
                     "0\0"
                     "0\0:\0"
                     "0\0"
                     "1\0]\0A\0\n\0[\0"
                     "0\0"
                     "0\0:\0"
                     "0\0"
                     "2\0]\0B\0\0\0",
                     38),
         "00:01 A|00:02 B|", "UTF-16 text"},
        {"a translation at the very time of its line",
         "[00:12.34]Sunny pebbles\n[00:12.34]Galets ensoleill\xE9s\n[00:15.00]Next\n",
         "00:12 Sunny pebbles / Galets ensoleill\xE9s|00:15 Next|", "time tags"},
        {"the same line twice at one time", "[00:12]Hum\r\n[00:12]Hum\r\n[00:14]Ho\r\n",
         "00:12 Hum|00:14 Ho|", "lines 1, 2: lines at one second"},
        {"lines within one second move on, in order",
         "[00:20.10]A\n[00:20.40]B\n[00:20.70]C\n[00:25.00]D\n", "00:20 A|00:21 B|00:22 C|00:25 D|",
         "time tags"},
        {"plug-in form, two lines at one second", "[00:12]Orig\r\n[00:12]Echo\r\n[00:15]Next\r\n",
         "00:12 Orig / Echo|00:15 Next|", "lines 1, 2: lines at one second"},
        {"a chorus of two times meets a line", "[00:10][00:30]Chorus\r\n[00:30]Other\r\n",
         "00:10 Chorus|00:30 Chorus / Other|", "lines 1, 2: lines at one second"},
        {"a later time of one line before the next line",
         "[00:10.00][00:20.00]Ring\n[00:20.40]Bell\n\n[00:40.00]Gong\n",
         "00:10 Ring|00:20 Ring|00:21 Bell|gap|00:40 Gong|", "time tags"},
    };
    for (const Case& c : cases) {
        ConvertResult r = Convert(c.source);
        ASSERT_TRUE(r.Ok) << c.name << ": " << r.Reason;
        EXPECT_EQ(c.shown, Shown(r.View)) << c.name;
        EXPECT_EQ(nullptr, TimelineFault(static_cast<int>(r.Output.size()))) << c.name;
        EXPECT_EQ("", Findings(r.Output)) << c.name << ":\n" << r.Output;
        std::string found = Findings(c.source);
        // A search for an empty text succeeds in any string, so these rows need their own
        // comparison to prove that check found nothing.
        if (c.sourceFinding[0] == '\0') {
            EXPECT_EQ("", found) << c.name;
        } else {
            EXPECT_NE(std::string::npos, found.find(c.sourceFinding)) << c.name << ":\n" << found;
        }
    }
}

TEST(ConvertCases, NotesNameTheLinesThatMovedOrWereJoined) {
    ConvertResult r =
        Convert("[00:12]Orig\r\n[00:12]Echo\r\n[00:12.40]Near\r\n[00:30][00:05]Two\r\n");
    ASSERT_TRUE(r.Ok) << r.Reason;
    std::string notes = JoinedLines(r.Notes);
    EXPECT_NE(std::string::npos, notes.find("line 2: at the very time of the line before, joined"))
        << notes;
    EXPECT_NE(std::string::npos, notes.find("line 3: moved to the next free second")) << notes;
    EXPECT_NE(std::string::npos, notes.find("line 4: written once for each of their times"))
        << notes;
    EXPECT_NE(std::string::npos, notes.find("line 4: put in time order")) << notes;
    EXPECT_EQ("[00:05]Two\r\n\r\n[00:12]Orig / Echo\r\n[00:13]Near\r\n[00:30]Two\r\n", r.Output);
}

// The source mixes all three line ends. The lone CR after the CRLF makes a blank line that has to
// be kept, and the last line gets an end although it had none.
TEST(ConvertForms, EveryLineEndsWithCrLf) {
    ConvertResult r = Convert("[00:01.00]A\n[00:02.00]B\r\n\r[00:03.00]C");
    ASSERT_TRUE(r.Ok) << r.Reason;
    EXPECT_EQ("[00:01]A\r\n[00:02]B\r\n\r\n[00:03]C\r\n", r.Output);
}

TEST(ConvertForms, ALineOfManyTimesIsWrittenOncePerTimeInTimeOrder) {
    std::string line;
    // Counts down so that the tags stand in reverse time order, and the converter has to sort them
    // as well as split them.
    for (int s = 70; s >= 1; --s) {
        char tag[16];
        snprintf(tag, sizeof tag, "[%02d:%02d.00]", s / 60, s % 60);
        line += tag;
    }
    ConvertResult r = Convert(line + "La\n[01:20]End\n");
    ASSERT_TRUE(r.Ok) << r.Reason;
    // 70 entries of the same text, none lost to the plug-in's 63-tag limit, one tag per line.
    int la = 0;
    for (int i = 0; i < r.View.Count; ++i) {
        // Entry i has to start at second i + 1, in milliseconds, with the 2 letters of "La". The
        // End line has index 70 but starts at 80 seconds, not 71, so it is not counted.
        la += r.View.Entries[i].StartTime == (i + 1) * 1000 && r.View.Entries[i].TextLength == 2;
    }
    EXPECT_EQ(70, la);
    // 70 repeated lines and the End line have one tag each, which gives 71 opening brackets.
    EXPECT_EQ(71u, std::count(r.Output.begin(), r.Output.end(), '['));
    EXPECT_EQ(0, r.Output.compare(0, 20, "[00:01]La\r\n[00:02]La")) << r.Output;
}

TEST(ConvertRefusals, SayWhyAndWriteNothing) {
    std::string many;
    // 330 lines at different seconds go past the limit of 320 entries by count alone, since the
    // last time is only 05:30.
    for (int s = 1; s <= 330; ++s) {
        char line[32];
        snprintf(line, sizeof line, "[%02d:%02d.00]L\n", s / 60, s % 60);
        many += line;
    }
    // The limit on minutes applies after rounding: 99:59.60 would become 100:00 and is refused. A
    // zero byte with text after it is refused too, unlike zero bytes that merely end the file.
    struct Case {
        const char* name;
        std::string input;
        const char* reason;
    } cases[] = {
        {"no timed line", "just words\nmore words\n", "at least one timed line"},
        {"only headers", "[ar:X]\n[ti:Y]\n", "at least one timed line"},
        {"minutes above 99", "[00:01]A\n[100:00.00]B\n", "line 2: times past 99 minutes"},
        {"rounds past 99:59", "[00:01]A\n[99:59.60]B\n", "line 2: times past 99 minutes"},
        {"more entries than drawn", many, "at most 320"},
        {"zero bytes without a byte-order mark", std::string("[00:01]A\n[00:02]B\0C\n", 20),
         "UTF-16 text without a byte-order mark"},
    };
    for (const Case& c : cases) {
        ConvertResult r = Convert(c.input);
        EXPECT_FALSE(r.Ok) << c.name;
        // A refusal must not leave part of the text behind, which a caller could otherwise write
        // to a file.
        EXPECT_TRUE(r.Output.empty()) << c.name;
        EXPECT_NE(std::string::npos, r.Reason.find(c.reason)) << c.name << ": " << r.Reason;
    }
}

TEST(ConvertEncodings, UnicodeTextIsWrittenInTheCharsetsCodePage) {
    // In code page 1252 the accented e is E9, the euro sign 80 and the i with two dots EF. All
    // four encodings below have to arrive at these same bytes.
    const char* expected = "[00:01]Caf\xE9 \x80\r\n[00:02]na\xEFve\r\n";
    std::string utf8 = "[00:01.00]Caf\xC3\xA9 \xE2\x82\xAC\n[00:02.00]na\xC3\xAFve\n";
    std::string le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    const char16_t text[] = u"[00:01.00]Caf\u00E9 \u20AC\n[00:02.00]na\u00EFve\n";
    // Splits each 16-bit unit into two bytes, low one first for LE and high one first for BE.
    // Every character used here fits one unit, so no pairs are needed.
    for (const char16_t* c = text; *c; ++c) {
        le += static_cast<char>(*c & 0xFF);
        le += static_cast<char>(*c >> 8);
        be += static_cast<char>(*c >> 8);
        be += static_cast<char>(*c & 0xFF);
    }
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"UTF-8", utf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 LE", le},
        {"UTF-16 BE", be},
    };
    for (const Case& c : cases) {
        ConvertResult r = Convert(c.input);
        ASSERT_TRUE(r.Ok) << c.name << ": " << r.Reason;
        EXPECT_EQ(expected, r.Output) << c.name;
    }
    // Bytes of a code page stay as they stand.
    ConvertResult bytes = Convert("[00:01.00]Caf\xE9\n[00:02.00]B\n");
    // E9 followed by a line end is not valid UTF-8, so the text is taken as code page bytes and
    // the letter is not converted again.
    ASSERT_TRUE(bytes.Ok);
    EXPECT_EQ("[00:01]Caf\xE9\r\n[00:02]B\r\n", bytes.Output);
}

TEST(ConvertEncodings, CharactersTheCodePageLacksNameTheirLinesUnlessReplaced) {
    std::string input = "[00:01.00]ok\n[00:02.00]\xE2\x98\x83 snow\n[00:03]fine\n"
                        "[00:04.00]\xE4\xB8\xAD\n";
    ConvertResult strict = Convert(input);
    EXPECT_FALSE(strict.Ok);
    EXPECT_NE(std::string::npos, strict.Reason.find("lines 2, 4:")) << strict.Reason;

    ConvertResult replaced = Convert(input, ConvertOptions{1252, true});
    ASSERT_TRUE(replaced.Ok) << replaced.Reason;
    // The snowman takes three bytes in UTF-8 but leaves one question mark, and the rest of its
    // line stays.
    EXPECT_NE(std::string::npos, replaced.Output.find("[00:02]? snow\r\n"));
    EXPECT_NE(std::string::npos, replaced.Output.find("[00:04]?\r\n"));
}

#ifdef _WIN32
// The system's own code pages: what the plug-in's font of each charset draws.
TEST(ConvertEncodings, TheSystemsCodePagesOfOtherCharsets) {
    // Each row gives a text in UTF-8 and the bytes its code page has for it. For example, D0 9F,
    // the first letter of the 1251 row, becomes the single byte CF, while a Japanese character in
    // 932 can take two.
    struct Case {
        int codePage;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {1251, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x8F",
         "\xCF\xF0\xE8\xE2\xE5\xF2 \xFF"},
        {932, "\xE3\x81\x82\xE3\x82\xA2\xE8\xA1\xA8", "\x82\xA0\x83\x41\x95\x5C"},
        {1253, "\xCE\xB1\xCE\xB2\xCE\xB3", "\xE1\xE2\xE3"},
        {1250, "\xC5\x99\xC3\xA1", "\xF8\xE1"},
        // Vietnamese holds some letters only as a letter and a combining mark: 'ế' is 'ê' and
        // an acute, 'ệ' 'ê' and a dot below, 'ặ' 'ă' and a dot below; a decomposed 'ế' (e,
        // circumflex, acute) finds the same; letters of the code page stay one byte.
        {1258, "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", "Ti\xEA\xECng Vi\xEA\xF2t"},
        {1258, "\xE1\xBA\xB7 e\xCC\x82\xCC\x81 \xC4\x91\xC3\xA0", "\xE3\xF2 \xEA\xEC \xF0\xE0"},
    };
    for (const Case& c : cases) {
        ConvertResult r =
            Convert("[00:01.00]" + c.utf8 + "\n[00:02]x\n", ConvertOptions{c.codePage, false});
        ASSERT_TRUE(r.Ok) << c.codePage << ": " << r.Reason;
        EXPECT_EQ("[00:01]" + c.bytes + "\r\n[00:02]x\r\n", r.Output) << c.codePage;
    }
    // Cyrillic has no place in the Western code page: no best-fit letters in its stead.
    ConvertResult western = Convert("[00:01.00]\xD0\x9F\n[00:02]x\n", ConvertOptions{1252, false});
    // The system's conversion can put a similar character in place of a missing one. Such a result
    // would look like a success while changing the lyric, so a refusal that names the line is
    // expected.
    EXPECT_FALSE(western.Ok);
    EXPECT_NE(std::string::npos, western.Reason.find("line 1:"));
    // A letter with macron would best-fit to a plain one in 1252; it must count as missing.
    ConvertResult macron = Convert("[00:01.00]\xC4\x81\n[00:02]x\n", ConvertOptions{1252, false});
    EXPECT_FALSE(macron.Ok);
    // Nor as a plain letter and a mark the code page lacks; replaced, only the letter is lost.
    ConvertResult vietnamese =
        Convert("[00:01.00]\xE1\xBB\x87 \xE4\xB8\xAD\n[00:02]x\n", ConvertOptions{1252, true});
    ASSERT_TRUE(vietnamese.Ok) << vietnamese.Reason;
    // The first letter becomes one question mark and not an e followed by one, so a letter that
    // cannot be written whole is replaced whole.
    EXPECT_EQ("[00:01]? ?\r\n[00:02]x\r\n", vietnamese.Output);
}
#endif
