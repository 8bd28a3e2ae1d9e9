#!/usr/bin/python3
"""sorivel-lyrics get, run under Wine as a user runs it, on a small library of real files.

The songs are tagged by mutagen, a real tagger; the lyric service is the replay server
(scripts/lrclib-replay) on 127.0.0.1, answering from get_replay.json and logging every request. Every lyric the
program writes is read back by the plug-in's own reader (the program's `where` and `check`
commands run the plug-in's lookup and parser), and every file that was there before is
compared byte for byte afterwards.

usage: get_test.py sorivel-lyrics.exe hold_file.exe
"""
import csv
import io
import json
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from mutagen.flac import FLAC
from mutagen.id3 import ID3, SYLT, TIT2, TPE1, TALB, USLT, Encoding

EXE = None
HOLD = None
HERE = os.path.dirname(os.path.abspath(__file__))
REPLAY = os.path.join(HERE, "..", "..", "scripts", "lrclib-replay")
# A frame of MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, silent: enough for every tag reader to take
# the file for an MP3 of a few seconds.
MP3_FRAME = b"\xff\xfb\x90\x64" + bytes(413)


def unix_to_wine(path):
    return "Z:" + path.replace("/", "\\")


def make_mp3(path, seconds=3):
    with open(path, "wb") as f:
        f.write(MP3_FRAME * int(seconds * 38.28))


def make_flac(path):
    # The smallest stream mutagen and TagLib read: STREAMINFO alone, no audio frames.
    info = bytearray(34)
    info[0:2] = (4096).to_bytes(2, "big")
    info[2:4] = (4096).to_bytes(2, "big")
    # 44100 Hz, 2 channels, 16 bits, 441000 samples: ten seconds
    value = (44100 << 44) | (1 << 41) | (15 << 36) | 441000
    info[10:18] = value.to_bytes(8, "big")
    with open(path, "wb") as f:
        f.write(b"fLaC" + b"\x80" + (34).to_bytes(3, "big") + bytes(info))


def run(args, env_extra=None, timeout=120):
    env = dict(os.environ)
    env.update(env_extra or {})
    p = subprocess.run(["wine", EXE] + args, capture_output=True, timeout=timeout, env=env)
    return p.returncode, p.stdout.decode("utf-8", "replace") + p.stderr.decode("utf-8", "replace")


def wine_appdata():
    """The Unix folder of the prefix's %APPDATA%, where the program keeps its memory of misses."""
    out = subprocess.run(["wine", "cmd", "/c", "echo %APPDATA%"], capture_output=True,
                         timeout=120).stdout.decode().strip()
    return subprocess.run(["winepath", "-u", out], capture_output=True,
                          timeout=120).stdout.decode().strip()


def snapshot(root):
    """Every file below root with its bytes."""
    files = {}
    for folder, _, names in os.walk(root):
        for n in names:
            p = os.path.join(folder, n)
            with open(p, "rb") as f:
                files[os.path.relpath(p, root)] = f.read()
    return files


