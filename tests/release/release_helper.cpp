// What the installer test needs of a user's machine, run under Wine:
//
//   release_helper show-lyric DLL
//       plays a song with a lyric beside it in the stand-in host with DLL as its plug-in, and
//       succeeds only when the lyric window shows the sung line in the active colour;
//   release_helper hold DLL SECONDS
//       keeps DLL loaded from where it lies, as a running player keeps its plug-ins, printing
//       "holding" once it is loaded;
//   release_helper run COMMAND_LINE
//       starts a program with exactly this command line, as a shell would (Wine would quote an
//       argument holding spaces, such as /D=C:\Program Files\Winamp), and exits with its exit
//       code once it has ended;
//   release_helper drive-setup SETUP yes|no
//       runs SETUP as a user would: prints the folder its folder page proposes, presses the
//       button that goes on, prints the message box that answers, if any, and presses Yes or No
//       in it; after No it cancels setup, after Yes it lets setup finish. Prints setup's exit
//       code last.
//
// Each prints what it saw on stdout and exits 0 when it could do what it was asked.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "host/host.h"

namespace {
const COLORREF ActiveCyan = RGB(0, 255, 255); // the default active colour

std::string TempFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // Wine reuses process ids quickly, so the tick count is part of the name too.
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%ssorivel-release-%lu-%lu\\", temp, GetCurrentProcessId(),
             GetTickCount());
    return name;
}

bool WriteText(const std::string& path, const char* text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
    return ok && written == strlen(text);
}

// Pixels of one colour in the window's client area, read in one copy rather than pixel by pixel.
int CountColour(HWND window, COLORREF colour) {
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) {
        return 0;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC source = GetDC(window);
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int count = 0;
    if (bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
        GdiFlush();
        const DWORD wanted = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
        const DWORD* pixel = static_cast<const DWORD*>(bits);
        for (int i = 0; i < client.right * client.bottom; ++i) {
            count += (pixel[i] & 0xFFFFFF) == wanted ? 1 : 0;
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, source);
    return count;
}

int ShowLyric(const std::string& dll) {
    const std::string root = TempFolder();
    const std::string music = root + "Music\\";
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(music.c_str(), nullptr);
    // An original two-line lyric; the second line is sung from 0:04 on.
    if (!WriteText(music + "Lantern Road.mp3", "") ||
        !WriteText(music + "Lantern Road.txt",
                   "[00:01]Down the lantern road we go\r\n[00:04]Counting every light\r\n")) {
        printf("cannot write the song under %s\n", root.c_str());
        return 1;
    }
    if (!HostCreate(root + "Player\\")) {
        printf("cannot create the host window\n");
        return 1;
    }
    HostSetPlaylist({{music + "Lantern Road.mp3", "1. Lantern Road", 30}}, 0);
    int status = 1;
    if (!HostLoadPlugin(dll)) {
        printf("the stand-in host cannot load %s\n", dll.c_str());
    } else if (HostStartVis() != 0) {
        printf("the plug-in did not start\n");
    } else {
        HostSetPosition(4500);
        HostTick(3);
        HostSyncVis();
        HWND window = FindWindowA("Wuno_VisLyric", nullptr);
        int lit = window ? CountColour(window, ActiveCyan) : 0;
        printf("lyric window %s, %d pixels in the active colour\n", window ? "open" : "missing",
               lit);
        // A sung line of text covers far more than a stray pixel or two.
        status = lit > 30 ? 0 : 1;
        HostStopVis();
    }
    HostDestroy();
    return status;
}

int Hold(const std::string& dll, int seconds) {
    HMODULE module = LoadLibraryA(dll.c_str());
    if (!module) {
        printf("cannot load %s (error %lu)\n", dll.c_str(), GetLastError());
        return 1;
    }
    printf("holding\n");
    fflush(stdout);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    FreeLibrary(module);
    return 0;
}

struct Search {
    DWORD Process;
    std::vector<HWND> Found;
};

// Setup's own window and its message boxes are all dialogs of the class "#32770".
BOOL CALLBACK GatherDialogs(HWND window, LPARAM argument) {
    Search* search = reinterpret_cast<Search*>(argument);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (process == search->Process && IsWindowVisible(window) && strcmp(className, "#32770") == 0) {
        search->Found.push_back(window);
    }
    return TRUE;
}

// Waits up to `ms` for a visible dialog of the process other than `besides`.
HWND WaitForDialog(DWORD process, HWND besides, DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 100) {
        Search search = {process, {}};
        EnumWindows(GatherDialogs, reinterpret_cast<LPARAM>(&search));
        for (HWND window : search.Found) {
            if (window != besides) {
                return window;
            }
        }
        Sleep(100);
    }
    return nullptr;
}

