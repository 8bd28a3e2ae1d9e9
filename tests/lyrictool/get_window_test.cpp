// A music folder dropped on the program in Explorer: the program owns a console of its own, so
// it runs get in its progress window and ends with the summary and the report.
#ifdef _WIN32
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "lyrictool/lyrictool_resource.h"
#include "tests/lyrictool/program_run.h"
#include "tests/support/test_files.h"

namespace {
std::wstring ControlText(HWND window, int id) {
    wchar_t text[4096] = {};
    GetDlgItemTextW(window, id, text, 4096);
    return text;
}

std::wstring ClassOf(HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    return name;
}

// Polls for up to `ms` until `ready` holds.
template <typename Ready> bool WaitFor(int ms, Ready ready) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (ready()) {
            return true;
        }
        Sleep(50);
    }
    return ready();
}

std::string Utf8(const std::wstring& wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], n, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}
// Starts the program as Explorer does with a folder dropped on it: in a console of its own.
// Nothing here needs the service; were it asked, it would meet a port where nothing listens.
PROCESS_INFORMATION DropFolder(const std::string& folder) {
    SetEnvironmentVariableW(L"SORIVEL_LRCLIB_URL", L"http://127.0.0.1:9");
    std::wstring command = L"\"" + WideOf(ProgramPath()) + L"\" \"" + WideOf(folder) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &process)) {
        process.hProcess = nullptr;
    }
    SetEnvironmentVariableW(L"SORIVEL_LRCLIB_URL", nullptr);
    return process;
}

HWND WaitForGetWindow() {
    HWND window = nullptr;
    WaitFor(30000, [&] {
        // The window is found as soon as it exists, before its controls are made.
        window = FindWindowW(L"SorivelGetWindow", nullptr);
        return window != nullptr && GetDlgItem(window, IDC_GET_PROGRESS) != nullptr;
    });
    return window;
}

bool WaitUntilDone(HWND window) {
    return WaitFor(60000, [&] {
        wchar_t title[128] = {};
        GetWindowTextW(window, title, 128);
        return std::wstring(title) == L"sorivel-lyrics: done";
    });
}

// Waits for the program's end and gives its exit status (99 when it had to be stopped).
DWORD EndOf(PROCESS_INFORMATION process) {
    DWORD status = 99;
    if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &status);
    } else {
        TerminateProcess(process.hProcess, 99);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}
} // namespace

TEST(GetWindow, DroppedFolderRunsGetInAProgressWindowThenShowsTheSummaryAndReport) {
    std::string music = NewTestRoot() + "Music\\";
    WriteTestFile(music + "Shown.mp3", std::string(4000, '\0'));
    WriteTestFile(music + "Shown.txt", "[00:01]Moss on the stair\r\n[00:03]Steps of felt\r\n");
    WriteTestFile(music + "Rejected.mp3", std::string(4000, '\0'));
    WriteTestFile(music + "Rejected.lrc", "[00:01.40]Green tin roof\n[00:02.60]Rattles in June\n");

    PROCESS_INFORMATION process = DropFolder(music.substr(0, music.size() - 1));
    ASSERT_NE(process.hProcess, nullptr);
    HWND window = WaitForGetWindow();
    EXPECT_NE(window, nullptr);
    if (window) {
        EXPECT_EQ(ClassOf(GetDlgItem(window, IDC_GET_PROGRESS)), L"msctls_progress32");
        EXPECT_TRUE(WaitUntilDone(window));
        std::string counts = Utf8(ControlText(window, IDC_GET_COUNTS));
        EXPECT_NE(counts.find("2 of 2 songs: 1 found, 0 none, 1 shown already"), std::string::npos)
            << counts;
        std::string summary = Utf8(ControlText(window, IDC_GET_SUMMARY));
        EXPECT_NE(summary.find("converted      1"), std::string::npos) << summary;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDC_GET_OPEN_REPORT)));
        EXPECT_EQ(ControlText(window, IDC_GET_CANCEL), L"Close");

        size_t at = summary.find("the report: ");
        ASSERT_NE(at, std::string::npos) << summary;
        std::string report =
            ReadNamedFile(summary.substr(at + 12, summary.find('\r', at) - at - 12));
        EXPECT_EQ(report.compare(0, 3, "\xEF\xBB\xBF"), 0);
        EXPECT_NE(report.find("Rejected.mp3,converted,"), std::string::npos) << report;
        EXPECT_NE(report.find("Shown.mp3,already,"), std::string::npos) << report;

        SendMessageW(GetDlgItem(window, IDC_GET_CANCEL), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(EndOf(process), 0u);
    EXPECT_NE(ReadTestFile(music + "Rejected.txt").find("[00:01]Green tin roof"),
              std::string::npos);
}

// Cancel stops after the song in hand: the songs done keep their lyric whole, the rest are left
// as they were, no temporary file stays behind, and the summary says the run stopped early.
TEST(GetWindow, CancelStopsAfterTheSongInHandWithNothingHalfWritten) {
    std::string music = NewTestRoot() + "Many\\";
    // Enough songs that the job is still at work when the click comes, on a busy machine too.
    const int songs = 1500;
    for (int k = 0; k < songs; ++k) {
        std::string name = music + "Song " + std::to_string(1000 + k);
        WriteTestFile(name + ".mp3", std::string(400, '\0'));
        WriteTestFile(name + ".lrc", "[00:01.40]Tin bell\n[00:02.60]Rope swing\n");
    }
    PROCESS_INFORMATION process = DropFolder(music.substr(0, music.size() - 1));
    ASSERT_NE(process.hProcess, nullptr);
    HWND window = WaitForGetWindow();
    ASSERT_NE(window, nullptr);
    // The button's command itself: a simulated click is lost on a window not shown yet.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_GET_CANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_GET_CANCEL)));
    EXPECT_TRUE(WaitUntilDone(window));
    std::string summary = Utf8(ControlText(window, IDC_GET_SUMMARY));
    EXPECT_NE(summary.find("stopped early"), std::string::npos) << summary;
    SendMessageW(GetDlgItem(window, IDC_GET_CANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(EndOf(process), 1u);

    int converted = 0;
    for (int k = 0; k < songs; ++k) {
        std::string txt = ReadTestFile(music + "Song " + std::to_string(1000 + k) + ".txt");
        if (!txt.empty()) {
            EXPECT_NE(txt.find("[00:01]Tin bell\r\n"), std::string::npos) << txt;
            EXPECT_NE(txt.find("Rope swing\r\n"), std::string::npos) << txt;
            ++converted;
        }
    }
    EXPECT_LT(converted, songs);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WideOf(music + "*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    }
}
#endif
