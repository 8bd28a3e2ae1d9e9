// The tags at the end of an MP3 file and the Lyrics3 v2 tag writer. Plain functions on the
// song's bytes; the file is read and replaced elsewhere.
#pragma once
#include <string>

// The largest lyric field a Lyrics3 v2 tag holds: its length has five digits.
const size_t MaxLyricFieldSize = 99999;

// Byte ranges [Start, End) of the tags found behind the audio, walking back from the end of the
// file: an ID3v1 tag, then any order of Lyrics3 v2, Lyrics3 v1 and APE tags. ID3v2 tags stand at
// the start and are part of the song's bytes like the audio.
struct TagRange {
    bool Found;
    size_t Start;
    size_t End;
};

struct SongTags {
    TagRange Id3v1;
    TagRange Lyrics3v2;
    TagRange Lyrics3v1;
    TagRange Ape;
    bool DamagedLyrics3v2; // a "LYRICS200" footer whose size or marker does not hold
};

void FindSongTags(const std::string& song, SongTags* tags);

// The data of the Lyrics3 v2 tag's LYR field, walking the fields in order. False when there is
// no tag, a field's length is not five digits or runs past the tag, or there is no LYR field.
bool ReadLyricField(const std::string& song, const SongTags& tags, std::string* lyric);

// The song with a new Lyrics3 v2 tag holding IND and LYR: any old v2 tag removed (and a v1 tag,
// with removeV1), the new one directly before the ID3v1 tag, else at the end; every other byte
// kept. False, with `why`, for a lyric above MaxLyricFieldSize or holding a zero byte.
bool WriteLyrics3Tag(const std::string& song, const SongTags& tags, const std::string& lyric,
                     bool removeV1, std::string* result, std::string* why);

// The song without its Lyrics3 v2 tag (and v1 tag, with removeV1).
void RemoveLyrics3Tags(const std::string& song, const SongTags& tags, bool removeV1,
                       std::string* result);
