// The get job for a user who never opens a console: the songs and folders dropped on the program
// in Explorer, in a small window with a progress bar, the song in hand, the counts and Cancel;
// then the summary, with a button that opens the report. The job runs on a thread of its own so
// that the window answers while the service is slow; the two meet in one locked record.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include "lyrictool/commands.h"
#include "lyrictool/get.h"
#include "lyrictool/lyrictool_resource.h"
#include "lyrictool/song_files.h"
#include "lyrictool/unicode.h"

namespace {
const wchar_t WindowClass[] = L"SorivelGetWindow";
const UINT ProgressMessage = WM_APP + 1; // the job's record changed
const UINT DoneMessage = WM_APP + 2;     // the job ended; the record holds its summary
const int WindowWidth = 460;
const int WindowHeight = 330;

// What the job's thread hands the window. Guarded by Lock; the window reads it on each message.
struct JobRecord {
    CRITICAL_SECTION Lock;
    std::string Song;
    size_t Done;
    size_t Total;
    size_t Counts[GetOutcomeCount];
    std::string Summary;
    bool Ended;
    int Status;
    // Set before the thread starts and read only after it ended.
    GetOptions Options;
    HWND Window;
};
JobRecord Job;

// The job's side of the record: `change` runs under the lock, then the window is told, and reads
// the record on its own thread.
template <typename Change> void TellWindow(UINT message, Change change) {
    EnterCriticalSection(&Job.Lock);
    change();
    LeaveCriticalSection(&Job.Lock);
    PostMessageW(Job.Window, message, 0, 0);
}

void Starting(void*, size_t done, size_t total, const std::string& song) {
    TellWindow(ProgressMessage, [&] {
        Job.Song = song;
        Job.Done = done;
        Job.Total = total;
    });
}

void Finished(void*, size_t done, size_t total, const SongResult& r) {
    TellWindow(ProgressMessage, [&] {
        Job.Done = done;
        Job.Total = total;
        Job.Counts[r.Outcome >= 0 && r.Outcome < GetOutcomeCount ? r.Outcome : GotNone] += 1;
    });
}

DWORD WINAPI RunJob(void*) {
    std::vector<SongResult> results;
    std::string why, summary;
    int status = ExitShown;
    if (!RunGetJob(Job.Options, GetWatcher{Starting, Finished, nullptr}, &results, &why)) {
        summary = why;
        status = ExitUsage;
        Job.Options.Report.clear();
    } else {
        summary = GetSummary(results, GetCancelled != 0);
        for (const SongResult& r : results) {
            status = r.Shows ? status : ExitNotShown;
        }
        status = GetCancelled ? ExitNotShown : status;
        std::string folderWhy;
        if (!MakeFoldersFor(Job.Options.Report, &folderWhy) ||
            !WriteGetReport(Job.Options.Report, results, &why)) {
            summary +=
                "\r\nthe report could not be written: " + (folderWhy.empty() ? why : folderWhy);
            Job.Options.Report.clear();
        } else {
            summary += "\r\nthe report: " + Job.Options.Report;
        }
    }
    TellWindow(DoneMessage, [&] {
        Job.Summary = summary;
        Job.Status = status;
        Job.Ended = true;
    });
    return 0;
}

// The report beside the miss memory, in the user's own application-data folder.
std::string ReportPath() {
    wchar_t folder[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"APPDATA", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder))) {
            n = GetTempPathW(MAX_PATH, folder);
            if (n == 0 || n >= MAX_PATH) {
                return "get-report.csv";
            }
        }
    }
    std::string path = Utf8Of(folder);
    if (!path.empty() && path.back() != '\\') {
        path += "\\";
    }
    return path + "Sorivel\\get-report.csv";
}

HWND Child(HWND window, const wchar_t* kind, const wchar_t* text, DWORD style, int id, int x, int y,
           int w, int h) {
    HWND control = CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return control;
}

void SetChildText(HWND window, int id, const std::string& text) {
    SetDlgItemTextW(window, id, Widen(text).c_str());
}

LRESULT OnCreate(HWND window) {
    Child(window, L"STATIC", L"Looking for songs\x2026", SS_LEFT | SS_PATHELLIPSIS, IDC_GET_SONG,
          12, 12, WindowWidth - 40, 18);
    Child(window, L"STATIC", L"", SS_LEFT, IDC_GET_COUNTS, 12, 34, WindowWidth - 40, 18);
    Child(window, PROGRESS_CLASSW, L"", PBS_SMOOTH, IDC_GET_PROGRESS, 12, 58, WindowWidth - 40, 18);
    HWND summary = Child(window, L"EDIT", L"",
                         ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER,
                         IDC_GET_SUMMARY, 12, 86, WindowWidth - 40, 170);
    // The summary is a table: its columns line up in a fixed-pitch face (a stock object, never
    // released).
    SendMessageW(summary, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)),
                 FALSE);
    ShowWindow(summary, SW_HIDE);
    Child(window, L"BUTTON", L"Open report", BS_PUSHBUTTON, IDC_GET_OPEN_REPORT, WindowWidth - 248,
          264, 110, 26);
    ShowWindow(GetDlgItem(window, IDC_GET_OPEN_REPORT), SW_HIDE);
    Child(window, L"BUTTON", L"Cancel", BS_DEFPUSHBUTTON, IDC_GET_CANCEL, WindowWidth - 128, 264,
          100, 26);
    return 0;
}

