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
} // namespace

TEST(GetWindow, DroppedFolderRunsGetInAProgressWindowThenShowsTheSummaryAndReport) {
    std::string music = NewTestRoot() + "Music\\";
    WriteTestFile(music + "Shown.mp3", std::string(4000, '\0'));
    WriteTestFile(music + "Shown.txt", "[00:01]Moss on the stair\r\n[00:03]Steps of felt\r\n");
    WriteTestFile(music + "Rejected.mp3", std::string(4000, '\0'));
    WriteTestFile(music + "Rejected.lrc", "[00:01.40]Green tin roof\n[00:02.60]Rattles in June\n");

    // Nothing here needs the service; were it asked, it must be a port where nothing listens.
    SetEnvironmentVariableW(L"SORIVEL_LRCLIB_URL", L"http://127.0.0.1:9");
    std::wstring command = L"\"" + WideOf(ProgramPath()) + L"\" \"" +
                           WideOf(music.substr(0, music.size() - 1)) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                               nullptr, nullptr, &startup, &process));
    SetEnvironmentVariableW(L"SORIVEL_LRCLIB_URL", nullptr);

    HWND window = nullptr;
    EXPECT_TRUE(WaitFor(30000, [&] {
        window = FindWindowW(L"SorivelGetWindow", nullptr);
        return window != nullptr;
    }));
    if (window) {
        EXPECT_EQ(ClassOf(GetDlgItem(window, IDC_GET_PROGRESS)), L"msctls_progress32");
        wchar_t title[128] = {};
        EXPECT_TRUE(WaitFor(60000, [&] {
            GetWindowTextW(window, title, 128);
            return std::wstring(title) == L"sorivel-lyrics: done";
        }));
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
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, 0u);
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_NE(ReadTestFile(music + "Rejected.txt").find("[00:01]Green tin roof"),
              std::string::npos);
}
#endif
