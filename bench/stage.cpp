/*
 * Sets up and takes down what a measurement runs on: temporary folders, sample songs with lyrics,
 * settings files and a host playing one of four modules. MakeSongs comes first, because StartHost
 * puts its paths in the playlist; StartHost then creates the host, writes the settings, obtains
 * the module and starts it. StopHost ends that host, while the folders stay until
 * RemoveWorkFolders. The comparison modules are built here as plain callbacks behind the same kind
 * of header function as the plug-in's, so the host can take any of them.
 */
#include "bench/stage.h"

#include <cstdio>
#include <vector>
#include "host/files.h"
#include "host/host.h"
#include "lyrics/timeline.h"
#include "plugin/host_messages.h"
#include "plugin/state.h"

namespace {

// Folders handed out by NewWorkFolder and not yet removed.
std::vector<std::string> WorkFolders;

// A folder and everything in it (the work folders hold files and one level of folders).
void RemoveFolder(const std::string& folder) {
    // The folder must end in a backslash, because the pattern and the names are appended directly.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Without this test "." would recurse into the same folder and ".." would climb out
            // and empty the parent. The continue jumps to the loop's condition, so the search
            // still moves on.
            if (name == "." || name == "..") {
                continue;
            }
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolder(folder + name + "\\");
            } else {
                DeleteFileA((folder + name).c_str());
            }
        } while (FindNextFileA(search, &found));
        // The search is closed before the folder is removed, since an open search handle can keep
        // Windows from removing it. The contents go first because RemoveDirectoryA takes empty
        // folders only.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// A lyric of `lines` timed lines, one every three seconds from 0:03. Every line has the same
// length (the number has three digits throughout), so a frame of the long lyric draws exactly
// as many glyphs as one of the short lyric.
std::string LyricText(int lines) {
    std::string text;
    char line[96];
    for (int i = 0; i < lines; i++) {
        int seconds = 3 + 3 * i;
        wsprintfA(line, "[%02d:%02d]line %03d of the sample lyric, sung at an easy pace\r\n",
                  seconds / 60, seconds % 60, i + 1);
        text += line;
    }
    return text;
}

// The linked comparison modules. The queries-and-window module does only what no vis module
// with a window of its own can avoid: it owns a window on the vis thread (so every pump
// between ticks also looks at that window's events) and each tick asks the host what every
// tick of the plug-in must ask (title, position, length).
const char QueriesWindowClass[] = "SorivelBenchQueries";
// Set by QueriesInitialise and cleared by QueriesQuit. There is one for the whole program, so one
// such module can run at a time.
HWND QueriesWindow;

int NullInitialise(PluginModule*) {
    return 0;
}
// In Winamp's visualization interface zero means carry on; another value would end the module.
int NullRender(PluginModule*) {
    return 0;
}
void NullQuit(PluginModule*) {}
void NullConfigure(PluginModule*) {}

int QueriesInitialise(PluginModule* module) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = module->ModuleInstance;
    windowClass.lpszClassName = QueriesWindowClass;
    RegisterClassA(&windowClass);
    // The same place and size that WriteBenchSettings gives the plug-in's window, so the two stay
    // comparable. If the class could not be registered, creation fails too and the 1 returned
    // below reports it.
    QueriesWindow =
        CreateWindowExA(WS_EX_TOOLWINDOW, QueriesWindowClass, "Queries", WS_POPUP | WS_VISIBLE, 120,
                        120, 380, 200, nullptr, nullptr, module->ModuleInstance, nullptr);
    return QueriesWindow ? 0 : 1;
}
int QueriesRender(PluginModule* module) {
    char title[TitleBufferSize];
    // The answers are dropped on purpose: the cost of asking is what counts here.
    ReadHostTitle(module->HostWindow, title);
    QueryPlaybackPosition(module->HostWindow);
    QuerySongLength(module->HostWindow);
    return 0;
}
void QueriesQuit(PluginModule* module) {
    // The window goes before its class, because Windows refuses to unregister a class that still
    // has a window. This must run on the thread that created the window, as no other can destroy
    // it.
    DestroyWindow(QueriesWindow);
    QueriesWindow = nullptr;
    UnregisterClassA(QueriesWindowClass, module->ModuleInstance);
}

char NullDescription[] = "Nothing";
char QueriesDescription[] = "Queries";
// Apart from the description and callbacks, these values equal those of QueriesModule; keep them
// so, or the two would differ in more than the work they do.
PluginModule NullModule = {
    NullDescription, nullptr,        nullptr,    0,        0,      25, 25, 0, 2, {}, {},
    NullConfigure,   NullInitialise, NullRender, NullQuit, nullptr};
PluginModule QueriesModule = {
    QueriesDescription, nullptr,           nullptr,       0,           0,      25, 25, 0, 2, {}, {},
    NullConfigure,      QueriesInitialise, QueriesRender, QueriesQuit, nullptr};
