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

namespace {
bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs `function` on a thread of its own while the main thread pumps, as the plug-in's queries
// arrive at the host window from the vis thread.
template <typename Function> void OnAnotherThread(Function function) {
    struct Call {
        static DWORD WINAPI Run(void* argument) {
            (*static_cast<Function*>(argument))();
            return 0;
        }
    };
    HANDLE thread = CreateThread(nullptr, 0, Call::Run, &function, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(HostWaitPumping(thread, 60000));
    CloseHandle(thread);
}

const std::vector<HostSong> TwoSongs = {
    {"C:\\Music\\First.mp3", "Artist - First", 200},
    {"C:\\Music\\Second.mp3", "Artist - Second", 180},
};

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        root = NewTestRoot();
        ASSERT_TRUE(HostCreate(root));
    }
    void TearDown() override { HostDestroy(); }

    std::string root;
};

TEST_F(Host, AnswersTheQueriesFromAnotherThreadAndLogsThemInOrder) {
    HostSetPlaylist(TwoSongs, 1);
    HostSetPosition(61234);
    char title[260] = "";
    int version = 0, position = 0, length = 0, index = -1;
    const char* entry = nullptr;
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
    EXPECT_STREQ("Artist - Second", title);
    EXPECT_EQ(5900, version);
    EXPECT_EQ(61234, position);
    EXPECT_EQ(180, length);
    EXPECT_EQ(1, index);
    ASSERT_NE(nullptr, entry);
    EXPECT_STREQ("C:\\Music\\Second.mp3", entry);
    EXPECT_EQ(nullptr, outside);

    const std::vector<HostLogEntry> log = HostQueryLog();
    const HostQuery expected[] = {
        HostQuery::Title,    HostQuery::Version,          HostQuery::Position,
        HostQuery::Length,   HostQuery::PlaylistPosition, HostQuery::EntryFile,
        HostQuery::EntryFile};
    ASSERT_EQ(sizeof expected / sizeof expected[0], log.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(expected[i], log[i].Query) << i;
    }
    EXPECT_EQ(1u, log[5].Argument);
    EXPECT_EQ(2u, log[6].Argument);

    HostClearQueryLog();
    EXPECT_TRUE(HostQueryLog().empty());
}

TEST_F(Host, SongChangesRetitleTheWindowAndRestartThePosition) {
    HostSetPlaylist(TwoSongs);
    HostSetPosition(5000);
    HostSetCurrent(1);
    char title[260] = "";
    GetWindowTextA(HostWindow(), title, sizeof title);
    EXPECT_STREQ("Artist - Second", title);
    EXPECT_EQ(0, HostPosition());
    EXPECT_EQ(1, HostCurrent());

    HostSetTitle("Status text");
    GetWindowTextA(HostWindow(), title, sizeof title);
    EXPECT_STREQ("Status text", title);
    EXPECT_EQ(1, HostCurrent());
}

TEST_F(Host, EntryFileAnswersNullWhenSetTo) {
    HostSetPlaylist(TwoSongs);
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
    const VersionCase cases[] = {
        {5900, "winamp.m3u", "winamp.pl"},
        {5812, "winamp.m3u", "winamp.pl"},
        {5811, "winamp.pl", "winamp.m3u"},
        {1500, "winamp.pl", "winamp.m3u"},
    };
    for (const VersionCase& c : cases) {
        RemoveTestFile(root + "winamp.m3u");
        RemoveTestFile(root + "winamp.pl");
        HostSetVersion(c.version);
        HostSetPlaylist(TwoSongs);
        EXPECT_EQ(root + c.written, HostPlaylistFilePath());
        OnAnotherThread([] { QueryPlaylistPosition(HostWindow()); });
        EXPECT_EQ(expected, ReadTestFile(root + c.written)) << c.version;
        EXPECT_FALSE(FileExists(root + c.notWritten)) << c.version;
    }
}

TEST_F(Host, PlaylistFileCanBeLeftUnwritten) {
    HostSetPlaylist(TwoSongs);
    HostSetWritePlaylistFile(false);
    int index = -1;
    OnAnotherThread([&] { index = QueryPlaylistPosition(HostWindow()); });
    EXPECT_EQ(0, index);
    EXPECT_FALSE(FileExists(HostPlaylistFilePath()));
}

