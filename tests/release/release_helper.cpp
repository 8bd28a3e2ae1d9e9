// What the installer test needs of a user's machine, run under Wine:
//
//   release_helper show-lyric DLL
//       plays a song with a lyric beside it in the stand-in host with DLL as its plug-in, and
//       succeeds only when the lyric window shows the sung line in the active colour;
//   release_helper hold FILE SECONDS
//       keeps FILE (a DLL or a program) loaded from where it lies, as a running player keeps
//       its plug-ins, printing "holding" once it is loaded;
//   release_helper hold-new FILE SECONDS
//       opens FILE the moment it appears, without delete sharing, as an on-access virus
//       scanner opens a file just written, printing "watching" once it looks and "holding"
//       once it has it;
//   release_helper run COMMAND_LINE
//       starts a program with exactly this command line, as a shell would (Wine would quote an
//       argument holding spaces, such as /D=C:\Program Files\Winamp), and exits with its exit
//       code once it has ended;
//   release_helper drive-setup SETUP ANSWER...
//       runs SETUP as a user would: prints the folder its folder page proposes, the page's
//       title and the text above the folder, presses the button that goes on, prints every
//       message box and answers it with the next ANSWER (yes, no, retry, ok, cancel), prints
//       the details when installing ends and the finish page's options, which it clears before
//       pressing Finish. Prints setup's exit code last;
//   release_helper same-icon PROGRAM ICON_FILE
//       succeeds when every icon image in PROGRAM is one of ICON_FILE's.
//
// Each prints what it saw on stdout and exits 0 when it could do what it was asked.
#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "host/files.h"
#include "host/host.h"

