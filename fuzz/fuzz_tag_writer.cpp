// Any bytes as a lyric written into a song's Lyrics3 v2 tag. The first byte shapes the song: bit
// 0 closes it with an ID3v1 tag, bit 1 gives it an old Lyrics3 v2 tag, bit 2 an APE tag (bit 3
// puts the old tag behind the APE tag rather than before it), bit 4 an ID3v2 tag at the front,
// bit 5 a Lyrics3 v1 tag that the writer is asked to remove; the old tag carries an album field
// beside its lyric. The writer refuses only lyrics the field cannot hold; otherwise its song reads
// back equal: the tag's lyric field is the lyric (with at most some blank lines behind it), the
// old tag's album field is kept, the song ends in an ID3v1 tag with the new tag right before it
// and no other "TAG" among its last 131 bytes, the plug-in's tag reader loads exactly what its
// parser makes of that field, and removing the tag gives the song without its old Lyrics3 tags.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

#include "lyrics/lyrics3.h"
#include "lyrictool/plugin_view.h"
#include "lyrictool/song_tags.h"
#include "tests/native/standin.h"

namespace {
const char SongName[] = "C:\\Music\\Song.mp3";

void Fail(const char* what) {
    fprintf(stderr, "fuzz_tag_writer: %s\n", what);
    abort();
}

const char Album[] = "EAL00005Grass";

std::string Lyrics3v2(const std::string& lyric) {
    std::string block = "LYRICSBEGININD0000210LYR";
    char digits[8];
    snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(lyric.size()));
    block += digits + lyric + Album;
    snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(block.size()));
    return block + digits + "LYRICS200";
}

std::string Ape() {
    std::string footer = "APETAGEX";
    const unsigned words[4] = {2000, 32, 0, 0};
    for (unsigned w : words) {
        for (int k = 0; k < 4; ++k) {
            footer += static_cast<char>((w >> (8 * k)) & 0xFF);
        }
    }
    return footer + std::string(8, '\0');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 120000) {
        return 0;
    }
    unsigned flags = data[0];
    std::string lyric(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The writer is handed converted lyrics, whose lines all end in CR LF; so are these.
    if (lyric.empty() || lyric.back() != '\n') {
        lyric += "\r\n";
    }
    std::string front = (flags & 16) ? std::string("ID3\x03\x00\x00\x00\x00\x00\x01x", 11) : "";
    front += std::string(700, '\x55');
    std::string old = (flags & 2) ? Lyrics3v2("[00:07]Old\r\n[00:08]Tag\r\n") : "";
    std::string ape = (flags & 4) ? Ape() : "";
    std::string v1 = (flags & 32) ? "LYRICSBEGIN[00:01]v1\r\nLYRICSEND" : "";
    std::string id3v1 = (flags & 1) ? "TAG" + std::string(125, 'i') : "";
    std::string middle = (flags & 8) ? ape + old : old + ape;
    std::string song = front + v1 + middle + id3v1;
    std::string without = front + ape + id3v1;

    SongTags tags;
    FindSongTags(song, &tags);
    std::string written, why;
    TagWriteNotes notes;
    // The names come from the lyric's first bytes, so that names of any bytes are tried too.
    SongTitles titles = {lyric.substr(0, 40), lyric.size() > 3 ? lyric.substr(3, 9) : "", ""};
    bool ok = WriteLyrics3Tag(song, tags, lyric, true, titles, &written, &notes, &why);
    bool fits = lyric.size() <= MaxLyricFieldSize && lyric.find('\0') == std::string::npos;
    if (ok != fits) {
        Fail(ok ? "a lyric the field cannot hold was written" : "a lyric that fits was refused");
    }
    if (!ok) {
        if (why.empty()) {
            Fail("a refusal without a reason");
        }
        return 0;
    }

    SongTags found;
    FindSongTags(written, &found);
    if (!found.Id3v1.Found || !found.Lyrics3v2.Found || found.Lyrics3v2.End != found.Id3v1.Start ||
        found.Id3v1Added != notes.AddedId3v1 || notes.AddedId3v1 == ((flags & 1) != 0)) {
        Fail("the new tag does not stand right before an ID3v1 tag, added when the song had none");
    }
    if (written.find("TAG", written.size() - 131) != written.size() - 128) {
        Fail("a false ID3v1 tag near the end");
    }
    if ((flags & 2) && written.find(Album, found.Lyrics3v2.Start) >= found.Lyrics3v2.End) {
        Fail("the old tag's album field is lost");
    }
    std::string field;
    if (!ReadLyricField(written, found, &field) || field.compare(0, lyric.size(), lyric) != 0) {
        Fail("the tag's lyric field is not the lyric");
    }
    for (size_t i = lyric.size(); i < field.size(); i += 2) {
        if (field.compare(i, 2, "\r\n") != 0) {
            Fail("the field holds more than the lyric and blank lines");
        }
    }
    std::string stripped;
    RemoveLyrics3Tags(written, found, true, &stripped);
    if (stripped != without) {
        Fail("removing the tag does not give the song without its Lyrics3 tags");
    }

    PluginView expected, read;
    ParseWithPlugin(field, &expected);
    StandinClearFiles();
    StandinPutFile(SongName, written);
    CopyPluginTimeline(ReadLyrics3Tag(SongName), &read);
    if (!SameView(expected, read)) {
        Fail("the plug-in's tag reader reads another lyric than its parser makes of the field");
    }
    return 0;
}
