// Names no ANSI code page holds whole, and the program's text about them, on a Western and (run
// again with a Russian locale, see the build) a Russian system: every command opens them, and
// what it writes to a file or pipe is UTF-8.
#ifdef _WIN32
#include "lyrics/lyrics3.h"
#include "lyrics/timeline.h"
#include "tests/lyrictool/program_run.h"
#include "tests/support/test_files.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace {
const std::string Lrc = "[00:01.20]One\n[00:02.70]Two\n";

bool IsUtf8(const std::string& text) {
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

// Names as users have them: Cyrillic (whole in code page 1251 only), Spanish (whole in 1252
// only), Japanese (whole in neither).
const char* const Names[] = {"\xD0\x9F\xD1\x96\xD1\x81\xD0\xBD\xD1\x8F", // Пісня
                             "Canci\xC3\xB3n",                           // Canción
                             "\xE6\xAD\x8C\xE3\x81\xA8\xE9\xA2\xA8"};    // 歌と風
} // namespace

TEST(UnicodeNames, TheLocaleAskedForIsTheOneInEffect) {
    // The build runs these tests once more under a Russian locale; without this the second run
    // could pass on a Western code page unnoticed.
    const char* expected = getenv("SORIVEL_EXPECT_ACP");
    if (expected) {
        EXPECT_EQ(static_cast<UINT>(atoi(expected)), GetACP());
    }
}

TEST(UnicodeNames, EmbedCheckExtractAndStripOpenEveryName) {
    for (const char* name : Names) {
        std::string root = NewTestRoot();
        std::string song = root + name + ".mp3";
        std::string lyric = root + name + ".lrc";
        std::string audio = MpegAudio(10) + "TAG" + std::string(125, 'i');
        WriteNamedFile(song, audio);
        WriteNamedFile(lyric, Lrc);
        ProgramRun embed = RunProgram({"embed", song, lyric});
        EXPECT_EQ(0, embed.status) << name << ": " << embed.output;
        EXPECT_TRUE(Has(embed, "embedded into " + song)) << embed.output;
        EXPECT_NE(std::string::npos, ReadNamedFile(song).find("LYRICS200")) << name;

        ProgramRun check = RunProgram({"check", song});
        EXPECT_EQ(0, check.status) << check.output;
        EXPECT_TRUE(Has(check, song + ":")) << check.output;
        EXPECT_TRUE(Has(check, "the plug-in shows it: 2 entries")) << check.output;

        ProgramRun extract = RunProgram({"extract", song});
        EXPECT_EQ(0, extract.status) << extract.output;
        EXPECT_TRUE(Has(extract, "[00:01]One\r\n[00:03]Two\r\n")) << extract.output;

        ProgramRun strip = RunProgram({"strip", song});
        EXPECT_EQ(0, strip.status) << strip.output;
        EXPECT_EQ(audio, ReadNamedFile(song)) << name;
        for (const ProgramRun* run : {&embed, &check, &extract, &strip}) {
            EXPECT_TRUE(IsUtf8(run->output)) << run->output;
        }
    }
}

TEST(UnicodeNames, ConvertCheckAndConvertAllOpenEveryName) {
    for (const char* name : Names) {
        std::string root = NewTestRoot();
        std::string folder = root + name + "\\";
        CreateDirectoryW(WideOf(folder).c_str(), nullptr);
        std::string lrc = folder + name + ".lrc";
        WriteNamedFile(lrc, Lrc);
        ProgramRun convert = RunProgram({"convert", lrc});
        EXPECT_EQ(0, convert.status) << name << ": " << convert.output;
        EXPECT_EQ("[00:01]One\r\n[00:03]Two\r\n", ReadNamedFile(folder + name + ".txt"));

        ProgramRun check = RunProgram({"check", folder + name + ".txt"});
        EXPECT_EQ(0, check.status) << check.output;
        EXPECT_TRUE(Has(check, folder + name + ".txt:")) << check.output;

        // A missing file: the plug-in's message, with the name as the plug-in holds it, still
        // reaches the output as UTF-8.
        ProgramRun missing = RunProgram({"check", folder + name + "2.lrc"});
        EXPECT_EQ(1, missing.status) << missing.output;
        EXPECT_TRUE(IsUtf8(missing.output)) << missing.output;

        std::string other = folder + "sub\\" + name + "-b.lrc";
        CreateDirectoryW(WideOf(folder + "sub").c_str(), nullptr);
        WriteNamedFile(other, Lrc);
        ProgramRun all = RunProgram({"convert", "--all", root});
        EXPECT_EQ(0, all.status) << all.output;
        EXPECT_TRUE(Has(all, "converted: wrote " + folder + "sub\\" + name + "-b.txt"))
            << all.output;
        EXPECT_TRUE(NamedFileExists(folder + "sub\\" + name + "-b.txt"));
        EXPECT_TRUE(IsUtf8(all.output)) << all.output;
    }
}

