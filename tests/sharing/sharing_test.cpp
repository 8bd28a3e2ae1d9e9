// The settings shared between a run's thread and a thread that changes them, with real
// threads: natively under ThreadSanitizer, which reports any access of one thread to a field
// the other writes that the sharing does not order, and on Wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <thread>
#include "settings/settings.h"
#include "settings/sharing.h"

namespace {

// Two whole states of the fields a lookup and a frame read together.
struct FieldSet {
    const char* LyricDir;
    int MP3LastPath;
    int Alignment;
    COLORREF Active;
};
const FieldSet Sets[2] = {
    {"C:\\Lyrics\\First", 0, 0, 0x00FFFF00},
    {"D:\\A folder with a much longer name for the lyrics\\Second", 3, 2, 0x000000FF},
};

void WriteSet(void* argument, bool) {
    const FieldSet& set = *static_cast<const FieldSet*>(argument);
    lstrcpynA(Settings.LyricDir, set.LyricDir, sizeof Settings.LyricDir);
    Settings.MP3LastPath = set.MP3LastPath;
    Settings.Alignment = set.Alignment;
    Settings.Active = set.Active;
}

// Which set the fields hold, read one by one as a lookup and a frame do; -1 for a mix.
int SetNowHeld() {
    char dir[sizeof Settings.LyricDir];
    for (size_t i = 0; i < sizeof dir; ++i) {
        dir[i] = Settings.LyricDir[i];
        if (dir[i] == '\0') {
            break;
        }
    }
    dir[sizeof dir - 1] = '\0';
    int lastPath = Settings.MP3LastPath;
    int alignment = Settings.Alignment;
    COLORREF active = Settings.Active;
    for (int i = 0; i < 2; ++i) {
        if (strcmp(dir, Sets[i].LyricDir) == 0 && lastPath == Sets[i].MP3LastPath &&
            alignment == Sets[i].Alignment && active == Sets[i].Active) {
            return i;
        }
    }
    return -1;
}

class SharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Settings;
        WriteSet(const_cast<FieldSet*>(&Sets[0]), false);
    }
    void TearDown() override { Settings = saved; }
    SettingsRecord saved;
};

TEST_F(SharingTest, ARunThatComesToSafePointsSeesEveryChangeWholeAndTheLastOneAtTheEnd) {
    const int changes = 200;
    volatile LONG claimed = 0;
    volatile LONG written = 0;
    int mixed = 0;
    int lastSeen = -1;
    std::thread run([&] {
        ClaimSettings();
        InterlockedExchange(&claimed, 1);
        while (InterlockedCompareExchange(&written, 0, 0) == 0) {
            ServeSettingsChanges();
            // A lookup's worth of reads between two safe points.
            for (int i = 0; i < 20; ++i) {
                if (SetNowHeld() < 0) {
                    ++mixed;
                }
            }
        }
        ServeSettingsChanges();
        lastSeen = SetNowHeld();
        ReleaseSettingsClaim();
    });
    while (InterlockedCompareExchange(&claimed, 0, 0) == 0) {
        Sleep(1);
    }
    DWORD start = GetTickCount();
    for (int i = 1; i <= changes; ++i) {
        ChangeSettings(WriteSet, const_cast<FieldSet*>(&Sets[i % 2]));
    }
    DWORD took = GetTickCount() - start;
    InterlockedExchange(&written, 1);
    run.join();
    EXPECT_EQ(0, mixed);
    EXPECT_EQ(0, lastSeen); // the 200th change wrote the first set
    EXPECT_LT(took, WriterWaitMs) << "every change was served at a safe point, none timed out";
}