TEST_F(Host, TheLocatorOnAnotherThreadFindsTheSongThroughThePlaylistFile) {
    // The plug-in's own lookup, sent from another thread as from the vis thread: the host's
    // playlist file is what gives the song, since the host answers no name for the entry.
    const std::string song = root + "Music\\Song.mp3";
    WriteTestFile(root + "Music\\Song.txt", "[00:01]One\r\n[00:05]Two\r\n[00:09]Three\r\n");
    HostSetPlaylist({{root + "Music\\Other.mp3", "Other", 100}, {song, "Song", 200}}, 1);
    HostSetEntryFileNull(true);
    lstrcpynA(HostDirectory, root.c_str(), PathBufferSize);
    HostClearQueryLog();
    int result = 0;
    OnAnotherThread([&] { result = LocateLyrics(HostWindow()); });
    EXPECT_EQ(1, result) << StatusText;
    EXPECT_EQ(3, LyricTimeline.Count);

    const std::vector<HostLogEntry> log = HostQueryLog();
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ(HostQuery::PlaylistPosition, log[0].Query);
    EXPECT_EQ(HostQuery::Version, log[1].Query);
    EXPECT_EQ(HostQuery::EntryFile, log[2].Query);
    EXPECT_EQ(1u, log[2].Argument);
    ReleaseLyricText();
    LyricTimeline.Count = 0;
    HostDirectory[0] = '\0';
}

// The tests' own vis plug-in, loaded from the build as a host loads a plug-in.
class HostWithPlugin : public Host {
protected:
    void SetUp() override {
        Host::SetUp();
        HostSetPlaylist(TwoSongs);
        module = HostLoadPlugin(SORIVEL_TEST_VIS_PATH);
        ASSERT_NE(nullptr, module);
        TestVisRecordFunction recordOf =
            reinterpret_cast<TestVisRecordFunction>(reinterpret_cast<void*>(
                GetProcAddress(GetModuleHandleA(installed().c_str()), "TestVisRecordAddress")));
        ASSERT_NE(nullptr, recordOf);
        record = recordOf();
        *record = TestVisRecord{};
        // A reference of the test's own keeps the record readable after the host unloads.
        extraReference = LoadLibraryA(installed().c_str());
    }
    void TearDown() override {
        Host::TearDown();
        if (extraReference) {
            FreeLibrary(extraReference);
        }
    }
    std::string installed() const { return root + "Plugins\\vis_sorivel.dll"; }

    PluginModule* module = nullptr;
    TestVisRecord* record = nullptr;
    HMODULE extraReference = nullptr;
};

TEST_F(HostWithPlugin, LoadsTheInstalledCopyAndFillsInTheModule) {
    EXPECT_TRUE(FileExists(installed()));
    HMODULE loaded = GetModuleHandleA(installed().c_str());
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(loaded), module->ModuleInstance);
    EXPECT_EQ(HostWindow(), module->HostWindow);
    EXPECT_EQ(module, HostModule());
    ASSERT_NE(nullptr, HostHeader());
    EXPECT_EQ(0x101, HostHeader()->Version);
}

TEST_F(HostWithPlugin, RefusesAFileThatIsNoPlugin) {
    EXPECT_EQ(nullptr, HostLoadPlugin(root + "missing.dll"));
    EXPECT_EQ(nullptr, HostModule());
}

TEST_F(HostWithPlugin, RunsTheEntryPointsOnTheVisThreadAndPumpsBetweenTicks) {
    ASSERT_EQ(0, HostStartVis());
    EXPECT_TRUE(HostVisRunning());
    DWORD visThread = HostVisThreadId();
    EXPECT_NE(0u, visThread);
    EXPECT_NE(GetCurrentThreadId(), visThread);
    EXPECT_EQ(visThread, record->InitialiseThread);

    HostSetCurrent(1);
    HostSetPosition(4321);
    EXPECT_EQ(0, HostTick(3));
    EXPECT_EQ(3, record->Ticks);
    EXPECT_EQ(3, record->TickPostsHandled);
    EXPECT_STREQ("Artist - Second", record->TitleAtLastTick);
    EXPECT_EQ(4321, record->PositionAtLastTick);
    EXPECT_EQ(180, record->LengthAtLastTick);

    bool ranOnVisThread = false;
    struct Check {
        static void Run(void* argument) {
            *static_cast<bool*>(argument) = GetCurrentThreadId() == HostVisThreadId();
        }
    };
    HostRunOnVisThread(Check::Run, &ranOnVisThread);
    EXPECT_TRUE(ranOnVisThread);

    HostConfigure();
    EXPECT_EQ(1, record->Configures);
    EXPECT_EQ(GetCurrentThreadId(), record->ConfigureThread);

    HostStopVis();
    EXPECT_FALSE(HostVisRunning());
    EXPECT_EQ(1, record->Quits);
    EXPECT_EQ(visThread, record->QuitThread);
}