// Null for an index past 0 marks the end of the module list.
PluginModule* NullModuleByIndex(int index) {
    return index == 0 ? &NullModule : nullptr;
}
PluginModule* QueriesModuleByIndex(int index) {
    return index == 0 ? &QueriesModule : nullptr;
}
PluginHeader NullHeader = {0x101, NullDescription, NullModuleByIndex};
PluginHeader QueriesHeader = {0x101, QueriesDescription, QueriesModuleByIndex};
PluginHeader* NullGetHeader() {
    return &NullHeader;
}
PluginHeader* QueriesGetHeader() {
    return &QueriesHeader;
}

} // namespace

std::string NewWorkFolder(const char* what) {
    std::string folder = NewTempFolder((std::string("sorivel-bench-") + what).c_str());
    WorkFolders.push_back(folder);
    return folder;
}

void RemoveWorkFolders() {
    for (const std::string& folder : WorkFolders) {
        RemoveFolder(folder);
    }
    WorkFolders.clear();
}

std::string ProgramFolder() {
    // Zeroed, so a failed call yields an empty string. Cutting after the last backslash keeps it:
    // "C:\bench\run.exe" becomes "C:\bench\".
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (slash) {
        slash[1] = 0;
    }
    return path;
}

void WriteBenchFile(const std::string& path, const std::string& bytes) {
    if (!WriteWholeFile(path, bytes)) {
        fprintf(stderr, "bench: cannot write %s\n", path.c_str());
        // Does not return, so callers may take the file as written without a check.
        ExitProcess(2);
    }
}

SongFiles MakeSongs(const std::string& folder) {
    SongFiles songs;
    songs.ShortSong = folder + "Twelve Lines.mp3";
    songs.LongSong = folder + "Many Lines.mp3";
    songs.ShortLyric = folder + "Twelve Lines.txt";
    songs.LongLyric = folder + "Many Lines.txt";
    // A run of one repeated byte cannot contain a tag marker such as "TAG" or "ID3".
    WriteBenchFile(songs.ShortSong, std::string(4096, '\x55'));
    WriteBenchFile(songs.LongSong, std::string(4096, '\x55'));
    WriteBenchFile(songs.ShortLyric, LyricText(12));
    WriteBenchFile(songs.LongLyric, LyricText(MaxLyricEntries));
    return songs;
}

void WriteBenchSettings(const std::string& iniPath, bool transparent) {
    const char* section = "Sorivel";
    const char* keys[][2] = {
        {"Screen_x", "120"}, {"Screen_y", "120"},    {"Screen_w", "380"},
        {"Screen_h", "200"}, {"AutoFitToText", "0"},
    };
    // Starts from no file, so keys left by an earlier phase cannot carry over. The path must be a
    // full one: Windows looks for a bare ini name in its own folder.
    DeleteFileA(iniPath.c_str());
    for (auto& key : keys) {
        WritePrivateProfileStringA(section, key[0], key[1], iniPath.c_str());
    }
    WritePrivateProfileStringA(section, "Transparent", transparent ? "1" : "0", iniPath.c_str());
}

// False means the host could not be created, the module was not obtained or it did not start. In
// the last two cases the host still exists, and ending it is left to the caller.
bool StartHost(Hosted hosted, const std::string& folder, const SongFiles& songs, bool transparent) {
    bool real = hosted == Hosted::RealPlugin;
    if (!HostCreate(real ? folder : HostFolderForLinkedPlugin())) {
        return false;
    }
    HostSetPlaylist({{songs.ShortSong, "Sample Singer - Twelve Lines", 240},
                     {songs.LongSong, "Sample Singer - Many Lines", 1000}},
                    0);
    PluginModule* module = nullptr;
    HINSTANCE program = GetModuleHandleA(nullptr);
    switch (hosted) {
    case Hosted::RealPlugin:
        // The folder has to exist before the settings are written, since the profile call creates
        // a file but no folders. The settings in turn come before the load, so the plug-in can
        // find them from its start.
        MakeFolders(folder + "Plugins\\");
        WriteBenchSettings(folder + "Plugins\\plugin.ini", transparent);
        module = HostLoadPlugin(SORIVEL_DLL_PATH);
        break;
    case Hosted::LinkedPlugin:
        WriteBenchSettings(ProgramFolder() + "plugin.ini", transparent);
        module = HostUseLinkedPlugin(winampVisGetHeader, program);
        break;
    case Hosted::QueriesAndWindow:
        module = HostUseLinkedPlugin(QueriesGetHeader, program);
        break;
    case Hosted::Nothing:
        module = HostUseLinkedPlugin(NullGetHeader, program);
        break;
    }
    // The null test comes first, so the vis thread is not started without a module.
    return module && HostStartVis() == 0;
}

void StopHost() {
    HostStopVis();
    HostDestroy();
    // Removes the file StartHost writes for the linked plug-in. With the other modules there is
    // normally none, and the call then simply fails; the real DLL's settings lie in its own host
    // folder and are not touched.
    DeleteFileA((ProgramFolder() + "plugin.ini").c_str());
}

PluginModule* Module() {
    return HostModule();
}
