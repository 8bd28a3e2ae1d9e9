#!/usr/bin/python3
"""Makes the songs the tag reader's tests read: a few seconds of silence encoded by ffmpeg in each
format the player plays, tagged by mutagen the way taggers tag songs, plus the odd forms found on
users' disks (a v2.2 tag, v2.4 frame sizes that are not syncsafe, damaged tags, files that are no
song at all). The words are nonsense written for these tests.

usage: make-tagged-songs.py OUT_DIR
"""
import os
import shutil
import struct
import subprocess
import sys

from mutagen.apev2 import APEv2
from mutagen.asf import ASF, ASFByteArrayAttribute
from mutagen.flac import FLAC
from mutagen.id3 import ID3, SYLT, TALB, TIT2, TPE1, TXXX, USLT
from mutagen.mp4 import MP4
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis
from mutagen.wave import WAVE
from mutagen.wavpack import WavPack

LINES = [
    (1000, "Lanterns hum below the pier"),
    (4500, "Copper gulls are counting tides"),
    (9250, "Nobody folds the morning twice"),
]
LRC = "".join("[%02d:%02d.%02d]%s\n" % (t // 60000, t // 1000 % 60, t % 1000 // 10, text)
              for t, text in LINES)
PLAIN = "Pebbles argue with the rain\nThe kettle keeps its secret\n"
TITLE, ARTIST, ALBUM = "Harbour Arithmetic", "The Velvet Abacus", "Tin Almanac"

FORMATS = {
    "mp3": ["-ar", "44100", "-c:a", "libmp3lame", "-b:a", "64k"],
    "mp2.mp3": ["-ar", "22050", "-c:a", "libmp3lame", "-b:a", "32k"],
    "flac": ["-ar", "44100", "-c:a", "flac"],
    "ogg": ["-ar", "44100", "-c:a", "libvorbis"],
    "opus": ["-ar", "48000", "-c:a", "libopus"],
    "m4a": ["-ar", "44100", "-c:a", "aac"],
    "wma": ["-ar", "44100", "-c:a", "wmav2"],
    "wav": ["-ar", "44100", "-c:a", "pcm_s16le"],
    "wv": ["-ar", "44100", "-c:a", "wavpack"],
}


# ffmpeg's name of the container, where it is not the extension.
MUXERS = {"mp2.mp3": "mp3", "m4a": "ipod", "wma": "asf"}


def silence(out, kind, name):
    """Three seconds of silence in the format `kind`, untagged, copied to `name`."""
    base = os.path.join(out, "silence." + kind)
    if not os.path.exists(base):
        mp3 = kind.endswith("mp3")
        command = ["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                   "anullsrc=r=44100:cl=mono", "-t", "3", "-map_metadata", "-1",
                   "-fflags", "+bitexact", "-flags:a", "+bitexact"] + FORMATS[kind]
        if mp3:
            command += ["-id3v2_version", "0", "-write_xing", "0"]
        command += ["-f", MUXERS.get(kind, kind), base]
        subprocess.run(command, check=True)
    path = os.path.join(out, name)
    shutil.copyfile(base, path)
    return path


def tagged(out, kind, name, opener, fields):
    """A silent song of `kind` with `fields` set through mutagen's class for the format."""
    song = opener(silence(out, kind, name))
    if song.tags is None:
        song.add_tags()
    for key, value in fields.items():
        song[key] = value
    song.save()


def names(tags):
    tags.add(TIT2(encoding=3, text=TITLE))
    tags.add(TPE1(encoding=3, text=ARTIST))
    tags.add(TALB(encoding=3, text=ALBUM))


def id3(path, frames, version=4, with_names=True):
    tags = ID3()
    if with_names:
        names(tags)
    for frame in frames:
        tags.add(frame)
    tags.save(path, v2_version=version)


def synced(encoding=3, stamps=2, entries=None, kind=1, desc="Words"):
    return SYLT(encoding=encoding, lang="eng", format=stamps, type=kind, desc=desc,
                text=[(text, t) for t, text in (entries or LINES)])


def frame_offsets(data):
    """(id, offset of the frame header, size) of every frame of the ID3v2.3/2.4 tag at the start."""
    size = 0
    for b in data[6:10]:
        size = size << 7 | b
    pos, end, frames = 10, 10 + size, []
    while pos + 10 <= end and data[pos:pos + 4] != b"\0\0\0\0":
        raw = data[pos + 4:pos + 8]
        length = 0
        for b in raw:
            length = length << 7 | b
        if data[3] == 3:
            length = struct.unpack(">I", raw)[0]
        frames.append((data[pos:pos + 4].decode("latin-1"), pos, length))
        pos += 10 + length
    return frames


def v22_tag(frames):
    """An ID3v2.2 tag (three-letter frames), which no tagger here writes any more."""
    body = b"".join(fid.encode() + struct.pack(">I", len(data))[1:] + data for fid, data in frames)
    size = len(body) + 64  # some padding, as taggers leave
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x02\x00\x00" + syncsafe + body + b"\0" * 64


def asf_synced(entries, stamps=2, declared=None):
    data = b"".join(text.encode("utf-16-le") + b"\0\0" + struct.pack("<I", t)
                    for t, text in entries)
    description = "Words".encode("utf-16-le") + b"\0\0"
    length = len(data) if declared is None else declared
    return bytes([stamps, 1]) + struct.pack("<I", length) + description + data


def main():
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)

    # ID3v2.4 SYLT in milliseconds, beside a plain USLT; each text stands before its stamp.
    p = silence(out, "mp3", "sylt-ms.mp3")
    id3(p, [synced(), USLT(encoding=3, lang="eng", desc="", text=PLAIN)])

    # SYLT stamped in MPEG frames: 1152 samples a frame at 44.1 kHz (MPEG-1), 576 at 22.05 kHz
    # (MPEG-2). 1723 frames of MPEG-1 are 45 s; 100 frames of MPEG-2 are 2.612 s.
    p = silence(out, "mp3", "sylt-frames.mp3")
    id3(p, [synced(stamps=1, entries=[(0, "First frame"), (1723, "Forty-five seconds on")])])
    p = silence(out, "mp2.mp3", "sylt-frames-mpeg2.mp3")
    id3(p, [synced(stamps=1, entries=[(100, "Half-sized frames"), (2000, "Later still")])])

    # Word by word: each line begins with a line break, its words follow as entries of their own.
    p = silence(out, "mp3", "sylt-words.mp3")
    id3(p, [synced(entries=[(2000, "\nMoths "), (2400, "in "), (2800, "overcoats"),
                            (6000, "\nSweep "), (6500, "the "), (7000, "stairs")])])

    # A SYLT of "other" timed text stands behind a lyric SYLT, though it comes first.
    p = silence(out, "mp3", "sylt-kinds.mp3")
    id3(p, [synced(kind=0, desc="cues", entries=[(500, "Drums enter")]), synced(desc="lyric")])

    # ID3v2.3 USLT in UTF-16, a byte order mark before the description and another before the
    # text, holding LRC in Cyrillic letters.
    p = silence(out, "mp3", "uslt-utf16.mp3")
    lrc16 = ("[00:02.00]Ветер считает ложки\n[00:05.50]Сова чинит зонтик\n"
             "[00:08.00]Ложка спит в тумане\n")
    id3(p, [USLT(encoding=1, lang="eng", desc="Words", text=lrc16)], version=3)
    data = open(p, "rb").read()
    assert data.count(b"\xff\xfe") >= 2, "the USLT lost its byte order marks"

    # A USLT whose description is empty, holding LRC.
    p = silence(out, "mp3", "uslt-empty-desc.mp3")
    id3(p, [USLT(encoding=3, lang="eng", desc="", text=LRC)])

    # ID3v2.4 as one well-known player writes it: frame sizes as plain numbers, not syncsafe.
    p = silence(out, "mp3", "v24-plain-sizes.mp3")
    long_lrc = LRC + "".join("[00:%02d.00]A longer line that makes the frame pass 127 bytes\n" % s
                             for s in range(12, 20))
    id3(p, [USLT(encoding=3, lang="eng", desc="", text=long_lrc),
            TXXX(encoding=3, desc="Notes", text="Sideways and sure. " * 40)])
    data = bytearray(open(p, "rb").read())
    offsets = frame_offsets(bytes(data))
    order = [fid for fid, _, _ in offsets]
    # mutagen writes larger frames later; the frame behind the USLT is how a reader finds out
    # which of the two size readings is the true one.
    assert order.index("USLT") < order.index("TXXX"), order
    for fid, pos, length in offsets:
        if fid == "USLT":
            assert length > 127
            plain = struct.pack(">I", length)
            assert all(b < 0x80 for b in plain) and plain != bytes(data[pos + 4:pos + 8])
            data[pos + 4:pos + 8] = plain
    open(p, "wb").write(data)

    # ID3v2.2: SLT in milliseconds (Latin-1), ULT, TT2.
    p = silence(out, "mp3", "v22-slt.mp3")
    slt = b"\x00eng\x02\x01Words\x00" + b"".join(text.encode("latin-1") + b"\0" +
                                                  struct.pack(">I", t) for t, text in LINES)
    ult = b"\x00eng\x00" + PLAIN.encode("latin-1")
    tt2 = b"\x00" + TITLE.encode("latin-1")
    audio = open(p, "rb").read()
    open(p, "wb").write(v22_tag([("TT2", tt2), ("SLT", slt), ("ULT", ult)]) + audio)
    assert ID3(p).version[1] == 2 and ID3(p).getall("SYLT"), "mutagen does not read the v2.2 tag"

    # An APEv2 tag on an MP3, and on WavPack (plain text there).
    p = silence(out, "mp3", "ape.mp3")
    ape = APEv2()
    ape["Title"], ape["Artist"], ape["Album"], ape["Lyrics"] = TITLE, ARTIST, ALBUM, LRC
    ape.save(p)
    tagged(out, "wv", "ape-plain.wv", WavPack, {"Title": TITLE, "Lyrics": PLAIN})

    # Vorbis comments: FLAC with both kinds, Ogg Vorbis LYRICS holding LRC, Opus SYNCEDLYRICS.
    tagged(out, "flac", "vorbis.flac", FLAC,
           {"TITLE": TITLE, "ARTIST": ARTIST, "ALBUM": ALBUM, "UNSYNCEDLYRICS": PLAIN,
            "SYNCEDLYRICS": LRC})
    tagged(out, "ogg", "vorbis.ogg", OggVorbis, {"TITLE": TITLE, "ARTIST": ARTIST, "LYRICS": LRC})
    tagged(out, "opus", "vorbis.opus", OggOpus, {"TITLE": TITLE, "SYNCEDLYRICS": LRC})

    # MP4 ©lyr.
    tagged(out, "m4a", "mp4.m4a", MP4,
           {"\xa9nam": TITLE, "\xa9ART": ARTIST, "\xa9alb": ALBUM, "\xa9lyr": LRC})

    # ASF: the binary WM/Lyrics_Synchronised beside a plain WM/Lyrics; WM/Lyrics holding LRC.
    tagged(out, "wma", "asf-synced.wma", ASF,
           {"Title": TITLE, "Author": ARTIST, "WM/AlbumTitle": ALBUM, "WM/Lyrics": PLAIN,
            "WM/Lyrics_Synchronised": [ASFByteArrayAttribute(asf_synced(LINES))]})
    tagged(out, "wma", "asf-lrc.wma", ASF, {"Title": TITLE, "WM/Lyrics": LRC})

    # ID3v2 in a WAV file: stamps in MPEG frames mean nothing there.
    p = silence(out, "wav", "wav-frames.wav")
    f = WAVE(p)
    f.add_tags()
    names(f.tags)
    f.tags.add(synced(stamps=1, entries=[(10, "No frames here")]))
    f.save()

    # Damaged tags on sound audio: a SYLT whose entries were cut off (no terminator, no
    # stamp), and a WM/Lyrics_Synchronised claiming more data than it holds.
    p = silence(out, "mp3", "damaged-sylt.mp3")
    id3(p, [synced(desc="", entries=[(1000, "Broken" * 30)])])
    data = bytearray(open(p, "rb").read())
    for fid, pos, length in frame_offsets(bytes(data)):
        if fid == "SYLT":
            body = pos + 10
            cut = body + length - 5  # the terminator and the four stamp bytes
            data[cut:body + length] = b"x" * 5
    open(p, "wb").write(data)
    tagged(out, "wma", "damaged-asf.wma", ASF,
           {"Title": TITLE,
            "WM/Lyrics_Synchronised": [ASFByteArrayAttribute(asf_synced(LINES, declared=4096))]})

    # No song at all: words in a .mp3, an empty .flac; and a song whose name is Japanese.
    open(os.path.join(out, "not-a-song.mp3"), "w").write("Only words live in this file.\n" * 40)
    open(os.path.join(out, "empty.flac"), "wb").close()
    p = silence(out, "mp3", "\u591c\u306e\u6b4c.mp3")  # "night song"
    id3(p, [synced()])

    for kind in FORMATS:
        os.remove(os.path.join(out, "silence." + kind))


if __name__ == "__main__":
    main()