LRESULT OnProgress(HWND window) {
    EnterCriticalSection(&Job.Lock);
    std::string song = Job.Song;
    size_t done = Job.Done, total = Job.Total;
    size_t found = Job.Counts[GotConverted] + Job.Counts[GotTags] + Job.Counts[GotOnline];
    size_t none = Job.Counts[GotNone], already = Job.Counts[GotAlready];
    LeaveCriticalSection(&Job.Lock);
    SetChildText(window, IDC_GET_SONG, song);
    SetChildText(window, IDC_GET_COUNTS,
                 std::to_string(done) + " of " + std::to_string(total) +
                     " songs: " + std::to_string(found) + " found, " + std::to_string(none) +
                     " none, " + std::to_string(already) + " shown already");
    // The bar counts in songs; a library beyond its 16-bit range is scaled down.
    size_t scale = total / 30000 + 1;
    SendDlgItemMessageW(window, IDC_GET_PROGRESS, PBM_SETRANGE32, 0,
                        static_cast<LPARAM>(total / scale));
    SendDlgItemMessageW(window, IDC_GET_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(done / scale), 0);
    return 0;
}

LRESULT OnDone(HWND window) {
    OnProgress(window);
    EnterCriticalSection(&Job.Lock);
    std::string summary = Job.Summary;
    LeaveCriticalSection(&Job.Lock);
    SetChildText(window, IDC_GET_SONG, GetCancelled ? "Stopped." : "Done.");
    SetChildText(window, IDC_GET_SUMMARY, summary);
    ShowWindow(GetDlgItem(window, IDC_GET_SUMMARY), SW_SHOW);
    ShowWindow(GetDlgItem(window, IDC_GET_OPEN_REPORT),
               Job.Options.Report.empty() ? SW_HIDE : SW_SHOW);
    SetChildText(window, IDC_GET_CANCEL, "Close");
    EnableWindow(GetDlgItem(window, IDC_GET_CANCEL), TRUE);
    SetWindowTextW(window, L"sorivel-lyrics: done");
    return 0;
}

bool JobEnded() {
    EnterCriticalSection(&Job.Lock);
    bool ended = Job.Ended;
    LeaveCriticalSection(&Job.Lock);
    return ended;
}

// Cancel stops the job after the song in hand; the window stays until the job has ended, so
// nothing is left half-written.
void StopOrClose(HWND window) {
    if (JobEnded()) {
        DestroyWindow(window);
        return;
    }
    InterlockedExchange(&GetCancelled, 1);
    SetChildText(window, IDC_GET_SONG, "Stopping after this song...");
    EnableWindow(GetDlgItem(window, IDC_GET_CANCEL), FALSE);
}

LRESULT OnCommand(HWND window, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDC_GET_CANCEL:
    case IDCANCEL:
        StopOrClose(window);
        break;
    case IDC_GET_OPEN_REPORT:
        ShellExecuteW(window, L"open", Widen(Job.Options.Report).c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
        break;
    }
    return 0;
}

LRESULT CALLBACK GetWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(window);
    case ProgressMessage:
        return OnProgress(window);
    case DoneMessage:
        return OnDone(window);
    case WM_COMMAND:
        return OnCommand(window, wParam);
    case WM_CLOSE:
        StopOrClose(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
} // namespace

int RunGetWindow(const std::vector<std::string>& named) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    InitializeCriticalSection(&Job.Lock);
    Job.Options = GetOptions{};
    Job.Options.Named = named;
    Job.Options.Report = ReportPath();

    WNDCLASSW kind = {};
    kind.lpfnWndProc = GetWindowProc;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hIcon = LoadIconW(kind.hInstance, MAKEINTRESOURCEW(IDI_LYRICTOOL));
    kind.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    kind.lpszClassName = WindowClass;
    RegisterClassW(&kind);
    Job.Window = CreateWindowExW(0, WindowClass, L"sorivel-lyrics: getting lyrics",
                                 WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, WindowWidth, WindowHeight, nullptr,
                                 nullptr, kind.hInstance, nullptr);
    if (!Job.Window) {
        return ExitUsage;
    }
    ShowWindow(Job.Window, SW_SHOWNORMAL);
    HANDLE thread = CreateThread(nullptr, 0, RunJob, nullptr, 0, nullptr);
    if (!thread) {
        DestroyWindow(Job.Window);
        return ExitUsage;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(Job.Window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    DeleteCriticalSection(&Job.Lock);
    return Job.Status;
}
