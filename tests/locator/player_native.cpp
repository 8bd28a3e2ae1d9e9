// The native build's player: answers the queries the locator sends through the stand-in's
// message handler and writes its playlist file into the in-memory file system.
#ifndef _WIN32
#include "tests/locator/player.h"
#include "plugin/host_messages.h"
#include "plugin/state.h"
#include "tests/native/standin.h"
#include "tests/support/test_files.h"
#include <cstring>

namespace {
struct NativePlayer {
    std::string Folder;
    int Version = 0;
    std::vector<std::string> Paths;
    int Current = 0;
    bool AnswerNull = false;
    bool WritePlaylist = true;
    std::string Log;
};
NativePlayer player;

void Note(const std::string& query) {
    if (!player.Log.empty()) {
        player.Log += ' ';
    }
    player.Log += query;
}

void WritePlaylist() {
    // The same shape as the stand-in host's file: a header, then a comment and a path per song.
    std::string text = "#EXTM3U\r\n";
    for (size_t i = 0; i < player.Paths.size(); ++i) {
        text += "#EXTINF:200,Song " + std::to_string(i + 1) + "\r\n" + player.Paths[i] + "\r\n";
    }
    WriteTestFile(PlayerPlaylistPath(), text);
}

LRESULT Answer(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != HostQueryMessage) {
        return 0;
    }
    switch (lParam) {
    case HostQueryVersion:
        Note("version");
        return player.Version;
    case HostQueryPlaylistPos:
        Note("position");
        if (player.WritePlaylist) {
            WritePlaylist();
        }
        return player.Current;
    case HostQueryEntryFile: {
        Note("entry:" + std::to_string(wParam));
        if (player.AnswerNull || wParam >= player.Paths.size()) {
            return 0;
        }
        return reinterpret_cast<LRESULT>(player.Paths[wParam].c_str());
    }
    default:
        return 0;
    }
}
} // namespace

void PlayerStart(const std::string& folder, int version) {
    player = NativePlayer();
    player.Folder = folder;
    player.Version = version;
    lstrcpynA(HostDirectory, folder.c_str(), PathBufferSize);
    StandinSetMessageHandler(Answer);
}

void PlayerStop() {
    StandinSetMessageHandler(nullptr);
}

HWND PlayerWindow() {
    static int anything;
    return reinterpret_cast<HWND>(&anything);
}

void PlayerSetSongs(const std::vector<std::string>& paths, int current) {
    player.Paths = paths;
    player.Current = current;
    // As with the stand-in host: the log starts over with each new playlist.
    player.Log.clear();
}

void PlayerSetVersion(int version) {
    player.Version = version;
}
void PlayerAnswerNullEntry(bool answerNull) {
    player.AnswerNull = answerNull;
}
void PlayerWritePlaylistFile(bool write) {
    player.WritePlaylist = write;
}

std::string PlayerPlaylistPath() {
    return player.Folder + (player.Version >= 5812 ? "winamp.m3u" : "winamp.pl");
}

std::string PlayerQueryLog() {
    return player.Log;
}
#endif
