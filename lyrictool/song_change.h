// Reading a song that embed, strip or get is about to change.
#pragma once
#include <string>
#include "lyrictool/song_tags.h"

// Reads the song whole and finds its tags, refusing (with the reason said) a song the commands
// must not touch: read-only, unreadable, not an MP3, with a damaged Lyrics3 v2 tag, or with a
// Lyrics3 v1 tag unless `replaceV1`.
bool ReadSongForChange(const std::string& path, bool replaceV1, std::string* song, SongTags* tags);
// The song's names, from its other tags, for the ID3v1 tag the writer adds; none when its tags
// cannot be read.
SongTitles SongTitlesOf(const std::string& path);