TEST(UnicodeNames, DroppedFilesWithAnyNameAreChecked) {
    std::string root = NewTestRoot();
    std::string lrc = root + Names[2] + ".lrc";
    std::string txt = root + Names[0] + ".txt";
    WriteNamedFile(lrc, Lrc);
    WriteNamedFile(txt, "[00:01]One\r\n[00:03]Two\r\n");
    ProgramRun run = RunProgram({lrc, txt});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(Has(run, "converted: wrote " + root + Names[2] + ".txt")) << run.output;
    EXPECT_TRUE(Has(run, txt + ":\r\n  the plug-in shows it: 2 entries")) << run.output;
}

TEST(UnicodeNames, WhereHandsThePluginTheNameItsCodePageHolds) {
    // The plug-in's lookup is ANSI: a name the code page holds is looked up as it stands, any
    // other through its short name, as the player hands it over; the lyric beside such a song
    // then has a short name of its own, which the plug-in does not derive.
    for (const char* name : Names) {
        std::string root = NewTestRoot();
        std::string song = root + name + ".mp3";
        WriteNamedFile(song, MpegAudio(10));
        WriteNamedFile(root + name + ".txt", "[00:01]One\r\n[00:03]Two\r\n");
        ProgramRun run = RunProgram({"where", song});
        EXPECT_TRUE(IsUtf8(run.output)) << run.output;
        std::wstring wide = WideOf(name);
        BOOL lossy = FALSE;
        char ansi[64];
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi, sizeof ansi,
                            nullptr, &lossy);
        EXPECT_EQ(lossy ? 1 : 0, run.status) << name << ": " << run.output;
        EXPECT_EQ(!lossy, Has(run, root + name + ".txt: found")) << run.output;
        EXPECT_EQ(!lossy, Has(run, "<- the plug-in shows this one")) << run.output;
        EXPECT_EQ(!lossy, !Has(run, "the player hands the plug-in its short name")) << run.output;
    }
}

TEST(UnicodeNames, SystemErrorTextsAreUtf8) {
    std::string root = NewTestRoot();
    ProgramRun run = RunProgram({"extract", root + Names[0] + ".mp3"});
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(Has(run, "cannot open " + root + Names[0] + ".mp3: ")) << run.output;
    EXPECT_TRUE(IsUtf8(run.output)) << run.output;
}
// Lyric text reaches the output as the charset the plug-in draws it with reads, in UTF-8: the
// timeline of check and the text of extract, whatever the system's code page.
TEST(ConsoleText, LyricTextIsDecodedFromItsCharset) {
    struct Case {
        const char* charset;
        std::string bytes; // the lyric's line in the charset's code page
        std::string utf8;  // the same line
    } cases[] = {
        {"Russian", "\xCF\xB3\xF1\xED\xFF", "\xD0\x9F\xD1\x96\xD1\x81\xD0\xBD\xD1\x8F"},
        {"Chinese", "\xB8\xE8\xC9\xF9", "\xE6\xAD\x8C\xE5\xA3\xB0"},  // 歌声
        {"Japanese", "\x89\xCC\x82\xC6", "\xE6\xAD\x8C\xE3\x81\xA8"}, // 歌と
        {"Western", "Canci\xF3n", "Canci\xC3\xB3n"},
    };
    for (const Case& c : cases) {
        std::string root = NewTestRoot();
        std::string lyric = "[00:01]" + c.bytes + "\r\n[00:03]Two\r\n";
        WriteNamedFile(root + "song.txt", lyric);
        ProgramRun check = RunProgram({"check", root + "song.txt", "--charset", c.charset});
        EXPECT_EQ(0, check.status) << check.output;
        EXPECT_TRUE(Has(check, "1. 00:01  " + c.utf8 + "\r\n"))
            << c.charset << ": " << check.output;

        std::string song = root + "song.mp3";
        WriteNamedFile(song, MpegAudio(10));
        ASSERT_EQ(
            0, RunProgram({"embed", song, root + "song.txt", "--charset=" + std::string(c.charset)})
                   .status);
        ProgramRun extract = RunProgram({"extract", song, "--charset", c.charset});
        EXPECT_EQ(0, extract.status) << extract.output;
        EXPECT_EQ("[00:01]" + c.utf8 + "\r\n[00:03]Two\r\n", extract.output) << c.charset;
        // OUT receives the tag's bytes as they stand.
        ASSERT_EQ(0, RunProgram({"extract", song, root + "out.txt"}).status);
        EXPECT_EQ(lyric, ReadNamedFile(root + "out.txt")) << c.charset;
    }
}
#endif