def read_report(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(b"\xef\xbb\xbf"), "the report lacks its byte-order mark"
    rows = list(csv.reader(io.StringIO(data[3:].decode("utf-8"), newline="")))
    assert rows[0] == ["song", "outcome", "detail", "written file", "reason"], rows[0]
    return {row[0].rsplit("\\", 1)[-1]: row for row in rows[1:]}


class GetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="sorivel-get-replay-")
        cls.log = os.path.join(cls.work, "requests.log")
        port_file = os.path.join(cls.work, "port")
        cls.server = subprocess.Popen(
            [sys.executable, REPLAY, "--answers", os.path.join(HERE, "get_replay.json"), "--log",
             cls.log, "--port-file", port_file, "--lifetime", "800", "--max-requests", "400"])
        for _ in range(200):
            if os.path.exists(port_file):
                break
            time.sleep(0.05)
        with open(port_file) as f:
            cls.url = "http://127.0.0.1:%d" % int(f.read())
        cls.misses = os.path.join(wine_appdata(), "Sorivel", "lrclib-misses.txt")

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=30)
        shutil.rmtree(cls.work, ignore_errors=True)

    def requests(self):
        """The requests the service was asked since the test began, as request targets."""
        with open(self.log, encoding="utf-8") as f:
            return [line.split("\t")[1] for line in f.read().splitlines()][self.asked_before:]

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="sorivel-get-")
        self.music = os.path.join(self.root, "Music", "Shelf")
        self.lyrics = os.path.join(self.root, "Lyrics")
        os.makedirs(self.music)
        os.makedirs(self.lyrics)
        # Each test starts with no memory of the service's misses.
        if os.path.exists(self.misses):
            os.remove(self.misses)
        self.ini = os.path.join(self.root, "plugin.ini")
        self.write_ini()
        self.asked_before = 0
        self.asked_before = len(self.requests())

    def tearDown(self):
        subprocess.run(["chattr", "-R", "-i", self.root], capture_output=True)
        shutil.rmtree(self.root, ignore_errors=True)

    def write_ini(self, **keys):
        values = {"WithinMP3": 1, "SameDir": 1, "LyricDir": unix_to_wine(self.lyrics),
                  "MP3LastPath": 1, "Language": 0}
        values.update(keys)
        with open(self.ini, "w", newline="\r\n") as f:
            f.write("[Sorivel]\n" + "".join("%s=%s\n" % kv for kv in values.items()))

    def get(self, *args, report=True):
        extra = ["--ini", unix_to_wine(self.ini), "--server", self.url]
        if report:
            extra += ["--report", unix_to_wine(os.path.join(self.root, "report.csv"))]
        return run(["get"] + extra + list(args))

    def song(self, name):
        return os.path.join(self.music, name)

    def plugin_shows(self, song):
        """The plug-in's own lookup for the song, with the test's settings."""
        status, out = run(["where", unix_to_wine(song), "--ini", unix_to_wine(self.ini)])
        return status == 0, out

    def timeline(self, lyric_file):
        status, out = run(["check", unix_to_wine(lyric_file)])
        self.assertEqual(status, 0, out)
        return out

    def make_library(self):
        # Shown already: a .txt in the plug-in's form beside the song.
        make_mp3(self.song("Shown.mp3"))
        with open(self.song("Shown.txt"), "wb") as f:
            f.write(b"[00:01]Moss on the stair\r\n[00:03]Steps of felt\r\n")
        # A downloaded .lrc the plug-in rejects (hundredths): converted beside the song.
        make_mp3(self.song("Rejected.mp3"))
        with open(self.song("Rejected.lrc"), "wb") as f:
            f.write(b"[ar:Nobody]\n[00:01.40]Green tin roof\n[00:02.60]Rattles in June\n")
        # Synced lyrics in the song's ID3v2 tag, with text before its first time.
        make_mp3(self.song("Tagged.mp3"))
        tags = ID3()
        tags.add(TIT2(encoding=Encoding.UTF8, text="Tagged"))
        tags.add(TPE1(encoding=Encoding.UTF8, text="Nobody Known"))
        tags.add(SYLT(encoding=Encoding.UTF16, lang="eng", format=2, type=1, desc="",
                      text=[("Salt kettle", 1000), ("Blue ladder", 3500)]))
        tags.save(self.song("Tagged.mp3"), v2_version=4)
        # No tags at all: the service is asked by the file name.
        make_mp3(self.song("Artist One - Online Song.mp3"))
        # Only plain lyrics in its Vorbis comment, and a song the service does not know.
        make_flac(self.song("Plain.flac"))
        flac = FLAC(self.song("Plain.flac"))
        flac["TITLE"], flac["ARTIST"] = "Plain Thing", "Unknown Crowd"
        flac["UNSYNCEDLYRICS"] = "Nothing timed here\nAt all"
        flac.save()
        # A damaged tag: an ID3v2 header whose size runs past the file.
        with open(self.song("Damaged.mp3"), "wb") as f:
            f.write(b"ID3\x04\x00\x00\x7f\x7f\x7f\x7f" + b"\x00" * 64)
        # A name the ANSI code page cannot hold.
        make_mp3(self.song("\u5c71\u7530 - \u6b4c.mp3"))

    def test_library_then_again(self):
        self.make_library()
        before = snapshot(self.root)
        status, out = self.get(unix_to_wine(os.path.join(self.root, "Music")))
        self.assertEqual(status, 1, out)  # Plain.flac and Damaged.mp3 end without a lyric
        report = read_report(os.path.join(self.root, "report.csv"))

        self.assertEqual(report["Shown.mp3"][1], "already", report)
        self.assertEqual(report["Rejected.mp3"][1], "converted", report)
        self.assertEqual(report["Tagged.mp3"][1], "tags", report)
        self.assertEqual(report["Artist One - Online Song.mp3"][1], "online", report)
        self.assertEqual(report["Plain.flac"][1], "none", report)
        self.assertIn("plain", report["Plain.flac"][4])
        self.assertIn("online: not found", report["Plain.flac"][4])
        self.assertEqual(report["Damaged.mp3"][1], "none", report)
        self.assertNotEqual(report["Damaged.mp3"][4], "")

        # Nothing that was there has changed; the lyrics the plug-in shows are where it looks.
        after = snapshot(self.root)
        for name, data in before.items():
            if not name.endswith(".mp3") or "\u5c71" not in name:
                self.assertEqual(after.get(name), data, name)
        for name in ["Rejected.mp3", "Tagged.mp3", "Artist One - Online Song.mp3"]:
            shows, out = self.plugin_shows(self.song(name))
            self.assertTrue(shows, out)
        self.assertIn("Green tin roof", self.timeline(self.song("Rejected.txt")))
        lines = self.timeline(self.song("Tagged.txt"))
        self.assertIn("00:01  Salt kettle", lines)
        self.assertIn("00:04  Blue ladder", lines)  # 3.5 s rounds to the nearest second
        lines = self.timeline(self.song("Artist One - Online Song.txt"))
        self.assertIn("00:01  Paper boats on a copper sea", lines)

        # The name the code page cannot hold: the short name's .txt when the system keeps one,
        # else the song's own tag; either way the plug-in's reader loads it.
        row = report["\u5c71\u7530 - \u6b4c.mp3"]
        self.assertEqual(row[1], "online", row)
        if row[3].endswith(".mp3"):
            status, text = run(["extract", row[3]])
            self.assertEqual(status, 0, text)
            self.assertIn("[00:01]Quiet lanterns", text)
        else:
            self.assertTrue(row[3].lower().endswith(".txt"), row)
        shows, out = self.plugin_shows(self.song("\u5c71\u7530 - \u6b4c.mp3"))
        self.assertTrue(shows, out)

        # Run again: everything found stays as it is and the service is not asked again.
        asked = len(self.requests())
        found = snapshot(self.root)
        status, out = self.get(unix_to_wine(os.path.join(self.root, "Music")))
        self.assertEqual(status, 1, out)
        self.assertEqual(self.requests()[asked:], [])
        again = read_report(os.path.join(self.root, "report.csv"))
        for name in ["Shown.mp3", "Rejected.mp3", "Tagged.mp3", "Artist One - Online Song.mp3"]:
            self.assertEqual(again[name][1], "already", again[name])
        self.assertIn("earlier run", again["Plain.flac"][4])
        found.pop("report.csv")
        now = snapshot(self.root)
        now.pop("report.csv")
        self.assertEqual(now, found)

    def test_dry_run_writes_nothing(self):
        self.make_library()
        before = snapshot(self.root)
        status, out = self.get("--dry-run", unix_to_wine(self.music), report=False)
        self.assertEqual(status, 1, out)
        self.assertEqual(snapshot(self.root), before)
        self.assertIn("would write", out)
        self.assertFalse(os.path.exists(self.misses))  # not even the memory of misses

    def test_offline_asks_nobody(self):
        make_mp3(self.song("Artist One - Online Song.mp3"))
        status, out = self.get("--offline", unix_to_wine(self.music))
        self.assertEqual(status, 1, out)
        self.assertEqual(self.requests(), [])
        report = read_report(os.path.join(self.root, "report.csv"))
        self.assertEqual(report["Artist One - Online Song.mp3"][1], "none")

    def test_unwritable_folder_goes_to_the_lyrics_folder(self):
        locked = os.path.join(self.music, "Locked")
        os.makedirs(locked)
        song = os.path.join(locked, "Band - Locked Song.mp3")
        make_mp3(song)
        if subprocess.run(["chattr", "+i", locked], capture_output=True).returncode != 0:
            self.skipTest("cannot make a folder unwritable here")
        status, out = self.get(unix_to_wine(self.music))
        self.assertEqual(status, 0, out)
        written = os.path.join(self.lyrics, "Locked", "Band - Locked Song.txt")
        self.assertIn("Windows of salt", self.timeline(written))
        self.assertEqual(os.listdir(locked), ["Band - Locked Song.mp3"])
        shows, text = self.plugin_shows(song)
        self.assertTrue(shows, text)

    def test_embed_and_charset(self):
        # Russian: Cyrillic is written, the Japanese characters become '?' and are counted.
        self.write_ini(Language=13)
        song = self.song("Kite Choir - Far Letters.mp3")
        make_mp3(song)
        status, out = self.get("--embed", unix_to_wine(song))
        self.assertEqual(status, 0, out)
        row = read_report(os.path.join(self.root, "report.csv"))["Kite Choir - Far Letters.mp3"]
        self.assertEqual(row[1], "online", row)
        self.assertEqual(row[3], unix_to_wine(song), row)
        self.assertIn("3 characters", row[2])
        self.assertFalse(os.path.exists(self.song("Kite Choir - Far Letters.txt")))
        status, text = run(["extract", unix_to_wine(song)])
        self.assertEqual(status, 0, text)
        with open(song, "rb") as f:
            data = f.read()
        self.assertIn("[00:01]Вечер Ящик".encode("cp1251"), data)
        self.assertIn(b"[00:03]??? drifts by", data)

    def test_never_replaces_a_lyric_that_shows_unless_forced(self):
        song = self.song("Artist One - Online Song.mp3")
        make_mp3(song)
        mine = b"[00:02]My own words\r\n[00:04]Kept as they are\r\n"
        with open(self.song("Artist One - Online Song.txt"), "wb") as f:
            f.write(mine)
        status, out = self.get(unix_to_wine(song))
        self.assertEqual(status, 0, out)
        self.assertEqual(self.requests(), [])
        with open(self.song("Artist One - Online Song.txt"), "rb") as f:
            self.assertEqual(f.read(), mine)
        status, out = self.get("--force", unix_to_wine(song))
        self.assertEqual(status, 0, out)
        self.assertIn("Paper boats", self.timeline(self.song("Artist One - Online Song.txt")))

    def test_a_rejected_txt_beside_the_song_stays_and_the_lyric_goes_to_the_lyrics_folder(self):
        # The .txt the plug-in rejects (no time tags) takes the name the lyric would have beside
        # the song: without --force it is left as it is, in a dry run and in a real one alike.
        song = self.song("Band - Locked Song.mp3")
        make_mp3(song)
        words = b"Words without a single time\r\nOn a slate roof\r\n"
        beside = self.song("Band - Locked Song.txt")
        with open(beside, "wb") as f:
            f.write(words)
        in_folder = os.path.join(self.lyrics, "Shelf", "Band - Locked Song.txt")
        for dry in [True, False]:
            status, out = self.get(*(["--dry-run"] if dry else []), unix_to_wine(song))
            self.assertEqual(status, 0, out)
            row = read_report(os.path.join(self.root, "report.csv"))["Band - Locked Song.mp3"]
            self.assertEqual(row[1], "online", row)
            self.assertIn("exists and was left alone", row[2])
            self.assertTrue(row[3].endswith("Lyrics\\Shelf\\Band - Locked Song.txt"), row)
            self.assertEqual(os.path.exists(in_folder), not dry)
        self.assertIn("Windows of salt", self.timeline(in_folder))
        with open(beside, "rb") as f:
            self.assertEqual(f.read(), words)
        self.assertEqual(sorted(os.listdir(self.music)),
                         ["Band - Locked Song.mp3", "Band - Locked Song.txt"])
        shows, text = self.plugin_shows(song)
        self.assertTrue(shows, text)

    def test_song_in_use(self):
        # A song another program holds open without sharing cannot take the tag: the lyric goes
        # into the .txt beside it, the song stays as it is, and the next song is done too.
        song = self.song("Artist One - Online Song.mp3")
        make_mp3(song)
        make_mp3(self.song("Band - Locked Song.mp3"))
        with open(song, "rb") as f:
            original = f.read()
        release = os.path.join(self.root, "release")
        holder = subprocess.Popen(["wine", HOLD, unix_to_wine(song), unix_to_wine(release)],
                                  stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"held")
            status, out = self.get("--embed", unix_to_wine(self.music))
        finally:
            open(release, "w").close()
            holder.wait(timeout=60)
            holder.stdout.close()
        self.assertEqual(status, 0, out)
        report = read_report(os.path.join(self.root, "report.csv"))
        row = report["Artist One - Online Song.mp3"]
        self.assertEqual(row[1], "online", row)
        self.assertTrue(row[3].endswith("Artist One - Online Song.txt"), row)
        self.assertIn("embed: ", row[2])
        with open(song, "rb") as f:
            self.assertEqual(f.read(), original)
        self.assertEqual(report["Band - Locked Song.mp3"][1], "online")

    def test_links_to_folders_are_walked_once(self):
        # A link back up the tree, a second way into the same folder and a way out to songs kept
        # elsewhere: the walk ends, each song is looked at once, by its own path where it has one.
        make_mp3(self.song("Band - Locked Song.mp3"))
        os.symlink("..", self.song("Up"))
        os.symlink("Shelf", os.path.join(self.root, "Music", "Again"))
        elsewhere = os.path.join(self.root, "Elsewhere")
        os.makedirs(elsewhere)
        make_mp3(os.path.join(elsewhere, "Artist One - Online Song.mp3"))
        os.symlink(elsewhere, self.song("Out"))
        status, out = self.get("--offline", "--dry-run", unix_to_wine(os.path.join(self.root, "Music")),
                               report=False)
        looked_at = re.findall(r"^\((\d+)/(\d+)\) (.*?): ", out, re.M)
        self.assertEqual([song for _, _, song in looked_at], [
            unix_to_wine(self.song("Band - Locked Song.mp3")),
            unix_to_wine(self.song("Out/Artist One - Online Song.mp3")),
        ], out)

    def test_a_song_reached_by_several_names_is_got_once(self):
        # The library, a folder inside it, a song inside that, and the library again in other
        # letters: each song once, under the name that reached it first.
        make_mp3(self.song("Band - Locked Song.mp3"))
        inner = os.path.join(self.music, "Inner")
        os.makedirs(inner)
        make_mp3(os.path.join(inner, "Artist One - Online Song.mp3"))
        library = os.path.join(self.root, "Music")
        status, out = self.get("--offline", "--dry-run", unix_to_wine(library),
                               unix_to_wine(inner),
                               unix_to_wine(os.path.join(inner, "Artist One - Online Song.mp3")),
                               unix_to_wine(library).upper(), report=False)
        looked_at = re.findall(r"^\((\d+)/(\d+)\) (.*?): ", out, re.M)
        self.assertEqual([song for _, _, song in looked_at], [
            unix_to_wine(self.song("Band - Locked Song.mp3")),
            unix_to_wine(os.path.join(inner, "Artist One - Online Song.mp3")),
        ], out)

    def test_ctrl_c_stops_after_the_song_in_hand(self):
        # Ctrl+C typed on the terminal Wine's console runs on; the service takes half a second a
        # song, so the run is well inside the library when the key arrives.
        songs = ["Slow Choir - Tune %02d.mp3" % k for k in range(24)]
        for name in songs:
            make_mp3(self.song(name))
        command = ["wine", EXE, "get", "--ini", unix_to_wine(self.ini), "--server", self.url,
                   "--report", unix_to_wine(os.path.join(self.root, "report.csv")),
                   unix_to_wine(self.music)]
        pid, terminal = pty.fork()
        if pid == 0:
            os.execvp(command[0], command)
        shown, typed, deadline = b"", False, time.time() + 120
        while time.time() < deadline:
            if select.select([terminal], [], [], 0.2)[0]:
                try:
                    chunk = os.read(terminal, 4096)
                except OSError:  # the program has ended and closed the terminal
                    break
                if not chunk:
                    break
                shown += chunk
            if not typed and b"3/24" in shown:
                os.write(terminal, b"\x03")
                typed = True
        else:
            os.kill(pid, 9)
        status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
        os.close(terminal)
        text = shown.decode("utf-8", "replace")
        self.assertTrue(typed, text)
        self.assertEqual(status, 1, text)
        self.assertIn("stopped early", text)
        # Every song begun was finished: its lyric whole and shown, no temporary file beside it.
        report = read_report(os.path.join(self.root, "report.csv"))
        self.assertGreaterEqual(len(report), 3, report)
        self.assertLess(len(report), len(songs), report)
        self.assertIn("%d songs:" % len(report), text)
        left = sorted(os.listdir(self.music))
        done = sorted(report)
        self.assertEqual(left, sorted(songs + [n[:-4] + ".txt" for n in done]))
        for name in done:
            self.assertEqual(report[name][1], "online", report[name])
            with open(self.song(name[:-4] + ".txt"), "rb") as f:
                self.assertEqual(f.read(), b"[00:01]Chalk on the pier\r\n[00:03]Gulls keep the time\r\n")

    def test_usage(self):
        for args in [["get"], ["get", "--bogus", "x"], ["get", "--ini"]]:
            status, out = run(args)
            self.assertEqual(status, 2, (args, out))
        status, out = run(["get", "--help"])
        self.assertEqual(status, 0, out)
        self.assertIn("--dry-run", out)


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    HOLD = sys.argv.pop(1)
    unittest.main(verbosity=2)