namespace {
const COLORREF ActiveCyan = RGB(0, 255, 255); // the default active colour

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
    const std::string root = NewTempFolder("sorivel-release");
    const std::string music = root + "Music\\";
    // An original two-line lyric; the second line is sung from 0:04 on.
    if (!WriteWholeFile(music + "Lantern Road.mp3", "") ||
        !WriteWholeFile(music + "Lantern Road.txt",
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

// Waits up to `ms` for a visible dialog of the process other than `besides`; 0 looks once.
HWND WaitForDialog(DWORD process, HWND besides, DWORD ms) {
    for (DWORD waited = 0; waited <= ms; waited += 100) {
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

// Texts of the items of a list view in another process: its messages carry pointers, so the
// item record and the text buffer live in that process's memory.
std::vector<std::string> ListItems(HANDLE process, HWND list) {
    std::vector<std::string> items;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    const SIZE_T textChars = 512;
    char* remote = static_cast<char*>(VirtualAllocEx(
        process, nullptr, sizeof(LVITEMW) + textChars * sizeof(WCHAR), MEM_COMMIT, PAGE_READWRITE));
    if (!remote) {
        return items;
    }
    for (int i = 0; i < count; ++i) {
        LVITEMW item = {};
        item.iSubItem = 0;
        item.cchTextMax = static_cast<int>(textChars);
        item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof item);
        WCHAR text[512] = {};
        if (!WriteProcessMemory(process, remote, &item, sizeof item, nullptr)) {
            break;
        }
        SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(process, remote + sizeof item, text, sizeof text - sizeof(WCHAR),
                          nullptr);
        char narrow[1024] = {};
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
        items.push_back(narrow);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return items;
}

std::string ButtonLabel(HWND dialog, int id) {
    return TextOf(GetDlgItem(dialog, id));
}

bool IsCheckBox(HWND button) {
    const LONG type = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_AUTOCHECKBOX || type == BS_CHECKBOX;
}

// The message box's longest static text, on one line.
std::string MessageOf(HWND box) {
    std::string message;
    for (HWND text : Children(box, "Static")) {
        std::string line = TextOf(text);
        message = line.size() > message.size() ? line : message;
    }
    for (char& c : message) {
        c = c == '\r' || c == '\n' ? ' ' : c;
    }
    return message;
}

int AnswerId(const std::string& answer) {
    if (answer == "yes") {
        return IDYES;
    }
    if (answer == "no") {
        return IDNO;
    }
    if (answer == "retry") {
        return IDRETRY;
    }
    return answer == "ok" ? IDOK : IDCANCEL;
}

// Plays setup's pages through. Each message box is printed and answered with the next of
// `answers` (cancel when they have run out); the details are printed when installing ends; the
// finish page's options are printed and cleared before Finish, so nothing is started. Setup
// still on its folder page once the answers are spent is cancelled.
int DriveSetup(const std::string& setup, const std::vector<std::string>& answers) {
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
        for (HWND text : Children(main, "Static")) {
            if (GetDlgCtrlID(text) == 1037) { // the page's title in the header
                printf("page title: %s\n", TextOf(text).c_str());
            }
            if (GetDlgCtrlID(text) == 1006) { // the text above the folder box
                printf("folder page: %s\n", TextOf(text).c_str());
            }
        }
        Press(main, IDOK); // "Install": leaving the folder page
        size_t answered = 0;
        bool detailsShown = false;
        int idle = 0;
        for (int waited = 0; waited < 90000; waited += 200) {
            if (WaitForSingleObject(process.hProcess, 200) == WAIT_OBJECT_0) {
                break;
            }
            HWND box = WaitForDialog(process.dwProcessId, main, 0);
            if (box) {
                const std::string answer = answered < answers.size() ? answers[answered] : "";
                ++answered;
                printf("message: %s\n", MessageOf(box).c_str());
                Press(box, AnswerId(answer));
                Sleep(300);
                idle = 0;
                continue;
            }
            HWND next = GetDlgItem(main, IDOK);
            const std::string label = ButtonLabel(main, IDOK);
            std::vector<HWND> lists = Children(main, "SysListView32");
            if (IsWindowEnabled(next) && !lists.empty() && !detailsShown) {
                for (const std::string& line : ListItems(process.hProcess, lists.front())) {
                    printf("detail: %s\n", line.c_str());
                }
                detailsShown = true;
                Press(main, IDOK);
            } else if (IsWindowEnabled(next) && label.find("Finish") != std::string::npos) {
                for (HWND button : Children(main, "Button")) {
                    if (IsCheckBox(button)) {
                        printf("option: %s\n", TextOf(button).c_str());
                        SendMessageA(button, BM_SETCHECK, BST_UNCHECKED, 0);
                    }
                }
                Press(main, IDOK);
            } else if (answered >= answers.size() && ++idle > 10 &&
                       IsWindowEnabled(GetDlgItem(main, IDCANCEL))) {
                // Back on the folder page, or installing stopped short: the user gives up.
                Press(main, IDCANCEL);
                idle = 0;
            }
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

// Holds a file the moment it appears, as an on-access virus scanner holds a file just written:
// open for reading, sharing reading and writing but not deletion, so it can be neither renamed
// nor deleted while held.
int HoldNew(const std::string& path, int seconds) {
    HANDLE file = INVALID_HANDLE_VALUE;
    printf("watching\n");
    for (DWORD start = GetTickCount(); GetTickCount() - start < 120000;) {
        file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            break;
        }
        Sleep(1);
    }
    if (file == INVALID_HANDLE_VALUE) {
        printf("%s never appeared\n", path.c_str());
        return 1;
    }
    printf("holding\n");
    Sleep(static_cast<DWORD>(seconds) * 1000);
    CloseHandle(file);
    return 0;
}

struct IconCheck {
    const std::vector<std::string>* Images;
    int Found;
    int Foreign;
};

BOOL CALLBACK CheckIconImage(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR argument) {
    IconCheck* check = reinterpret_cast<IconCheck*>(argument);
    HRSRC resource = FindResourceA(module, name, type);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    const DWORD size = resource ? SizeofResource(module, resource) : 0;
    bool known = false;
    for (const std::string& image : *check->Images) {
        known = known || (data && image.size() == size && memcmp(image.data(), data, size) == 0);
    }
    ++(known ? check->Found : check->Foreign);
    return TRUE;
}

// Succeeds when every icon image in the program is one of the icon file's images.
int SameIcon(const std::string& program, const std::string& iconFile) {
    std::string ico;
    ReadWholeFile(iconFile, &ico);
    std::vector<std::string> images;
    // ICONDIR: reserved, type, count; then 16-byte entries whose last two words are size, offset.
    const size_t count = ico.size() >= 6 ? static_cast<unsigned char>(ico[4]) |
                                               static_cast<unsigned char>(ico[5]) << 8
                                         : 0;
    for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        DWORD size = 0;
        DWORD offset = 0;
        memcpy(&size, &ico[6 + 16 * i + 8], sizeof size);
        memcpy(&offset, &ico[6 + 16 * i + 12], sizeof offset);
        if (offset <= ico.size() && size <= ico.size() - offset) {
            images.push_back(ico.substr(offset, size));
        }
    }
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (images.empty() || !module) {
        printf("cannot read %s or %s\n", iconFile.c_str(), program.c_str());
        return 1;
    }
    IconCheck check = {&images, 0, 0};
    EnumResourceNamesA(module, RT_ICON, CheckIconImage, reinterpret_cast<LONG_PTR>(&check));
    FreeLibrary(module);
    printf("%d icon images from the icon file, %d others\n", check.Found, check.Foreign);
    return check.Found > 0 && check.Foreign == 0 ? 0 : 1;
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
    if (mode == "drive-setup" && argc >= 3) {
        return DriveSetup(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    if (mode == "hold-new" && argc == 4) {
        return HoldNew(argv[2], atoi(argv[3]));
    }
    if (mode == "same-icon" && argc == 4) {
        return SameIcon(argv[2], argv[3]);
    }
    fprintf(stderr, "usage: release_helper show-lyric DLL | hold FILE SECONDS |"
                    " hold-new FILE SECONDS | run COMMAND_LINE | drive-setup SETUP ANSWER... |"
                    " same-icon PROGRAM ICON_FILE\n");
    return 2;
}
