// The tags at the end of an MP3 file and the Lyrics3 v2 tag writer. Plain functions on the
// song's bytes; the file is read and replaced elsewhere.
#pragma once
#include <string>
#include <vector>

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
    // The ID3v1 tag is the one the writer added behind the Lyrics3 v2 tag that stands right
    // before it, unchanged since.
    bool Id3v1Added;
};

void FindSongTags(const std::string& song, SongTags* tags);

// True when the bytes begin as an MP3 does: an ID3v2 header, or, within the first 64 KiB, an
// MPEG audio frame header followed by another one where the first frame ends.
bool LooksLikeMp3(const std::string& song);

// One field of a Lyrics3 v2 tag: a three-letter name and its data.
struct Lyrics3Field {
    std::string Name;
    std::string Data;
};

// The Lyrics3 v2 tag's fields in order. False when there is no tag, or a field's length is not
// five digits or runs past the tag.
bool ReadLyrics3Fields(const std::string& song, const SongTags& tags,
                       std::vector<Lyrics3Field>* fields);

// The data of the Lyrics3 v2 tag's LYR field. False when the fields cannot be read or there is no
// LYR field.
bool ReadLyricField(const std::string& song, const SongTags& tags, std::string* lyric);

// The song's names for an ID3v1 tag the writer adds, UTF-8; a name that ISO 8859-1 cannot hold
// whole is left out, one longer than 30 bytes is cut.
struct SongTitles {
    std::string Title, Artist, Album;
};

// What the writer did besides writing the lyric.
struct TagWriteNotes {
    std::vector<std::string> KeptFields; // the old tag's fields kept (IND updated), in order
    bool AddedId3v1;                     // an ID3v1 tag was added behind the new tag
};

// The song with a new Lyrics3 v2 tag: IND, LYR, then every other field of an old v2 tag, which
// is removed (and a v1 tag, with removeV1); every other byte kept. The new tag stands directly
// before the ID3v1 tag, as Lyrics3 readers expect; a song without one gets one filled from
// `titles`, marked so that RemoveLyrics3Tags takes it away again. False, with `why`, for a lyric
// above MaxLyricFieldSize or holding a zero byte, an old tag whose fields cannot be read, or a
// tag above the 999999 bytes its size can count.
bool WriteLyrics3Tag(const std::string& song, const SongTags& tags, const std::string& lyric,
                     bool removeV1, const SongTitles& titles, std::string* result,
                     TagWriteNotes* notes, std::string* why);

// The song without its Lyrics3 v2 tag (and v1 tag, with removeV1), and without the ID3v1 tag the
// writer added behind it: the song as it was before the first embed.
void RemoveLyrics3Tags(const std::string& song, const SongTags& tags, bool removeV1,
                       std::string* result);
