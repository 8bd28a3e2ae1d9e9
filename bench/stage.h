// What the figures run on: work folders, two songs with their lyrics, the settings every phase
// starts from, and hosts playing the real DLL, the plug-in linked into the bench, or one of
// the two modules the plug-in is compared with.
#pragma once
#include <windows.h>
#include <string>
#include "host/host.h"
#include "plugin/module.h"

// A fresh folder under the temporary folder (the host's file helper names it), removed with
// everything in it by RemoveWorkFolders.
std::string NewWorkFolder(const char* what);
void RemoveWorkFolders();
// The bench program's own folder, with its trailing backslash: where the linked plug-in keeps
// its plugin.ini.
std::string ProgramFolder();
// The whole file written anew through the host's file helper; a file the bench cannot write
// ends the run.
void WriteBenchFile(const std::string& path, const std::string& bytes);

// Two songs in one folder, each an .mp3 without a tag beside a .txt lyric: one of twelve
// lines (most figures) and one of the most lines the plug-in takes (song change, long lyric).
struct SongFiles {
    std::string ShortSong, LongSong, ShortLyric, LongLyric;
};
SongFiles MakeSongs(const std::string& folder);

// The initial settings except where the window is, its size (the figures are for 380 x 200),
// no fitting of the width to the text (it would change that size), and transparency as asked.
void WriteBenchSettings(const std::string& iniPath, bool transparent);

// What a host plays: the real DLL, the plug-in linked into the bench (whose frames the counting
// hook sees), a module that owns a window and sends the three queries every tick must send but
// draws nothing, or a module that does nothing.
enum class Hosted { RealPlugin, LinkedPlugin, QueriesAndWindow, Nothing };
// A host with the two songs, the first current, playing `hosted`, its vis thread started.
// `folder` is the real DLL's host folder; the linked modules use the bench's parent folder.
bool StartHost(Hosted hosted, const std::string& folder, const SongFiles& songs,
               bool transparent = false);
void StopHost();

// The module the host plays.
PluginModule* Module();

// Runs a callable on the host's vis thread and waits for it.
template <typename Function> void OnVisThread(Function function) {
    HostRunOnVisThread([](void* argument) { (*static_cast<Function*>(argument))(); }, &function);
}