TEST_F(HostWithPlugin, StopsTickingAtTheFirstTickThatAnswersOne) {
    record->QuitAfterTicks = 2;
    ASSERT_EQ(0, HostStartVis());
    EXPECT_EQ(1, HostTick(5));
    EXPECT_EQ(2, record->Ticks);
    EXPECT_FALSE(HostVisRunning());
    EXPECT_EQ(1, HostTick(1));
    EXPECT_EQ(2, record->Ticks);
    EXPECT_EQ(0, record->Quits); // quit comes with the stop, on the vis thread
    HostStopVis();
    EXPECT_EQ(1, record->Quits);
}

TEST_F(HostWithPlugin, AFailedInitialiseEndsTheRunWithoutQuit) {
    record->InitialiseAnswer = 1;
    EXPECT_EQ(1, HostStartVis());
    EXPECT_FALSE(HostVisRunning());
    EXPECT_EQ(-1, HostTick(1));
    EXPECT_EQ(0, record->Ticks);
    HostStopVis();
    EXPECT_EQ(0, record->Quits);
}

TEST_F(HostWithPlugin, WindowControlsReachTheHookAndItsPostedWorkIsDoneOnReturn) {
    ASSERT_EQ(0, HostStartVis());
    HostMinimize();
    EXPECT_TRUE(IsIconic(HostWindow()));
    EXPECT_EQ(1, HostSizeMessages(SIZE_MINIMIZED));
    EXPECT_EQ(1, record->MinimizeSeen);
    EXPECT_EQ(1, record->HookWorkHandled);

    HostRestore();
    EXPECT_FALSE(IsIconic(HostWindow()));
    EXPECT_GE(record->RestoreSeen, 1);
    EXPECT_EQ(1 + record->RestoreSeen, record->HookWorkHandled);

    int handledBeforeClose = record->HookWorkHandled;
    HostClose();
    EXPECT_EQ(1, record->CloseSeen);
    EXPECT_EQ(handledBeforeClose + 1, record->HookWorkHandled);
    EXPECT_TRUE(HostCloseReceived());
    EXPECT_TRUE(IsWindow(HostWindow())); // stays until HostDestroy
    HostStopVis();
}

TEST_F(HostWithPlugin, DestroyQuitsARunningPlugin) {
    ASSERT_EQ(0, HostStartVis());
    HostDestroy();
    EXPECT_EQ(1, record->Quits);
}

TEST_F(HostWithPlugin, RealTimePlayMovesToTheNextSongAtASongsEnd) {
    record->QuitAfterTicks = 1; // the first tick ends the run, so no wall-clock time matters
    ASSERT_EQ(0, HostStartVis());
    HostSetPosition(200 * 1000);
    EXPECT_EQ(1, HostPlayRealTime(60000));
    EXPECT_EQ(1, HostCurrent());
    EXPECT_STREQ("Artist - Second", record->TitleAtLastTick);
    EXPECT_GE(record->PositionAtLastTick, 0);
    EXPECT_LT(record->PositionAtLastTick, 180 * 1000);
    HostStopVis();
}

TEST_F(HostWithPlugin, RealTimePlayStopsAtTheEndOfThePlaylist) {
    ASSERT_EQ(0, HostStartVis());
    HostSetCurrent(1);
    HostSetPosition(180 * 1000);
    EXPECT_EQ(0, HostPlayRealTime(60000));
    EXPECT_EQ(0, record->Ticks);
    HostStopVis();
}

TEST_F(Host, KeysForwardedFromAnotherThreadArriveInOrder) {
    OnAnotherThread([] {
        ForwardKeyToHost(HostWindow(), WM_KEYDOWN, 'X', 0x2D0001);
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
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('\\', folder.back());
    std::string rest = std::string(program).substr(folder.size());
    EXPECT_EQ(0, std::string(program).compare(0, folder.size(), folder));
    EXPECT_EQ(1, static_cast<int>(std::count(rest.begin(), rest.end(), '\\'))) << program;
}

TEST(LinkedPlugin, TheLinkedModuleIsFilledInWithTheGivenInstance) {
    ASSERT_TRUE(HostCreate(NewTestRoot()));
    HINSTANCE self = GetModuleHandleA(nullptr);
    EXPECT_EQ(&LinkedModule, HostUseLinkedPlugin(LinkedGetHeader, self));
    EXPECT_EQ(HostWindow(), LinkedModule.HostWindow);
    EXPECT_EQ(self, LinkedModule.ModuleInstance);
    EXPECT_EQ(&LinkedHeader, HostHeader());
    HostDestroy();
    EXPECT_EQ(nullptr, HostModule());
}
} // namespace
