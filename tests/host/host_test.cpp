/*
 * Exercises a player host through its control functions and through the plug-in's own queries,
 * which are sent from a second thread while the main thread pumps messages. Each Host test gets
 * its own root folder and host; HostWithPlugin adds a two-song playlist, a cleared VisRecord and a
 * loaded test plug-in that reports through that record what it saw. Control calls set the playback
 * state, ticks let the plug-in render, and the tests compare the record, the host's logs and the
 * files it wrote. The closing tests use a plug-in linked into the program instead of a DLL.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>
#include "host/host.h"
#include "host/host_internal.h"
#include "lyrics/locator.h"
#include "lyrics/timeline.h"
#include "plugin/host_messages.h"
#include "plugin/state.h"
#include "tests/host/vis/test_vis.h"
#include "tests/support/test_files.h"
#include "host/files.h"

// The tests' vis plug-in keeps its record here, so it outlives every unload of the DLL.
TestVisRecord VisRecord;
// Exported with C linkage, so the name stays unmangled and can be looked up in the running
// program.
extern "C" __declspec(dllexport) TestVisRecord* TestVisRecordAddress() {
    return &VisRecord;
}

namespace {

// Runs `function` on a thread of its own while the main thread pumps, as the plug-in's queries
// arrive at the host window from the vis thread.
template <typename Function> void OnAnotherThread(Function function) {
    // CreateThread takes a plain function, so this static member casts the argument back to the
    // callable and runs it.
    struct Call {
        static DWORD WINAPI Run(void* argument) {
            (*static_cast<Function*>(argument))();
            return 0;
        }
    };
    // The thread gets the address of the parameter, not a copy, so the wait below has to end
    // before this function returns. Once it has, the caller can read what the lambda wrote through
    // its captures without a lock.
    HANDLE thread = CreateThread(nullptr, 0, Call::Run, &function, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(HostWaitPumping(thread, 60000));
    CloseHandle(thread);
}

// The third value is the length in seconds, while positions are in milliseconds: the first song
// ends at 200 * 1000.
const std::vector<HostSong> TwoSongs = {
    {"C:\\Music\\First.mp3", "Artist - First", 200},
    {"C:\\Music\\Second.mp3", "Artist - Second", 180},
};

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        root = NewTestRoot();
        // A fatal failure here makes gtest skip the test body; TearDown still runs.
        ASSERT_TRUE(HostCreate(root));
    }
    void TearDown() override { HostDestroy(); }

    std::string root;
};

TEST_F(Host, AnswersTheQueriesFromAnotherThreadAndLogsThemInOrder) {
    // The index counts from 0, the number in the title from 1: index 1 shows as "2.".
    HostSetPlaylist(TwoSongs, 1);
    HostSetPosition(61234);
    char title[260] = "";
    int version = 0, position = 0, length = 0, index = -1;
    const char* entry = nullptr;
    // Starts as something other than null, so a null afterwards can only be the answer to the
    // query.
    const char* outside = "not asked";
    OnAnotherThread([&] {
        ReadHostTitle(HostWindow(), title);
        version = QueryHostVersion(HostWindow());
        position = QueryPlaybackPosition(HostWindow());
        length = QuerySongLength(HostWindow());
        index = QueryPlaylistPosition(HostWindow());
        entry = QueryPlaylistEntryFile(HostWindow(), 1);
        outside = QueryPlaylistEntryFile(HostWindow(), 2);
    });
    EXPECT_STREQ("2. Artist - Second - Winamp", title);
    EXPECT_EQ(0x5092, version);
    EXPECT_EQ(61234, position);
    EXPECT_EQ(180, length);
    EXPECT_EQ(1, index);
    ASSERT_NE(nullptr, entry);
    EXPECT_STREQ("C:\\Music\\Second.mp3", entry);
    EXPECT_EQ(nullptr, outside);

    const std::vector<HostLogEntry> log = HostQueryLog();
    // One log entry for each query above, in call order. The one for the index past the end is
    // logged too, although its answer is null.
    const HostQuery expected[] = {
        HostQuery::Title,    HostQuery::Version,          HostQuery::Position,
        HostQuery::Length,   HostQuery::PlaylistPosition, HostQuery::EntryFile,
        HostQuery::EntryFile};
    ASSERT_EQ(sizeof expected / sizeof expected[0], log.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(expected[i], log[i].Query) << i;
    }
    // Entries 5 and 6 are the two file queries; their argument is the playlist index asked for.
    EXPECT_EQ(1u, log[5].Argument);
    EXPECT_EQ(2u, log[6].Argument);

    HostClearQueryLog();
    EXPECT_TRUE(HostQueryLog().empty());
}

TEST_F(Host, TitlesAreThePlayersForEachStateOfPlayback) {
    EXPECT_EQ("Winamp 5.9.2", HostTitle()) << "nothing to play";
    HostSetPlaylist(TwoSongs);
    HostSetPosition(5000);
    HostSetCurrent(1);
    EXPECT_EQ("2. Artist - Second - Winamp", HostTitle());
    // The 5000 set before the song change is gone: changing the current song starts it from 0, so
    // a test sets the song first and the position after it.
    EXPECT_EQ(0, HostPosition());
    EXPECT_EQ(1, HostCurrent());

    HostSetPosition(7000);
    HostPause();
    EXPECT_EQ("2. Artist - Second - Winamp [Paused]", HostTitle());
    EXPECT_EQ(7000, HostPosition()) << "a paused song keeps its position";
    HostPlay();
    EXPECT_EQ("2. Artist - Second - Winamp", HostTitle());
    HostStop();
    EXPECT_EQ("2. Artist - Second - Winamp [Stopped]", HostTitle());
    EXPECT_EQ(-1, HostPosition()) << "no position while stopped";
    // The setting outlasts the state changes: the title after the next HostPlay has no number
    // either.
    HostSetTitleNumber(false);
    EXPECT_EQ("Artist - Second - Winamp [Stopped]", HostTitle());
    HostPlay();
    EXPECT_EQ("Artist - Second - Winamp", HostTitle());

    // A title set by hand replaces the whole built one, suffix included, and leaves the current
    // song alone.
    HostSetTitle("Status text");
    EXPECT_EQ("Status text", HostTitle());
    EXPECT_EQ(1, HostCurrent());
}

TEST_F(Host, AScrollingTitleMovesOnOneCharacterAStepJoinedByStars) {
    HostSetPlaylist({{"C:\\a.mp3", "Ab", 10}});
    const std::string title = "1. Ab - Winamp";
    ASSERT_EQ(title, HostTitle());
    HostSetScrollingTitle(true);
    EXPECT_EQ(title, HostTitle()) << "the scroll starts from the title itself";
    std::vector<std::string> shown;
    // The title has 14 characters, so this runs 18 steps, enough to pass the end of a cycle. The
    // first step joins a second copy without dropping anything and each later one drops a
    // character from the front. After " *** ", "*** " and "** " the view is back at the start, so
    // a cycle takes 17 steps.
    for (size_t step = 0; step < title.size() + 4; ++step) {
        HostScrollTitle();
        shown.push_back(HostTitle());
    }
    EXPECT_EQ(title + " *** " + title, shown[0]);
    EXPECT_EQ(title.substr(1) + " *** " + title, shown[1]);
    EXPECT_EQ(title.substr(title.size() - 1) + " *** " + title, shown[title.size() - 1]);
    EXPECT_EQ(" *** " + title + " *** ", shown[title.size()]);
    EXPECT_EQ("*** " + title + " *** ", shown[title.size() + 1]);
    EXPECT_EQ("** " + title + " *** ", shown[title.size() + 2]);
    EXPECT_EQ(shown[0], shown[title.size() + 3]) << "and over again";
    HostSetCurrent(0);
    EXPECT_EQ(title, HostTitle()) << "a new song's title starts the scroll over";
}

TEST_F(Host, TitlesAreUnicodeAndTheAnsiReadHasQuestionMarksForTheRest) {
    // U+00E9 fits the ANSI code page; U+65E5 U+672C do not.
    HostSetPlaylist({{"C:\\x.mp3", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", 10}});
    // The playlist text is UTF-8: the bytes C3 A9 arrive in the window title as the single
    // character U+00E9.
    wchar_t wide[64] = {};
    GetWindowTextW(HostWindow(), wide, 64);
    EXPECT_EQ(std::wstring(L"1. Caf\u00e9 \u65e5\u672c - Winamp"), wide);
    char title[260] = "";
    OnAnotherThread([&] { ReadHostTitle(HostWindow(), title); });
    // Each character the code page lacks turns into one question mark, so two characters give two.
    EXPECT_STREQ("1. Caf\xe9 ?? - Winamp", title);
}

TEST_F(Host, EntryFileAnswersNullWhenSetTo) {
    HostSetPlaylist(TwoSongs);
    // Index 0 is a valid entry, so the null below comes from this setting and not from the range
    // check.
    HostSetEntryFileNull(true);
    const char* entry = "not asked";
    OnAnotherThread([&] { entry = QueryPlaylistEntryFile(HostWindow(), 0); });
    EXPECT_EQ(nullptr, entry);
}

TEST_F(Host, PlaylistPositionWritesThePlaylistFileNamedByTheVersion) {
    const std::string expected = "#EXTM3U\r\n"
                                 "#EXTINF:200,Artist - First\r\n"
                                 "C:\\Music\\First.mp3\r\n"
                                 "#EXTINF:180,Artist - Second\r\n"
                                 "C:\\Music\\Second.mp3\r\n";
    struct VersionCase {
        int version;
        const char* written;
        const char* notWritten;
    };
    // The name changes between 5811 and 5812, so both sides of the limit are tried. 0x5092 is
    // 20626 in decimal and falls on the upper side.
    const VersionCase cases[] = {
        {0x5092, "Winamp.m3u", "winamp.pl"},
        {5812, "Winamp.m3u", "winamp.pl"},
        {5811, "winamp.pl", "Winamp.m3u"},
        {1500, "winamp.pl", "Winamp.m3u"},
    };
    for (const VersionCase& c : cases) {
        // Files left by the case before would make the notWritten check fail.
        RemoveTestFile(root + "Winamp.m3u");
        RemoveTestFile(root + "Winamp.m3u8");
        RemoveTestFile(root + "winamp.pl");
        HostSetVersion(c.version);
        // Setting the playlist again counts as a change, which lets the next position query write
        // the file.
        HostSetPlaylist(TwoSongs);
        EXPECT_EQ(root + c.written, HostPlaylistFilePath());
        // The query itself triggers the write; its answer is not needed here.
        OnAnotherThread([] { QueryPlaylistPosition(HostWindow()); });
        EXPECT_EQ(expected, ReadTestFile(root + c.written)) << c.version;
        EXPECT_FALSE(HostFileExists(root + c.notWritten)) << c.version;
        if (c.version >= 5812) {
            // The names are plain ASCII, so the UTF-8 file differs from the other just by its
            // three-byte mark at the front.
            EXPECT_EQ("\xEF\xBB\xBF" + expected, ReadTestFile(root + "Winamp.m3u8"));
        }
    }

    // Written again only after the playlist changed, as the player does.
    RemoveTestFile(root + "winamp.pl");
    // The version is still 1500 from the last case, so winamp.pl is the file that a write would
    // bring back.
    OnAnotherThread([] { QueryPlaylistPosition(HostWindow()); });
    EXPECT_FALSE(HostFileExists(root + "winamp.pl"));
}

TEST_F(Host, PlaylistFileCanBeLeftUnwritten) {
    HostSetPlaylist(TwoSongs);
    HostSetWritePlaylistFile(false);
    int index = -1;
    OnAnotherThread([&] { index = QueryPlaylistPosition(HostWindow()); });
    // The query still answers with the index; the setting holds back just the file.
    EXPECT_EQ(0, index);
    EXPECT_FALSE(HostFileExists(HostPlaylistFilePath()));
}

TEST_F(Host, TheLocatorOnAnotherThreadFindsTheSongThroughThePlaylistFile) {
    // The plug-in's own lookup, sent from another thread as from the vis thread: the host's
    // playlist file is what gives the song, since the host answers no name for the entry.
    const std::string song = root + "Music\\Song.mp3";
    // Just the text beside the song is written. The song file itself is not created, so the lookup
    // has to work from its name.
    WriteTestFile(root + "Music\\Song.txt", "[00:01]One\r\n[00:05]Two\r\n[00:09]Three\r\n");
    HostSetPlaylist({{root + "Music\\Other.mp3", "Other", 100}, {song, "Song", 200}}, 1);
    HostSetEntryFileNull(true);
    // Points the plug-in at the folder into which the host writes its playlist file.
    lstrcpynA(HostDirectory, root.c_str(), PathBufferSize);
    HostClearQueryLog();
    int result = 0;
    OnAnotherThread([&] { result = LocateLyrics(HostWindow()); });
    EXPECT_EQ(1, result) << StatusText;
    EXPECT_EQ(3, LyricTimeline.Count);

    const std::vector<HostLogEntry> log = HostQueryLog();
    // Pins the conversation to three queries. The position query is the one that makes the host
    // write the playlist file.
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ(HostQuery::PlaylistPosition, log[0].Query);
    EXPECT_EQ(HostQuery::Version, log[1].Query);
    EXPECT_EQ(HostQuery::EntryFile, log[2].Query);
    EXPECT_EQ(1u, log[2].Argument);
    // The timeline and HostDirectory are global, so they are emptied for the tests that follow.
    ReleaseLyricText();
    LyricTimeline.Count = 0;
    HostDirectory[0] = '\0';
}

TEST_F(Host, TheEdgeAnswersAreThePlayers) {
    // An empty playlist: no position to give, and no entry.
    int index = 0;
    // The starting values differ from the expected answers, so a query that left them alone would
    // fail the checks.
    const char* entry = "not asked";
    int position = 0, length = 0;
    OnAnotherThread([&] {
        index = QueryPlaylistPosition(HostWindow());
        entry = QueryPlaylistEntryFile(HostWindow(), 0);
        position = QueryPlaybackPosition(HostWindow());
        length = QuerySongLength(HostWindow());
    });
    EXPECT_EQ(-1, index);
    EXPECT_EQ(nullptr, entry);
    EXPECT_EQ(-1, position);
    EXPECT_EQ(-1, length);

    // A stream: its URL as the entry, an unknown length; stopped, no position.
    HostSetPlaylist({{"http://radio.example/stream", "Radio", -1}});
    // A length of -1 in the playlist does not hinder the position, which is still reported while
    // the stream plays.
    HostSetPosition(4000);
    OnAnotherThread([&] {
        entry = QueryPlaylistEntryFile(HostWindow(), 0);
        position = QueryPlaybackPosition(HostWindow());
        length = QuerySongLength(HostWindow());
    });
    ASSERT_NE(nullptr, entry);
    EXPECT_STREQ("http://radio.example/stream", entry);
    EXPECT_EQ(4000, position);
    EXPECT_EQ(-1, length);
    HostStop();
    OnAnotherThread([&] { position = QueryPlaybackPosition(HostWindow()); });
    EXPECT_EQ(-1, position);
}

TEST_F(Host, TheEntryFileIsOneStaticBufferOf1040Bytes) {
    // 3 + 1100 + 4 makes 1107 bytes, too long for the buffer, of which 1039 bytes remain beside
    // the terminating zero. The second name is 3 + 993 + 4, exactly 1000 bytes, and fits.
    const std::string longName = "C:\\" + std::string(1100, 'n') + ".mp3";
    const std::string thousand = "C:\\" + std::string(1000 - 7, 't') + ".mp3";
    HostSetPlaylist({{longName, "Long", 10}, {thousand, "Thousand", 10}});
    const char* first = nullptr;
    const char* second = nullptr;
    std::string firstText;
    OnAnotherThread([&] {
        first = QueryPlaylistEntryFile(HostWindow(), 0);
        // Copied at once, because the next query writes its answer over the same buffer.
        firstText = first ? first : "";
        second = QueryPlaylistEntryFile(HostWindow(), 1);
    });
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first, second) << "both answers point at the same buffer";
    EXPECT_EQ(longName.substr(0, 1039), firstText);
    EXPECT_EQ(thousand, std::string(second));
    EXPECT_EQ(1000u, strlen(second));
}

TEST_F(Host, ANameTheAnsiCodePageCannotHoldComesAsItsShortNameOrWithQuestionMarks) {
    // U+65E5 U+672C: no ANSI character for either.
    const std::string folder = root + "Music\\";
    const std::string existing = folder + "\xE6\x97\xA5\xE6\x9C\xAC.mp3";
    // The same two characters the other way round, for which no file is created.
    const std::string missing = folder + "\xE6\x9C\xAC\xE6\x97\xA5.mp3";
    const std::wstring wide = L"\u65e5\u672c.mp3";
    MakeFolders(folder);
    // The file is made through the wide API, since its name has no ANSI form. Widening the folder
    // byte by byte is right as long as its path is ASCII.
    HANDLE file =
        CreateFileW((std::wstring(folder.begin(), folder.end()) + wide).c_str(), GENERIC_WRITE, 0,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    HostSetPlaylist({{existing, "Sun", 10}, {missing, "Book", 10}});

    std::string shortName = HostEntryFileAnswer(0);
    // Windows allows no '?' in a file name, so one in the answer would mean that a character was
    // lost.
    EXPECT_EQ(std::string::npos, shortName.find('?')) << shortName;
    EXPECT_NE(folder + "??.mp3", shortName);
    EXPECT_TRUE(HostFileExists(shortName)) << "the short name opens the song: " << shortName;
    // Without a file there is no short name: the name comes with '?' for what is lost.
    EXPECT_EQ(folder + "??.mp3", HostEntryFileAnswer(1));

    std::string answered;
    OnAnotherThread([&] {
        const char* entry = QueryPlaylistEntryFile(HostWindow(), 0);
        answered = entry ? entry : "";
    });
    // The query from the other thread has to give the same name as the direct call.
    EXPECT_EQ(shortName, answered);
}

// The tests' own vis plug-in, loaded from the build as a host loads a plug-in.
class HostWithPlugin : public Host {
protected:
    void SetUp() override {
        // The host has to exist before a plug-in can be loaded into it.
        Host::SetUp();
        HostSetPlaylist(TwoSongs);
        // Cleared before the load, so the counts begin with this test's own module.
        VisRecord = TestVisRecord{};
        record = &VisRecord;
        module = HostLoadPlugin(SORIVEL_TEST_VIS_PATH);
        ASSERT_NE(nullptr, module);
    }
    // The name of the copy under the root, not of the DLL in the build; loaded() looks for this
    // path.
    std::string installed() const { return root + "Plugins\\vis_sorivel.dll"; }
    // GetModuleHandleA adds no reference, so asking does not itself keep the module loaded.
    bool loaded() const { return GetModuleHandleA(installed().c_str()) != nullptr; }

    PluginModule* module = nullptr;
    TestVisRecord* record = nullptr;
};

TEST_F(HostWithPlugin, LoadsTheInstalledCopyAndFillsInTheModule) {
    EXPECT_TRUE(HostFileExists(installed()));
    HMODULE loadedModule = GetModuleHandleA(installed().c_str());
    ASSERT_NE(nullptr, loadedModule);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(loadedModule), module->ModuleInstance);
    EXPECT_EQ(HostWindow(), module->HostWindow);
    EXPECT_EQ(module, HostModule());
    ASSERT_NE(nullptr, HostHeader());
    EXPECT_EQ(0x101, HostHeader()->Version);
}

TEST_F(HostWithPlugin, RefusesAFileThatIsNoPlugin) {
    EXPECT_EQ(nullptr, HostLoadPlugin(root + "missing.dll"));
    // SetUp had loaded a module, so this also shows that a refused load leaves none in place.
    EXPECT_EQ(nullptr, HostModule());
}

TEST_F(HostWithPlugin, RunsTheEntryPointsOnTheVisThreadAndStopUnloadsTheModule) {
    ASSERT_EQ(0, HostStartVis());
    EXPECT_TRUE(HostVisRunning());
    DWORD visThread = HostVisThreadId();
    EXPECT_NE(0u, visThread);
    EXPECT_NE(GetCurrentThreadId(), visThread);
    EXPECT_EQ(visThread, record->InitialiseThread);

    // The song comes before the position, since changing the song sets the position to 0.
    HostSetCurrent(1);
    HostSetPosition(4321);
    EXPECT_EQ(0, HostTick(3));
    EXPECT_EQ(3, record->Ticks);
    EXPECT_EQ(3, record->TickPostsHandled) << "each tick's posted message is handled after it";
    EXPECT_STREQ("2. Artist - Second - Winamp", record->TitleAtLastTick);
    EXPECT_EQ(4321, record->PositionAtLastTick);
    EXPECT_EQ(180, record->LengthAtLastTick);

    bool ranOnVisThread = false;
    // The host takes a plain function and an argument, so the result travels back through the
    // pointer.
    struct Check {
        static void Run(void* argument) {
            *static_cast<bool*>(argument) = GetCurrentThreadId() == HostVisThreadId();
        }
    };
    HostRunOnVisThread(Check::Run, &ranOnVisThread);
    EXPECT_TRUE(ranOnVisThread);

    EXPECT_TRUE(HostStopVis());
    EXPECT_FALSE(HostVisRunning());
    EXPECT_EQ(1, record->Quits);
    EXPECT_EQ(visThread, record->QuitThread);
    EXPECT_FALSE(loaded());
    // This differs from a run that ends by itself, where the vis thread does the unloading.
    EXPECT_EQ(GetCurrentThreadId(), record->UnloadThread) << "the stopping thread unloads";
    EXPECT_EQ(nullptr, HostModule());

    // A new start loads the module afresh.
    ASSERT_EQ(0, HostStartVis());
    EXPECT_TRUE(loaded());
    // The record lives in the program and is not cleared between runs, so both starts are counted.
    EXPECT_EQ(2, record->Initialises);
    EXPECT_TRUE(HostStopVis());
}

TEST_F(HostWithPlugin, RendersOnlyWhilePlayingOnceAfterAStopAndNeverWhilePaused) {
    ASSERT_EQ(0, HostStartVis());
    ASSERT_EQ(0, HostTick(2));
    EXPECT_EQ(2, record->Ticks);

    HostPause();
    // The ticks still succeed while paused, but the count stays at 2 because none of them renders.
    ASSERT_EQ(0, HostTick(5));
    EXPECT_EQ(2, record->Ticks) << "paused";
    EXPECT_EQ(2, record->TickPostsHandled) << "messages are still handled while paused";
    HostPlay();
    ASSERT_EQ(0, HostTick(1));
    EXPECT_EQ(3, record->Ticks);

    HostStop();
    ASSERT_EQ(0, HostTick(5));
    // Five ticks add one render to the 3 before. It lets the plug-in see the stopped state:
    // position -1 and the [Stopped] title.
    EXPECT_EQ(4, record->Ticks) << "one render after the stop";
    EXPECT_EQ(-1, record->PositionAtLastTick);
    EXPECT_STREQ("1. Artist - First - Winamp [Stopped]", record->TitleAtLastTick);
    HostPlay();
    ASSERT_EQ(0, HostTick(2));
    EXPECT_EQ(6, record->Ticks);
    // The host's own count agrees with the plug-in's: 2 + 1 + 1 + 2.
    EXPECT_EQ(6, HostRenderCount());
    EXPECT_TRUE(HostStopVis());
}

TEST_F(HostWithPlugin, ARenderAnsweringOneEndsTheRunQuitsAndUnloadsOnTheVisThread) {
    record->QuitAfterTicks = 2;
    ASSERT_EQ(0, HostStartVis());
    DWORD visThread = HostVisThreadId();
    // The second render ends the run, so the remaining three of the five ticks do not happen. The
    // answer 1 means ended, 0 means still running.
    EXPECT_EQ(1, HostTick(5));
    EXPECT_EQ(2, record->Ticks);
    EXPECT_FALSE(HostVisRunning());
    EXPECT_EQ(1, record->Quits);
    EXPECT_EQ(visThread, record->QuitThread);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(visThread, record->UnloadThread);
    // A tick after the end answers 1 again and renders nothing.
    EXPECT_EQ(1, HostTick(1));
    EXPECT_EQ(2, record->Ticks);
    // Stopping a run that is already over succeeds and does not call quit a second time.
    EXPECT_TRUE(HostStopVis());
    EXPECT_EQ(1, record->Quits);
}

TEST_F(HostWithPlugin, WmQuitOnTheVisThreadEndsTheRun) {
    // The quit message is posted during the second tick and ends the run before a third render.
    record->PostQuitAtTick = 2;
    ASSERT_EQ(0, HostStartVis());
    EXPECT_EQ(1, HostTick(5));
    EXPECT_EQ(2, record->Ticks);
    EXPECT_EQ(1, record->Quits);
    EXPECT_FALSE(loaded());
}

TEST_F(HostWithPlugin, AFailedInitialiseEndsTheRunWithoutQuitAndUnloads) {
    record->InitialiseAnswer = 1;
    EXPECT_EQ(1, HostStartVis());
    EXPECT_FALSE(HostVisRunning());
    // A run that never got going answers -1, unlike one that started and ended, which answers 1.
    EXPECT_EQ(-1, HostTick(1));
    EXPECT_EQ(0, record->Ticks);
    EXPECT_TRUE(HostStopVis());
    EXPECT_EQ(0, record->Quits);
    EXPECT_FALSE(loaded());
}

TEST_F(HostWithPlugin, StopPumpsOnlyWithinItsLimitThenWaitsWithoutPumping) {
    // A quit that asks the host something is answered while the stop pumps.
    record->QuitAsksVersion = 1;
    // With the limits as they are by default the stop pumps, so the query made during quit gets
    // its answer.
    ASSERT_EQ(0, HostStartVis());
    EXPECT_TRUE(HostStopVis());
    EXPECT_EQ(0x5092, record->VersionAtQuit);

    // Past the pumping limit nothing answers: the vis thread waits as long as the stop does.
    ASSERT_EQ(0, HostStartVis());
    // The first stop left 0x5092 here; cleared, the later check can only pass on a new answer.
    record->VersionAtQuit = 0;
    // The first limit covers the pumping and is 0, so the stop goes straight to the wait without
    // pumping, which the second limit ends.
    HostSetStopLimits(0, 300);
    EXPECT_FALSE(HostStopVis());
    EXPECT_TRUE(HostLastStopTimedOut());
    EXPECT_EQ(0x5092, record->VersionAtQuit) << "answered once the stop gave up waiting";
    // The stop reports failure, yet the module is unloaded by the time it returns.
    EXPECT_FALSE(loaded());
}

TEST_F(HostWithPlugin, ConfigureLoadsTheModuleForTheCallWhileRenderingGoesOn) {
    // Not running: the module is loaded for the call alone.
    HostStartVis();
    // SetUp left the module loaded; a start and a stop get it unloaded, which is where this half
    // begins.
    HostStopVis();
    ASSERT_FALSE(loaded());
    HostConfigure();
    EXPECT_EQ(1, record->Configures);
    EXPECT_EQ(GetCurrentThreadId(), record->ConfigureThread);
    EXPECT_EQ(1, record->ConfigureSawLoaded);
    EXPECT_FALSE(loaded()) << "unloaded after the call";

    // Running: the call brings a load of its own, and the run keeps the module after it.
    ASSERT_EQ(0, HostStartVis());
    // Renders once before and once after the configure call, so the count of 2 below shows that
    // the run went on.
    ASSERT_EQ(0, HostTick(1));
    HostConfigure();
    EXPECT_EQ(2, record->Configures);
    EXPECT_TRUE(loaded());
    ASSERT_EQ(0, HostTick(1));
    EXPECT_EQ(2, record->Ticks);
    EXPECT_TRUE(HostStopVis());
}

TEST_F(HostWithPlugin, HoldingThePluginKeepsOneLoadAcrossRuns) {
    HostHoldPlugin(true);
    ASSERT_EQ(0, HostStartVis());
    EXPECT_TRUE(HostStopVis());
    EXPECT_TRUE(loaded());
    // The record counts no unload after the stop, so the second run uses the module that is
    // already there.
    EXPECT_EQ(0, record->Unloads);
    ASSERT_EQ(0, HostStartVis());
    EXPECT_TRUE(HostStopVis());
    HostHoldPlugin(false);
    // Letting go drops the last load, since no run is using the module by then.
    EXPECT_FALSE(loaded());
}

TEST_F(HostWithPlugin, WindowControlsReachTheHookAndItsPostedWorkIsDoneOnReturn) {
    ASSERT_EQ(0, HostStartVis());
    HostMinimize();
    EXPECT_TRUE(IsIconic(HostWindow()));
    EXPECT_EQ(1, HostSizeMessages(SIZE_MINIMIZED));
    EXPECT_EQ(1, record->MinimizeSeen);
    // The work posted by the hook is already done here, without a tick or any pumping by the test.
    EXPECT_EQ(1, record->HookWorkHandled);

    HostRestore();
    EXPECT_FALSE(IsIconic(HostWindow()));
    // Restoring may bring more than one size message, so the count has a lower limit only. The
    // next check follows it: two seen here, plus the one from minimizing, make three pieces of
    // work.
    EXPECT_GE(record->RestoreSeen, 1);
    EXPECT_EQ(1 + record->RestoreSeen, record->HookWorkHandled);
}

TEST_F(HostWithPlugin, ClosingTheHostStopsTheVisualisationBeforeTheWindowGoes) {
    ASSERT_EQ(0, HostStartVis());
    // Kept beforehand, because HostWindow() is null once the host has closed and IsWindow needs
    // the old handle.
    HWND window = HostWindow();
    HostClose();
    EXPECT_EQ(1, record->CloseSeen) << "WM_CLOSE was sent";
    EXPECT_TRUE(HostCloseReceived());
    EXPECT_EQ(1, record->Quits);
    EXPECT_FALSE(loaded());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, HostWindow());
}

TEST_F(HostWithPlugin, DestroyQuitsARunningPlugin) {
    ASSERT_EQ(0, HostStartVis());
    HostDestroy();
    // The plug-in is still running when HostDestroy is called, so its quit has to come from there.
    // TearDown calls HostDestroy once more.
    EXPECT_EQ(1, record->Quits);
    EXPECT_EQ(1, record->CloseSeen);
}

TEST_F(HostWithPlugin, RealTimePlayMovesToTheNextSongAtASongsEnd) {
    record->QuitAfterTicks = 1; // the first tick ends the run, so no wall-clock time matters
    ASSERT_EQ(0, HostStartVis());
    // 200 seconds is the full length of the first song, so play has to move on before it renders.
    HostSetPosition(200 * 1000);
    EXPECT_EQ(1, HostPlayRealTime(60000));
    EXPECT_EQ(1, HostCurrent());
    EXPECT_STREQ("2. Artist - Second - Winamp", record->TitleAtLastTick);
    // The position belongs to the new song. It depends on real time, so only its range is checked.
    EXPECT_GE(record->PositionAtLastTick, 0);
    EXPECT_LT(record->PositionAtLastTick, 180 * 1000);
}

TEST_F(HostWithPlugin, RealTimePlayStopsAtTheEndOfThePlaylist) {
    ASSERT_EQ(0, HostStartVis());
    HostSetCurrent(1);
    // This is the end of the last song: play stops without a render and answers 0, since the
    // plug-in is still running.
    HostSetPosition(180 * 1000);
    EXPECT_EQ(0, HostPlayRealTime(60000));
    EXPECT_EQ(0, record->Ticks);
    EXPECT_FALSE(HostPlaying());
    EXPECT_TRUE(HostStopVis());
}

TEST_F(Host, KeysForwardedFromAnotherThreadArriveInOrder) {
    OnAnotherThread([] {
        ForwardKeyToHost(HostWindow(), WM_KEYDOWN, 'X', 0x2D0001);
        // The constant is unsigned with its top bit set. The check below uses the same cast, so
        // the two agree whether LPARAM has 32 or 64 bits.
        ForwardKeyToHost(HostWindow(), WM_KEYUP, 'X', static_cast<LPARAM>(0xC02D0001));
    });
    const std::vector<HostKeyEntry> keys = HostKeyLog();
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), keys[0].Message);
    EXPECT_EQ(static_cast<WPARAM>('X'), keys[0].wParam);
    EXPECT_EQ(0x2D0001, keys[0].lParam);
    EXPECT_EQ(static_cast<UINT>(WM_KEYUP), keys[1].Message);
    EXPECT_EQ(static_cast<LPARAM>(0xC02D0001), keys[1].lParam);
}

// A plug-in linked into this program: the module record lives here.
PluginModule LinkedModule;
// The lambda captures nothing, so it converts to a plain function pointer. It answers null for any
// index but 0, so the header offers one module.
PluginHeader LinkedHeader = {0x101, "Linked", [](int index) -> PluginModule* {
                                 return index == 0 ? &LinkedModule : nullptr;
                             }};
PluginHeader* LinkedGetHeader() {
    return &LinkedHeader;
}

TEST(LinkedPlugin, HostFolderIsTheParentOfTheProgramsFolder) {
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string folder = HostFolderForLinkedPlugin();
    // Calling back() on an empty string is undefined, so an empty folder has to end the test here.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('\\', folder.back());
    std::string rest = std::string(program).substr(folder.size());
    EXPECT_EQ(0, std::string(program).compare(0, folder.size(), folder));
    EXPECT_EQ(1, static_cast<int>(std::count(rest.begin(), rest.end(), '\\'))) << program;
}

TEST(LinkedPlugin, TheLinkedModuleIsFilledInWithTheGivenInstance) {
    // There is no fixture here, so the test creates the host and destroys it itself.
    ASSERT_TRUE(HostCreate(NewTestRoot()));
    HINSTANCE self = GetModuleHandleA(nullptr);
    // The host fills in LinkedModule itself, not a copy, so the checks below can read it directly.
    EXPECT_EQ(&LinkedModule, HostUseLinkedPlugin(LinkedGetHeader, self));
    EXPECT_EQ(HostWindow(), LinkedModule.HostWindow);
    EXPECT_EQ(self, LinkedModule.ModuleInstance);
    EXPECT_EQ(&LinkedHeader, HostHeader());
    HostDestroy();
    EXPECT_EQ(nullptr, HostModule());
}
} // namespace
