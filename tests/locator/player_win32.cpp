// Under Wine the locator tests talk to the real stand-in host, whose window lives on the test's
// own thread, so every sent query is answered at once.
#ifdef _WIN32
#include "tests/locator/player.h"
#include "host/host.h"
#include "plugin/state.h"

void PlayerStart(const std::string& folder, int version) {
    HostCreate(folder, version);
    lstrcpynA(HostDirectory, folder.c_str(), PathBufferSize);
    HostClearQueryLog();
}

void PlayerStop() {
    HostDestroy();
}

HWND PlayerWindow() {
    return HostWindow();
}

void PlayerSetSongs(const std::vector<std::string>& paths, int current) {
    std::vector<HostSong> songs;
    for (size_t i = 0; i < paths.size(); ++i) {
        songs.push_back(HostSong{paths[i], "Song " + std::to_string(i + 1), 200});
    }
    HostSetPlaylist(songs, current);
    // Changing the playlist is not part of what a test looks at.
    HostClearQueryLog();
}

void PlayerSetVersion(int version) {
    HostSetVersion(version);
}
void PlayerAnswerNullEntry(bool answerNull) {
    HostSetEntryFileNull(answerNull);
}
void PlayerWritePlaylistFile(bool write) {
    HostSetWritePlaylistFile(write);
}
std::string PlayerPlaylistPath() {
    return HostPlaylistFilePath();
}

std::string PlayerQueryLog() {
    std::string log;
    for (const HostLogEntry& entry : HostQueryLog()) {
        std::string name;
        switch (entry.Query) {
        case HostQuery::Version:
            name = "version";
            break;
        case HostQuery::PlaylistPosition:
            name = "position";
            break;
        case HostQuery::EntryFile:
            name = "entry:" + std::to_string(entry.Argument);
            break;
        case HostQuery::Title:
            name = "title";
            break;
        case HostQuery::Position:
            name = "playback";
            break;
        case HostQuery::Length:
            name = "length";
            break;
        }
        log += (log.empty() ? "" : " ") + name;
    }
    return log;
}
#endif