TEST_F(SharingTest, WithoutARunOrOnTheRunsOwnThreadAChangeRunsAtOnce) {
    struct Seen {
        bool Ran;
        bool Running;
    };
    auto note = [](void* argument, bool running) {
        *static_cast<Seen*>(argument) = {true, running};
    };
    Seen seen = {false, true};
    ChangeSettings(note, &seen);
    EXPECT_TRUE(seen.Ran);
    EXPECT_FALSE(seen.Running);

    ClaimSettings();
    seen = {false, false};
    ChangeSettings(note, &seen); // no safe point comes on this thread meanwhile
    EXPECT_TRUE(seen.Ran);
    EXPECT_TRUE(seen.Running);
    ReleaseSettingsClaim();
}

TEST_F(SharingTest, AWriterWaitingForARunThatEndsIsLetInWhenItsClaimGoes) {
    volatile LONG claimed = 0;
    std::thread run([&] {
        ClaimSettings();
        InterlockedExchange(&claimed, 1);
        Sleep(200); // busy, no safe point, then the run ends
        ReleaseSettingsClaim();
    });
    while (InterlockedCompareExchange(&claimed, 0, 0) == 0) {
        Sleep(1);
    }
    bool running = true;
    DWORD start = GetTickCount();
    ChangeSettings(
        [](void* argument, bool isRunning) { *static_cast<bool*>(argument) = isRunning; },
        &running);
    DWORD took = GetTickCount() - start;
    run.join();
    EXPECT_FALSE(running) << "the change ran once the run had gone";
    EXPECT_GE(took, 150u);
    EXPECT_LT(took, WriterWaitMs);
}

TEST_F(SharingTest, AWriterGoesAheadBesideALookupAndTheLookupLearnsItRanOnOldSettings) {
    volatile LONG phase = 0; // 1: the run is inside its lookup; 2: the writer is done
    bool changedDuringFirst = false;
    bool changedDuringSecond = true;
    int lastSeenAfterLookup = -1;
    std::thread run([&] {
        ClaimSettings();
        ServeSettingsChanges();
        BeginLookupWithoutSettings();
        InterlockedExchange(&phase, 1);
        // A slow lookup that reads only its copy: the writer must not wait for it to end.
        while (InterlockedCompareExchange(&phase, 0, 0) != 2) {
            Sleep(1);
        }
        changedDuringFirst = EndLookupWithoutSettings();
        lastSeenAfterLookup = SetNowHeld();
        BeginLookupWithoutSettings();
        changedDuringSecond = EndLookupWithoutSettings();
        ReleaseSettingsClaim();
    });
    while (InterlockedCompareExchange(&phase, 0, 0) != 1) {
        Sleep(1);
    }
    DWORD start = GetTickCount();
    ChangeSettings(WriteSet, const_cast<FieldSet*>(&Sets[1]));
    DWORD took = GetTickCount() - start;
    InterlockedExchange(&phase, 2);
    run.join();
    EXPECT_LT(took, WriterWaitMs / 5) << "the writer waited for the lookup";
    EXPECT_TRUE(changedDuringFirst);
    EXPECT_EQ(1, lastSeenAfterLookup) << "after the lookup the run sees the change whole";
    EXPECT_FALSE(changedDuringSecond) << "a lookup without a change is current";
}

TEST_F(SharingTest, AWriterWaitingForABusyRunIsLetInWhenTheRunBeginsALookup) {
    volatile LONG claimed = 0;
    bool changed = false;
    std::thread run([&] {
        ClaimSettings();
        InterlockedExchange(&claimed, 1);
        Sleep(100); // busy: no safe point
        BeginLookupWithoutSettings();
        Sleep(300); // the lookup
        changed = EndLookupWithoutSettings();
        ReleaseSettingsClaim();
    });
    while (InterlockedCompareExchange(&claimed, 0, 0) == 0) {
        Sleep(1);
    }
    DWORD start = GetTickCount();
    ChangeSettings(WriteSet, const_cast<FieldSet*>(&Sets[1]));
    DWORD took = GetTickCount() - start;
    run.join();
    EXPECT_LT(took, 350u) << "let in during the lookup, not after it";
    EXPECT_TRUE(changed);
}

} // namespace
