#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: OUT/<target>/<name>, one input per file.

Deterministic: the same bytes on every run and every machine, nothing downloaded. The inputs are
the worked examples of the lyric tests and the sizes around every limit the readers keep (line
lengths, entry counts, tags ahead of one line, tag sizes off by one). The leading bytes of the
tag, playlist and locator inputs follow the layouts that the targets in fuzz/ decode.

Usage: make-fuzz-seeds.py OUT
"""
import os
import struct
import sys

CRLF = b"\r\n"


def tag(seconds):
    return b"[%02d:%02d]" % (seconds // 60, seconds % 60)


def crlf(*lines):
    return b"".join(line + CRLF for line in lines)


# ------------------------------------------------------------------ lyric text (fuzz_time_tags)


def lyric_texts():
    seeds = {
        "worked-gaps-and-two-tags": crlf(b"[00:10]Hello", b"[00:15]World", b"",
                                         b"[00:20][00:40]Chorus", b"", b"[00:25]Last"),
        "tags-inside-text": b"[00:10]Hello [00:20]World\r\n[00:30][Chorus] Hi\r\n"
                            b"[00:40]  *#Lead\r\n[00:50]",
        "bytes-before-tag": b"Hello [00:10]World\r\n",
        "zero-tag-intro": crlf(b"[00:00]Intro", b"[00:05]One"),
        "hundredths": crlf(b"[00:10.25]A", b"[00:20.50]B"),
        "lf-only": b"[00:10]A\n[00:20]B\n",
        "cr-only": b"[00:01]A\r\r[00:02]B\r",
        "mixed-line-ends": b"[00:01]A\r\n[00:02]B\n[00:03]C\r\r\n[00:04]D\n\r",
        "spaces-line-blank": crlf(b"[00:10]A", b"   ", b"[00:20]B"),
        "star-and-hash-lines": crlf(b"[00:10]A", b"*", b"[00:20]B", b" # ", b"[00:30]C"),
        "further-blank-lines": crlf(b"[00:10]Hi", b"", b"", b"   ", b"[00:12]Y", b""),
        "tag-only-line": crlf(b"[00:10]", b"", b"[00:20]B"),
        "equal-times-gaps": crlf(b"[00:10]A", b"", b"[00:10]B", b"", b"[00:20]C"),
        "end-is-blank": crlf(b"[00:30]C", b"[00:10]A", b"[00:20]B"),
        "untimed-cancels-gap": crlf(b"[00:30]C", b"[00:10]A", b"[00:20]B", b"plain"),
        "seconds-over-59": crlf(b"[01:75]X", b"[00:01]Y"),
        "sort-order-equal": crlf(b"[00:20]X", b"[00:10]A", b"[00:10]B"),
        "one-line-with-blank": crlf(b"[00:10]A", b""),
        "one-line-alone": crlf(b"[00:10]A"),
        "empty": b"",
        "zero-byte-in-line": b"[00:01]A\x00B\r\n[00:02]C\r\n",
        "largest-and-zero": crlf(b"[99:99]Late", b"[00:00]Never", b"[99:59]Last", b"[00:01]First"),
        "only-brackets": b"[" * 4096,
        "tags-without-text": b"[00:01]" * 512,
        "tag-at-very-end": b"[00:01]A\r\n[00:02]B\r\n[",
        "tag-cut-at-end": b"[00:01]A\r\n[00:0",
    }
    # Lines of 259, 260 and 261 bytes, each with its CR LF behind.
    for total in (259, 260, 261):
        body = b"x" * (total - 7)
        seeds["line-%d" % total] = crlf(tag(1) + body, tag(2) + body, b"")
    # 320 and 321 entries, and 330 timed lines past the limit.
    for count in (320, 321, 330):
        seeds["timed-lines-%d" % count] = b"".join(tag(i) + b"L%d" % i + CRLF
                                                  for i in range(1, count + 1))
    # 160 timed lines with their gaps reach 320 entries; a 161st and more go past.
    seeds["gapped-lines-170"] = b"".join(tag(i) + b"L\r\n\r\n" for i in range(1, 171))
    # 63, 64 and 100 tags ahead of one line; near the limit so gaps crowd the table's end.
    for count in (63, 64, 100):
        seeds["tags-on-one-line-%d" % count] = crlf(
            b"".join(tag(i) for i in range(1, count + 1)) + b"Chorus", b"", tag(200) + b"End")
    # Gap entries fill the table up to the tag that stops the scan: it must still get its slot.
    for lines, tags in ((317, 3), (200, 63)):
        seeds["stopping-tag-after-gaps-%d-%d" % (lines, tags)] = (
            b"".join(tag(i) + b"L\r\n" for i in range(1, lines + 1))
            + b"[99:99]" * tags + b"Z\r\n\r\n[00:01]Q\r\n[00:02]R\r\n")
    seeds["gaps-at-the-limit"] = (
        b"".join(tag(i) + b"L\r\n" for i in range(1, 300))
        + b"".join(tag(400 + i) for i in range(63)) + b"Many\r\n\r\n" + tag(999) + b"X\r\n")
    return seeds


# --------------------------------------------------------------- Lyrics3 tails (fuzz_lyrics3)

# First byte of a tail input: bit 0 puts an ID3v1 block behind the tail; bit 1 puts audio (zero
# bytes that take no memory) ahead of it, 4 KiB plus 16 KiB for each step of bits 2 to 7.
WITH_ID3V1 = 0x01
WITH_AUDIO = 0x02


def audio_steps(steps):
    return WITH_AUDIO | (steps << 2)


def field(name, data):
    return name + b"%05d" % len(data) + data


def lyrics3(fields, size_change=0, mark=b"LYRICS200"):
    block = b"LYRICSBEGIN" + fields
    return block + b"%06d" % (len(block) + size_change) + mark


TWO_LINES = b"[00:01]One\r\n[00:02]Two"
IND = field(b"IND", b"11")
# A valid tag whose INF field's data holds a lyric field's header.
LYR_INSIDE_INF = (b"LYRICSBEGIN" + b"IND00002" + b"00" + b"INF00027"
                  + b"see LYR00014[00:09]Fake\r\nX " + b"LYR00022" + TWO_LINES + b"000086LYRICS200")


def tag_tails():
    lyr = field(b"LYR", TWO_LINES)
    seeds = {
        "ind-then-lyr": (0, lyrics3(IND + lyr)),
        "ind-then-lyr-id3v1": (WITH_ID3V1, lyrics3(IND + lyr)),
        "with-audio": (audio_steps(0), lyrics3(IND + lyr + field(b"AUT", b"Someone"))),
        "with-audio-id3v1": (audio_steps(1) | WITH_ID3V1, lyrics3(IND + lyr)),
        "lyr-first": (0, lyrics3(lyr + IND)),
        "inf-aut-lyr": (0, lyrics3(field(b"INF", b"info") + field(b"AUT", b"x") + lyr)),
        "size-plus-one": (0, lyrics3(IND + lyr, +1)),
        "size-minus-one": (0, lyrics3(IND + lyr, -1)),
        "size-plus-one-id3v1": (WITH_ID3V1, lyrics3(IND + lyr, +1)),
        "size-minus-one-id3v1": (WITH_ID3V1, lyrics3(IND + lyr, -1)),
        "field-length-zero": (0, lyrics3(IND + field(b"LYR", b""))),
        "field-length-99999": (0, lyrics3(IND + b"LYR99999" + TWO_LINES)),
        "size-999999": (0, b"LYRICSBEGIN" + IND + lyr + b"999999LYRICS200"),
        "size-999999-audio": (audio_steps(63), b"LYRICSBEGIN" + IND + lyr + b"999999LYRICS200"),
        "size-000000": (0, b"LYRICSBEGIN" + IND + lyr + b"000000LYRICS200"),
        "size-not-digits": (0, b"LYRICSBEGIN" + IND + lyr + b"00a123LYRICS200"),
        "other-mark": (0, lyrics3(IND + lyr, 0, b"LYRICSXYZ")),
        "id3v1-only": (WITH_ID3V1, b"\xff" * 64),
        "footer-only": (0, b"000011LYRICS200"),
        "short": (0, b"LYRICS200"),
        "lyr-no-digits": (0, lyrics3(IND + b"LYR12a45" + TWO_LINES)),
        # The walk by field lengths passes over a lyric header inside other fields' data.
        "lyr-header-inside-inf": (WITH_ID3V1, LYR_INSIDE_INF),
        "lyr-header-inside-aut-no-lyr": (0, lyrics3(IND + field(b"AUT", b"LYR00022" + TWO_LINES))),
        # Lengths that run past the fields: into the footer, or a damaged one that breaks the walk.
        "lyr-length-into-footer": (WITH_ID3V1, lyrics3(IND + b"LYR00032" + TWO_LINES)),
        "damaged-length-then-lyr": (0, lyrics3(b"IND00007" + b"11" + lyr)),
        "field-past-the-block-then-lyr": (0, lyrics3(IND + b"AUT00050Somebody" + lyr)),
        "many-lines": (0, lyrics3(IND + field(b"LYR", b"".join(
            tag(i) + b"Line\r\n" for i in range(1, 400))))),
    }
    return {name: bytes([flags]) + tail for name, (flags, tail) in seeds.items()}


# -------------------------------------------------------------- playlist files (fuzz_playlist)

# Header of a playlist input: flags, the entry index (16-bit signed), the length of the host's
# folder name, the length of the host's own answer for the entry (16 bits) and that answer; the
# rest is the playlist file. Numbers of two bytes come little end first. Flags: bits 0-2 pick
# the host version from 0, 1500, 2003, 2004, 5811, 5812, 6401, 6402; bit 3 the host answers the
# entry query with the name (null otherwise); bit 4 no playlist file; bit 5 the file under the
# other name (pl for m3u); bit 6 the file reports more bytes than it gives; bit 7 it reports
# more than 64 MiB.
VERSION_6402 = 7
VERSION_1500 = 1
VERSION_5812 = 5
HOST_NAMES = 0x08


def playlist(flags, index, contents, folder=9, host_name=b""):
    return (struct.pack("<BhBH", flags, index, folder, len(host_name)) + host_name + contents)


M3U = crlf(b"#EXTM3U", b"#EXTINF:200,Artist - Title", b"C:\\a.mp3", b"#EXTINF:180,X",
           b"C:\\b.mp3")


def playlists():
    seeds = {
        "m3u-index-0": playlist(VERSION_6402, 0, M3U),
        "m3u-index-1": playlist(VERSION_6402, 1, M3U),
        "m3u-index-2": playlist(VERSION_6402, 2, M3U),
        "pl-old-host": playlist(VERSION_1500, 1, M3U),
        "m3u-at-5812": playlist(VERSION_5812, 0, M3U),
        "host-gives-name": playlist(VERSION_6402 | HOST_NAMES, 0, M3U, 9, b"D:\\x.mp3"),
        "host-gives-empty": playlist(VERSION_6402 | HOST_NAMES, 1, M3U, 9, b""),
        "host-name-259": playlist(VERSION_6402 | HOST_NAMES, 0, b"", 9, b"C:\\" + b"n" * 256),
        "host-name-260": playlist(VERSION_6402 | HOST_NAMES, 0, b"", 9,
                                  b"C:\\" + b"n" * 255 + b"mp"),
        "hash-in-name": playlist(VERSION_6402, 1, crlf(b"C:\\a#1.mp3", b"C:\\b.mp3", b"C:\\c.mp3")),
        "empty-file": playlist(VERSION_6402, 0, b""),
        "empty-lines": playlist(VERSION_6402, 3, b"\r\n\r\n\r\nC:\\d.mp3\r\n"),
        "final-cr": playlist(VERSION_6402, 1, b"C:\\a.mp3\r"),
        "no-line-end": playlist(VERSION_6402, 0, b"C:\\only.mp3"),
        "cr-only-lines": playlist(VERSION_6402, 2, b"a\rb\rc\rd\r"),
        "line-259": playlist(VERSION_6402, 0, b"C:\\" + b"s" * 252 + b".mp3" + CRLF),
        "line-260": playlist(VERSION_6402, 0, b"C:\\" + b"s" * 253 + b".mp3" + CRLF),
        "line-300": playlist(VERSION_6402, 0, b"C:\\" + b"s" * 293 + b".mp3" + CRLF),
        "negative-index": playlist(VERSION_6402, -1, M3U),
        "index-past-end": playlist(VERSION_6402, 9, M3U),
        "long-folder": playlist(VERSION_6402, 0, M3U, 255),
        "folder-just-fits": playlist(VERSION_6402, 0, M3U, 245),
        "no-file": playlist(VERSION_6402 | 0x10, 0, M3U),
        "other-name": playlist(VERSION_6402 | 0x20, 0, M3U),
        "short-read": playlist(VERSION_6402 | 0x40, 0, M3U),
        "huge": playlist(VERSION_6402 | 0x80, 0, M3U),
        "entries-1000-index-last": playlist(VERSION_6402, 999, b"".join(
            b"%d.mp3\r\n" % i for i in range(1000))),
    }
    return seeds


# ------------------------------------------------------------ whole lookups (fuzz_locator)

# Header of a locator input: flags, flags2, MP3LastPath (signed byte), the song path's length
# (16 bits) and the path, the length of LyricDir (16 bits) and LyricDir; the rest is the contents
# of every file that exists. Numbers of two bytes come little end first. Flags: bit 0 WithinMP3,
# bit 1 SameDir, bit 2 CustomPathEnabled, bit 3 the song file exists, bits 4-7 the txt and lrc
# files beside the song and the txt and lrc files in the lyrics folder exist. Flags2: bit 0 more
# zeros ahead of the contents than a lyric file may hold, bit 1 the files report more bytes than
# they give, bits 2-3 so many allocations fail, bit 4 the host gives no name for the entry, bit 5
# the playlist file lists the song, bit 6 the host's folder leaves no room for the playlist
# file's name, bit 7 the playlist file reports more bytes than it gives.
WITHIN_MP3, SAME_DIR, CUSTOM_PATH, SONG_FILE = 0x01, 0x02, 0x04, 0x08
BESIDE_TXT, BESIDE_LRC, FOLDER_TXT, FOLDER_LRC = 0x10, 0x20, 0x40, 0x80
ALL_ON = WITHIN_MP3 | SAME_DIR | CUSTOM_PATH


def lookup(flags, song, lyric_dir, contents, last_path=0, flags2=0):
    return (struct.pack("<BBbH", flags, flags2, last_path, len(song)) + song
            + struct.pack("<H", len(lyric_dir)) + lyric_dir + contents)


SONG = b"C:\\Music\\Artist\\Album\\Song.mp3"
LYRIC = crlf(b"[00:10]Hello", b"[00:15]World", b"", b"[00:20]Last")


def lookups():
    seeds = {
        "nothing-anywhere": lookup(ALL_ON, SONG, b"D:\\Lyrics", LYRIC, 1),
        "beside-txt": lookup(ALL_ON | BESIDE_TXT, SONG, b"D:\\Lyrics", LYRIC),
        "beside-lrc": lookup(ALL_ON | BESIDE_LRC, SONG, b"D:\\Lyrics", LYRIC),
        "folder-txt": lookup(ALL_ON | FOLDER_TXT, SONG, b"D:\\Lyrics\\", LYRIC, 1),
        "folder-lrc-deep": lookup(ALL_ON | FOLDER_LRC, SONG, b"D:\\Lyrics", LYRIC, 3),
        "folder-txt-no-tags": lookup(ALL_ON | FOLDER_TXT, SONG, b"D:\\Lyrics", b"no tags\r\n"),
        "in-tag": lookup(ALL_ON | SONG_FILE, SONG, b"D:\\Lyrics",
                         b"\xff" * 32 + lyrics3(IND + field(b"LYR", TWO_LINES))),
        "network-path": lookup(ALL_ON | FOLDER_TXT, b"\\\\Server\\Share\\Song.mp3", b"D:\\L",
                               LYRIC, 2),
        "no-dot": lookup(ALL_ON, b"C:\\Music\\Song", b"D:\\Lyrics", LYRIC),
        "dot-in-folder": lookup(ALL_ON | BESIDE_TXT, b"C:\\My.Music\\Song", b"D:\\L", LYRIC),
        "bare-name": lookup(ALL_ON | FOLDER_TXT, b"Song.mp3", b"D:\\Lyrics", LYRIC),
        "empty-lyric-dir": lookup(ALL_ON | FOLDER_TXT, SONG, b"", LYRIC),
        "negative-last-path": lookup(ALL_ON | FOLDER_TXT, SONG, b"D:\\Lyrics", LYRIC, -5),
        "song-259": lookup(ALL_ON | BESIDE_TXT, b"C:\\" + b"s" * 252 + b".mp3", b"D:\\L", LYRIC),
        "song-260": lookup(ALL_ON | BESIDE_TXT, b"C:\\" + b"s" * 253 + b".mp3", b"D:\\L", LYRIC),
        "song-300": lookup(ALL_ON, b"C:\\" + b"s" * 293 + b".mp3", b"D:\\L", LYRIC),
        "dir-255": lookup(ALL_ON | FOLDER_TXT, SONG, b"D:\\" + b"d" * 252, LYRIC, 9),
        "dir-259": lookup(ALL_ON | FOLDER_TXT, SONG, b"D:\\" + b"d" * 255 + b"\\", LYRIC, 1),
        "huge-files": lookup(ALL_ON | 0xF8, SONG, b"D:\\L", LYRIC, 0, 0x01),
        "short-files": lookup(ALL_ON | 0xF8, SONG, b"D:\\L", LYRIC, 0, 0x02),
        "no-memory": lookup(ALL_ON | 0xF8, SONG, b"D:\\L", LYRIC, 0, 0x04),
        "search-off": lookup(0, SONG, b"D:\\L", LYRIC),
        "from-playlist": lookup(ALL_ON | BESIDE_TXT, SONG, b"D:\\L", LYRIC, 0, 0x30),
        "no-playlist": lookup(ALL_ON | BESIDE_TXT, SONG, b"D:\\L", LYRIC, 0, 0x10),
        "playlist-no-memory": lookup(ALL_ON | BESIDE_TXT, SONG, b"D:\\L", LYRIC, 0, 0x34),
        "playlist-short": lookup(ALL_ON | BESIDE_TXT, SONG, b"D:\\L", LYRIC, 0, 0xB0),
        "host-folder-too-long": lookup(ALL_ON | BESIDE_TXT, SONG, b"D:\\L", LYRIC, 0, 0x70),
    }
    return seeds


# ---------------------------------------------------------------- scroll inputs (fuzz_scroll)


def scroll_inputs():
    # FuzzedDataProvider takes integers from the end of the input and bools from the front,
    # so these are only starting points of different lengths and fillings.
    return {
        "zeros": bytes(64),
        "ones": b"\x01" * 64,
        "ramp": bytes(range(256)),
        "high": b"\xff" * 128,
        "mixed": bytes((i * 37 + 11) % 256 for i in range(512)),
    }


# ------------------------------------- the companion program (fuzz_convert, fuzz_tag_writer)


def lrc_files():
    # The first byte: bit 0 asks for characters the code page lacks to be replaced.
    lrc = (b"[ar:Someone]\n[ti:Song]\n[offset:+250]\n[00:00.00]Intro\n"
           b"[00:12.34]Hello <00:13.00>world\n[00:15.5][01:02.999]Chorus\n\n[0:20:10]Last\n")
    return {
        "lrc-lf": b"\x00" + lrc,
        "lrc-crlf-replace": b"\x01" + lrc.replace(b"\n", b"\r\n"),
        "utf8-bom": b"\x00\xef\xbb\xbf[00:01.00]Caf\xc3\xa9\n[00:02.50]\xe2\x98\x83\n",
        "utf16le": b"\x01\xff\xfe" + "[00:01.00]Na\u00efve\n[00:02]B\n".encode("utf-16-le"),
        "utf16be": b"\x00\xfe\xff" + "[00:01.00]x\n[00:02]\U0001F600\n".encode("utf-16-be"),
        "text-before-tag": b"\x00Hello [00:10.00]World\n[00:12]Two\n",
        "many-tags": b"\x00" + b"".join(b"[%02d:%02d.50]" % (s // 60, s % 60)
                                         for s in range(70)) + b"La\n",
        "late": b"\x00[00:01]A\n[99:59.60]B\n[100:00]C\n",
        "many-lines": b"\x00" + b"".join(b"[%02d:%02d.10]L\n" % (s // 60, s % 60)
                                         for s in range(1, 340)),
        "zero-bytes": b"\x00[\x000\x000\x00:\x001\x00]\x00A\x00",
    }


def tag_writer_inputs():
    # The first byte shapes the song (see fuzz_tag_writer.cpp), the rest is the lyric.
    lyric = crlf(b"[00:01]One", b"[00:02]Two", b"", b"[00:04]Three")
    seeds = {"flags-%02x" % flags: bytes([flags]) + lyric for flags in (0, 1, 3, 7, 15, 31, 63)}
    seeds["tiny"] = b"\x01[00:01]A\r\n"
    seeds["empty"] = b"\x00"
    seeds["field-limit"] = b"\x01" + b"x" * 99997
    seeds["zero-byte"] = b"\x00[00:01]A\x00B\r\n"
    return seeds


# ------------------------------------------ the lyric service's answers (fuzz_lrclib_answer)


def lrclib_answer(flags, title, body):
    return bytes([flags, len(title)]) + title + body


def lrclib_answers():
    record = (b'{"id":7,"trackName":"Moss Engine","artistName":"Quiet Gears","albumName":null,'
              b'"duration":181.5,"instrumental":false,"plainLyrics":"moss\\ngears",'
              b'"syncedLyrics":"[00:01.00] moss\\n[00:02.50] gears\\n","extra":{"a":[1]}}')
    title = b"Moss Engine"
    get_ok, search_ok, cut = 0x60, 0x68, 0x70  # status 200, length 180 s; search; cut short
    return {
        "get-synced": lrclib_answer(get_ok, title, record),
        "get-plain": lrclib_answer(get_ok, title, b'{"plainLyrics":"words","syncedLyrics":null}'),
        "get-instrumental": lrclib_answer(get_ok, title, b'{"instrumental":true}'),
        "search-fit": lrclib_answer(search_ok, title, b"[" + record + b"," + record + b"]"),
        "search-accents": lrclib_answer(search_ok, b"M\xc3\xb6ss  Engine!", b"[" + record + b"]"),
        "not-found": lrclib_answer(0x64, title, b'{"message":"x","name":"TrackNotFound","statusCode":404}'),
        "validation-text": lrclib_answer(0x65, title, b"Failed to deserialize query string"),
        "gateway-html": lrclib_answer(0x67, title, b"<html><h1>504 Gateway Time-out</h1></html>"),
        "cut-short": lrclib_answer(cut, title, record[:50]),
        "garbage": lrclib_answer(get_ok, title, b"}{ crumbs \xff\xfe"),
        "deep": lrclib_answer(search_ok, title, b"[" * 40 + b"]" * 40),
        "escapes": lrclib_answer(get_ok, title, b'{"syncedLyrics":"[00:01.00] \\u00e9\\ud83c\\udfb5\\u0000"}'),
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    corpora = {
        "fuzz_time_tags": lyric_texts(),
        "fuzz_lyrics3": tag_tails(),
        "fuzz_playlist": playlists(),
        "fuzz_locator": lookups(),
        "fuzz_scroll": scroll_inputs(),
        "fuzz_convert": lrc_files(),
        "fuzz_tag_writer": tag_writer_inputs(),
        "fuzz_lrclib_answer": lrclib_answers(),
    }
    for target, seeds in corpora.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    print("fuzz seeds: %s" % ", ".join("%s %d" % (t, len(s)) for t, s in corpora.items()))


if __name__ == "__main__":
    main()