// Text of a window of another process: WM_GETTEXT is carried across, GetWindowText is not.
std::string TextOf(HWND window) {
    char text[1024] = {};
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

struct Gather {
    const char* ClassName;
    std::vector<HWND> Found;
};

BOOL CALLBACK GatherChildren(HWND window, LPARAM argument) {
    Gather* gather = reinterpret_cast<Gather*>(argument);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (_stricmp(className, gather->ClassName) == 0 && IsWindowVisible(window)) {
        gather->Found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> Children(HWND parent, const char* className) {
    Gather gather = {className, {}};
    EnumChildWindows(parent, GatherChildren, reinterpret_cast<LPARAM>(&gather));
    return gather.Found;
}

void Press(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

int Run(std::string command) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        printf("cannot start %s\n", command.c_str());
        return 255;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 255;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

int DriveSetup(const std::string& setup, bool goOn) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string command = "\"" + setup + "\"";
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        printf("cannot start %s\n", setup.c_str());
        return 1;
    }
    int status = 1;
    HWND main = WaitForDialog(process.dwProcessId, nullptr, 30000);
    std::vector<HWND> edits;
    for (int waited = 0; main && edits.empty() && waited < 10000; waited += 100) {
        edits = Children(main, "Edit");
        Sleep(edits.empty() ? 100 : 0);
    }
    if (!main || edits.empty()) {
        printf("no folder page appeared\n");
    } else {
        printf("folder: %s\n", TextOf(edits.front()).c_str());
        Press(main, IDOK); // "Install": leaving the folder page
        HWND box = WaitForDialog(process.dwProcessId, main, 5000);
        if (box) {
            std::string message;
            for (HWND text : Children(box, "Static")) {
                std::string line = TextOf(text);
                message = line.size() > message.size() ? line : message;
            }
            for (char& c : message) {
                c = c == '\r' || c == '\n' ? ' ' : c;
            }
            printf("message: %s\n", message.c_str());
            Press(box, goOn ? IDYES : IDNO);
        } else {
            printf("message: none\n");
        }
        if (!box || goOn) {
            // Installing; the finish page's button closes setup.
            for (int waited = 0; waited < 60000; waited += 200) {
                if (WaitForSingleObject(process.hProcess, 200) == WAIT_OBJECT_0) {
                    break;
                }
                HWND finish = GetDlgItem(main, IDOK);
                char label[64] = {};
                SendMessageA(finish, WM_GETTEXT, sizeof label, reinterpret_cast<LPARAM>(label));
                if (IsWindowEnabled(finish) && strstr(label, "Finish")) {
                    Press(main, IDOK);
                }
            }
        } else {
            Sleep(500);
            Press(main, IDCANCEL);
        }
        status = 0;
    }
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        printf("setup did not end\n");
        TerminateProcess(process.hProcess, 99);
        status = 1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    printf("exit: %lu\n", code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}
} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "show-lyric" && argc == 3) {
        return ShowLyric(argv[2]);
    }
    if (mode == "hold" && argc == 4) {
        return Hold(argv[2], atoi(argv[3]));
    }
    if (mode == "run" && argc == 3) {
        return Run(argv[2]);
    }
    if (mode == "drive-setup" && argc == 4) {
        return DriveSetup(argv[2], strcmp(argv[3], "yes") == 0);
    }
    fprintf(stderr, "usage: release_helper show-lyric DLL | hold DLL SECONDS |"
                    " run COMMAND_LINE | drive-setup SETUP yes|no\n");
    return 2;
}
