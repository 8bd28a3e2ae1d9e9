// What a song's own tags say about it: its names, its length and any lyric stored inside it, in
// every tag kind the player's formats carry. The only part of the program that sees TagLib; the
// rest gets this plain record.
#pragma once
#include <string>

struct SongFacts {
    bool Readable;                    // false: the song could not be opened or parsed
    std::string Reason;               // why not, when !Readable; else, when the tags gave no
                                      // synced lyric, what was wrong with the lyric tags found
                                      // ("ID3v2 SYLT holds no timed text"); empty when nothing
    std::string Title, Artist, Album; // UTF-8, empty when the tags lack them
    int LengthSeconds;                // rounded to the nearest second; 0 when unknown
    std::string SyncedLrc;            // UTF-8 LRC text ("[mm:ss.xx]text" lines) of the first
                                      // synced lyric in the tags, empty when none
    std::string SyncedFrom;           // which tag it came from, e.g. "ID3v2 SYLT", "Vorbis LYRICS"
    std::string PlainLyrics;          // UTF-8 unsynced lyric, when the tags hold one
    std::string PlainFrom;
};

// Reads the song at `path` (UTF-8) without changing it, and fills every field of `facts`.
// Returns facts->Readable.
bool ReadSongFacts(const std::string& path, SongFacts* facts);
