// The host player as the locator tests drive it: the stand-in host under Wine, a small answerer
// of the same queries in the native build. Either way the plug-in's HostDirectory is the
// player's folder, where the player writes its playlist file when asked for the position.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// `folder` ends in a backslash.
void PlayerStart(const std::string& folder, int version);
void PlayerStop();
HWND PlayerWindow();
void PlayerSetSongs(const std::vector<std::string>& paths, int current);
void PlayerSetVersion(int version);
// While set, the entry-file query answers null, so the playlist file is read.
void PlayerAnswerNullEntry(bool answerNull);
// While cleared, the position query writes no playlist file.
void PlayerWritePlaylistFile(bool write);
// The file the position query writes: winamp.m3u from version 5812, winamp.pl below.
std::string PlayerPlaylistPath();
// The queries answered since the start, e.g. "position version entry:0 version".
std::string PlayerQueryLog();
