#!/usr/bin/python3
"""Songs embedded by sorivel-lyrics as other programs read them.

The tags around the audio are written by mutagen (an independent tag library), the lyric by the
program under Wine; then mutagen must still find every tag it wrote, a strict Lyrics3 v2 reader
(the format's own rules, written here) must find the lyric right before the ID3v1 tag, a tagger's
next save must leave the lyric whole, strip must give the song back byte for byte, and a song
reached through a symbolic or a hard link must keep the link.

Usage: tag_readers_test.py sorivel-lyrics.exe
"""
import os
import shutil
import subprocess
import sys
import tempfile

import mutagen.apev2
import mutagen.id3
import mutagen.mp3

EXE = sys.argv[1]
FAILURES = []

# The lyric as a lyric site gives it, and the form the program writes into the tag.
LRC = b"[ti:Gravel]\n[00:01.20]Down the pebble lane\n[00:03.70]Counting every stone\n"
WRITTEN = b"[00:01]Down the pebble lane\r\n[00:04]Counting every stone\r\n"
# A last line of "TAG" and 104 letters: without care its "TAG" ends up 124 to 128 bytes before
# the end of the file, where ID3v1 readers look.
TAG_LINE = b"[00:01]Hum\n[00:02]TAG" + b"q" * 104 + b"\n"


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL: " + what)


def run(*args):
    done = subprocess.run(["wine", EXE] + list(args), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def audio(frames=20):
    """Silent MPEG 1 layer III frames, 128 kbit/s at 44.1 kHz: 417 bytes each."""
    return (b"\xff\xfb\x90\x00" + bytes(413)) * frames


def strict_lyrics3(data):
    """The LYR field of a Lyrics3 v2 tag that stands right before an ID3v1 tag, else None."""
    if len(data) < 128 + 15 or data[-128:-125] != b"TAG":
        return None
    footer = data[-128 - 15:-128]
    if footer[6:] != b"LYRICS200" or not footer[:6].isdigit():
        return None
    size = int(footer[:6])
    block = data[-128 - 15 - size:-128 - 15]
    if len(block) != size or not block.startswith(b"LYRICSBEGIN"):
        return None
    at, fields = 11, {}
    while at < size:
        name, length = block[at:at + 3], block[at + 3:at + 8]
        if not name.isalpha() or not length.isdigit():
            return None
        fields.setdefault(name, block[at + 8:at + 8 + int(length)])
        at += 8 + int(length)
    if at != size or not fields.get(b"IND", b"").startswith(b"11"):
        return None
    return fields.get(b"LYR")


def first_tag_near_end(data):
    """Where readers that take the first "TAG" among the last 131 bytes find it, from the end."""
    found = data.find(b"TAG", max(0, len(data) - 131))
    return len(data) - found if found >= 0 else None


def make_song(folder, name, v2=False, ape=False, v1=False):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(audio())
    if ape:
        tags = mutagen.apev2.APEv2()
        tags["Title"] = "Gravel Road"
        tags["Artist"] = "The Pebbles"
        tags.save(path)
    if v2 or v1:
        tags = mutagen.id3.ID3()
        tags.add(mutagen.id3.TIT2(encoding=3, text="Gravel Road"))
        tags.add(mutagen.id3.TPE1(encoding=3, text="The Pebbles"))
        tags.save(path, v1=2 if v1 else 0, v2_version=3)
        if not v2:
            # Only the ID3v1 tag: drop the ID3v2 tag mutagen wrote at the start.
            mutagen.id3.delete(path, delete_v1=False, delete_v2=True)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    work = tempfile.mkdtemp(prefix="sorivel-readers-")
    try:
        lyric = os.path.join(work, "lyric.lrc")
        with open(lyric, "wb") as f:
            f.write(LRC)
        tag_line = os.path.join(work, "tagline.lrc")
        with open(tag_line, "wb") as f:
            f.write(TAG_LINE)

        shapes = [
            ("bare", {}),
            ("APE at the end", {"ape": True}),
            ("ID3v1 only", {"v1": True}),
            ("ID3v2 and APE", {"v2": True, "ape": True}),
            ("ID3v2, APE and ID3v1", {"v2": True, "ape": True, "v1": True}),
        ]
        for name, shape in shapes:
            song = make_song(work, name + ".mp3", **shape)
            original = read(song)
            status, output = run("embed", song, lyric)
            check(status == 0, name + ": embed exits 0: " + output)
            data = read(song)
            check(strict_lyrics3(data) is not None and strict_lyrics3(data).startswith(WRITTEN),
                  name + ": a strict Lyrics3 v2 reader finds the lyric before the ID3v1 tag")
            check(first_tag_near_end(data) == 128, name + ": no false ID3v1 tag near the end")
            check(mutagen.mp3.MP3(song).info.length > 0, name + ": the audio is still found")
            id3 = mutagen.id3.ID3(song)  # reads the ID3v1 tag when there is no ID3v2 tag
            if shape:
                # Kept, or in an added ID3v1 tag filled from the song's APE tag.
                check(str(id3.get("TIT2")) == "Gravel Road", name + ": the ID3 title reads right")
            if shape.get("ape"):
                ape = mutagen.apev2.APEv2(song)
                check(str(ape.get("Title")) == "Gravel Road",
                      name + ": the APE tag is still found")
            status, output = run("strip", song)
            check(status == 0 and read(song) == original,
                  name + ": strip gives the song back byte for byte: " + output)

        # A tagger's next save after an embed keeps the lyric: it finds the real ID3v1 tag and
        # rewrites it alone, even when the lyric's last line reads like one.
        for source in (lyric, tag_line):
            song = make_song(work, "saved.mp3")
            run("embed", song, source)
            before = strict_lyrics3(read(song))
            id3 = mutagen.id3.ID3(song)
            check("TIT2" not in id3 or "qqq" not in str(id3["TIT2"]),
                  "no lyric bytes are taken for ID3v1 fields")
            id3.add(mutagen.id3.TIT2(encoding=3, text="Saved Title"))
            id3.save(song, v1=1)
            status, output = run("check", song)
            check(before is not None and strict_lyrics3(read(song)) == before,
                  "a tagger's save leaves the lyric where readers find it")
            check(status == 0 and "the plug-in shows it" in output,
                  "the plug-in still shows the lyric after a tagger's save: " + output)
            os.remove(song)

        # A song reached through a symbolic link: the song changes, the link stays a link.
        real = make_song(work, "real.mp3")
        link = os.path.join(work, "link.mp3")
        os.symlink("real.mp3", link)
        status, output = run("embed", link, lyric)
        check(status == 0, "embed through a link exits 0: " + output)
        check(os.path.islink(link) and os.readlink(link) == "real.mp3",
              "the symbolic link stays a link to the song")
        check(strict_lyrics3(read(real)) is not None, "the song behind the link has the lyric")

        # A song of two hard links: both names see the new song.
        first = make_song(work, "first.mp3")
        second = os.path.join(work, "second.mp3")
        os.link(first, second)
        status, output = run("embed", first, lyric)
        check(status == 0, "embed into a hard-linked song exits 0: " + output)
        check(os.stat(first).st_ino == os.stat(second).st_ino, "the two names stay one file")
        check(strict_lyrics3(read(second)) is not None, "the other name sees the lyric")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print("tag_readers_test: %d failures" % len(FAILURES))
        sys.exit(1)
    print("tag_readers_test: mutagen and a strict Lyrics3 reader find every tag; links kept")


main()
