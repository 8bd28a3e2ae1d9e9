/*
 * Loads a song and its tag ranges ahead of a change, stopping at the first check that fails, so
 * `song` and `tags` are fit for the tag writer only after a true return.
 */
#include "lyrictool/song_change.h"
#include "lyrictool/console.h"
#include "lyrictool/files.h"
#include "lyrictool/tag_reader.h"

bool ReadSongForChange(const std::string& path, bool replaceV1, std::string* song, SongTags* tags) {
    std::string why;
    if (IsReadOnlyFile(path)) {
        SayError(path + " is read-only; nothing was changed");
        return false;
    }
    if (!ReadWholeFile(path, MaxReadSong, song, &why)) {
        SayError(why + "; nothing was changed");
        return false;
    }
    // Swapped arguments name a lyric file as the song: a tag appended to it would damage it.
    if (!LooksLikeMp3(*song)) {
        SayError(path + " is not an MP3 file (it begins with neither an ID3v2 tag nor MPEG "
                        "audio); nothing was changed");
        return false;
    }
    FindSongTags(*song, tags);
    // A damaged tag leaves Lyrics3v2.Found false, so without this check WriteLyrics3Tag would take
    // the song for one with no v2 tag and add a second behind the broken one.
    if (tags->DamagedLyrics3v2) {
        SayError(path + " ends in a damaged Lyrics3 v2 tag (its size does not lead to "
                        "\"LYRICSBEGIN\"); nothing was changed");
        return false;
    }
    if (tags->Lyrics3v1.Found && !replaceV1) {
        SayError(path + " carries a Lyrics3 v1 tag (\"LYRICSEND\"); it was left alone and "
                        "nothing was changed (--replace-v1 replaces it)");
        return false;
    }
    return true;
}

SongTitles SongTitlesOf(const std::string& path) {
    SongFacts facts;
    // Unreadable tags are no error here: the empty names leave the text fields of a new ID3v1 tag
    // zero.
    if (!ReadSongFacts(path, &facts)) {
        return SongTitles{};
    }
    return SongTitles{facts.Title, facts.Artist, facts.Album};
}
