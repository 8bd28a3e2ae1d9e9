/*
 * Checks which window messages the host query functions send and what they make of the answers. A
 * window made afresh for each test plays the host: its procedure notes the queries in a shared
 * list and answers them, and the tests compare both the list and the returned values. Window and
 * test share one thread, so a sent query is handled before the function under test returns, while
 * forwarded keys are picked out of the thread's message queue.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <climits>
#include <string>
#include <vector>
#include "plugin/host_messages.h"

namespace {
struct Received {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

std::vector<Received> received;
const char EntryPath[] = "C:\\Music\\Song.mp3";
// When set, what the length query answers instead of its telltale value.
bool LengthAnswered;
int LengthAnswer;

// Stands for the host's main window: notes every query it is sent and answers each with a value
// that tells the queries apart, so a wrong message number shows in the answer as well.
LRESULT CALLBACK RecordingHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETTEXT || message == WM_USER) {
        received.push_back({message, wParam, lParam});
    }
    if (message == WM_USER) {
        if (lParam == 105 && wParam == 1 && LengthAnswered) {
            return LengthAnswer;
        }
        if (lParam == 211) {
            // Only index 3 has an entry; any other index is answered with 0, which the caller sees
            // as a null pointer.
            return wParam == 3 ? reinterpret_cast<LRESULT>(EntryPath) : 0;
        }
        // Position gives 105 * 10 + 0 = 1050 and length 105 * 10 + 1 = 1051, so the two queries
        // that share a number still differ.
        return static_cast<LRESULT>(lParam * 10 + wParam);
    }
    // Title reads are noted above but answered here, from the text SetWindowTextA stored.
    return DefWindowProcA(window, message, wParam, lParam);
}

class HostMessages : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingHost;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "RecordingHost";
        RegisterClassA(&windowClass);
        host = CreateWindowExA(0, "RecordingHost", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, host);
        // The list and the flag outlive a test, so each test starts by clearing what the one
        // before left.
        received.clear();
        LengthAnswered = false;
    }
    void TearDown() override {
        // The window has to go first: a class cannot be unregistered while a window of it exists,
        // and the next SetUp registers the same name again.
        DestroyWindow(host);
        UnregisterClassA("RecordingHost", GetModuleHandleA(nullptr));
    }

    HWND host = nullptr;
};

TEST_F(HostMessages, QueriesAreSentAsWmUserWithTheirNumbers) {
    struct QueryCase {
        const char* Name;
        int Answer;
        WPARAM WParam;
        LPARAM LParam;
    };
    // A braced list is evaluated from left to right, so the queries go out in row order and
    // received[i] belongs to cases[i].
    const QueryCase cases[] = {
        {"position", QueryPlaybackPosition(host), 0, 105},
        {"length", QuerySongLength(host), 1, 105},
        {"version", QueryHostVersion(host), 0, 0},
        {"playlist position", QueryPlaylistPosition(host), 0, 120},
    };
    ASSERT_EQ(4u, received.size());
    for (size_t i = 0; i < received.size(); ++i) {
        const QueryCase& c = cases[i];
        EXPECT_EQ(static_cast<UINT>(WM_USER), received[i].Message) << c.Name;
        EXPECT_EQ(c.WParam, received[i].WParam) << c.Name;
        EXPECT_EQ(c.LParam, received[i].LParam) << c.Name;
        EXPECT_EQ(static_cast<int>(c.LParam * 10 + c.WParam), c.Answer) << c.Name;
    }
}

// 2147483 s is 2147483000 ms and still fits an int; one second more would pass INT_MAX, so the
// result stops there. Negative lengths stop at INT_MIN in the same way.
TEST_F(HostMessages, SongLengthInMsHoldsLengthsBeyondThirtyTwoBitsAtTheLimit) {
    struct LengthCase {
        int Seconds;
        int Milliseconds;
    };
    const LengthCase cases[] = {
        {245, 245000}, {2147483, 2147483000}, {2147484, INT_MAX}, {INT_MAX, INT_MAX},
        {-3, -3000},   {-2147484, INT_MIN},   {INT_MIN, INT_MIN},
    };
    LengthAnswered = true;
    for (const LengthCase& c : cases) {
        LengthAnswer = c.Seconds;
        EXPECT_EQ(c.Milliseconds, SongLengthInMs(host)) << c.Seconds;
    }
}

TEST_F(HostMessages, EntryFileIsTheHostsAddressForThatIndexOrNull) {
    // Compares addresses, not text: the host's own pointer must come back, not a copy.
    EXPECT_EQ(EntryPath, QueryPlaylistEntryFile(host, 3));
    EXPECT_EQ(nullptr, QueryPlaylistEntryFile(host, 4));
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ(3u, received[0].WParam);
    EXPECT_EQ(211, received[0].LParam);
    EXPECT_EQ(4u, received[1].WParam);
}

TEST_F(HostMessages, TitleIsReadWithRoomFor254Characters) {
    const std::string longTitle(300, 't');
    SetWindowTextA(host, longTitle.c_str());
    received.clear();
    char title[260];
    // With the buffer full of 'x', a missing terminator would show as extra characters in the
    // comparison below.
    memset(title, 'x', sizeof title);
    ReadHostTitle(host, title);
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(static_cast<UINT>(WM_GETTEXT), received[0].Message);
    // The count sent with WM_GETTEXT includes the terminator, so 255 leaves 254 characters of the
    // 300.
    EXPECT_EQ(255u, received[0].WParam);
    EXPECT_EQ(std::string(254, 't'), title);

    SetWindowTextA(host, "Artist - Song");
    ReadHostTitle(host, title);
    EXPECT_STREQ("Artist - Song", title);
}

TEST_F(HostMessages, KeysArePostedUnchangedNotSent) {
    ForwardKeyToHost(host, WM_KEYDOWN, VK_SPACE, 0x00390001);
    ForwardKeyToHost(host, WM_KEYUP, 'Z', static_cast<LPARAM>(0xC02C0001));
    // Posted messages wait in the queue: nothing has reached the window procedure yet.
    EXPECT_TRUE(received.empty());
    const Received expected[] = {
        {WM_KEYDOWN, VK_SPACE, 0x00390001},
        {WM_KEYUP, 'Z', static_cast<LPARAM>(0xC02C0001)},
    };
    for (const Received& e : expected) {
        MSG queued = {};
        // PeekMessageA takes posted messages from the queue in the order they were posted;
        // PM_REMOVE makes the next round see the next key.
        ASSERT_TRUE(PeekMessageA(&queued, host, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
        EXPECT_EQ(e.Message, queued.message);
        EXPECT_EQ(e.WParam, queued.wParam);
        EXPECT_EQ(e.LParam, queued.lParam);
    }
}
} // namespace
