#!/usr/bin/python3
"""The get benchmark: sorivel-lyrics get over a library of tagged songs against the replay of
the lyric service on 127.0.0.1, under Wine.

Figures, each with the floor it is held against:
  - time per song beyond the server's own answering time, against a bare open and read of the
    song's tag area (tag_floor.exe, the same songs, the same Wine);
  - the working set after all songs against the one after the first tenth;
  - a second run over the same library: requests made, and its time against the first run's.

usage: get_bench.py sorivel-lyrics.exe tag_floor.exe [--songs N] [--out FOLDER]
"""
import argparse
import http.client
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

from mutagen.id3 import ID3, TALB, TIT2, TPE1, Encoding

HERE = os.path.dirname(os.path.abspath(__file__))
REPLAY = os.path.join(HERE, "..", "..", "scripts", "lrclib-replay")
# A frame of MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 38 a second.
MP3_FRAME = b"\xff\xfb\x90\x64" + bytes(413)
SONGS_PER_FOLDER = 50


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def names(k):
    return "Bench Artist %d" % (k % 97), "Bench Song %d" % k, "Bench Album %d" % (k % 13)


def make_library(root, count):
    songs = []
    audio = MP3_FRAME * 38 * 4  # four seconds
    for k in range(count):
        folder = os.path.join(root, "Music", "Shelf %02d" % (k // SONGS_PER_FOLDER))
        os.makedirs(folder, exist_ok=True)
        artist, title, album = names(k)
        path = os.path.join(folder, "%04d %s.mp3" % (k, title))
        with open(path, "wb") as f:
            f.write(audio)
        tags = ID3()
        tags.add(TIT2(encoding=Encoding.UTF8, text=title))
        tags.add(TPE1(encoding=Encoding.UTF8, text=artist))
        tags.add(TALB(encoding=Encoding.UTF8, text=album))
        tags.save(path, v2_version=4)
        songs.append(path)
    return songs


def write_routes(path, count):
    """Every song has a synced lyric under its own title and artist."""
    routes = []
    for k in range(count):
        artist, title, album = names(k)
        record = {"id": k + 1, "trackName": title, "artistName": artist, "albumName": album,
                  "duration": 4.0, "instrumental": False, "plainLyrics": "la",
                  "syncedLyrics": "[00:01.10]Lamp %d over the weir\n[00:02.60]Moth %d at the"
                                  " glass\n" % (k, k)}
        routes.append({"match": {"path": "/api/get", "track_name": title, "artist_name": artist},
                       "answer": {"json": record}})
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"routes": routes}, f)


def start_replay(work, routes, count):
    log = os.path.join(work, "requests.log")
    port_file = os.path.join(work, "port")
    server = subprocess.Popen([sys.executable, REPLAY, "--answers", routes, "--log", log,
                               "--port-file", port_file, "--lifetime", "3600",
                               "--max-requests", str(count * 8)])
    for _ in range(400):
        if os.path.exists(port_file):
            break
        time.sleep(0.05)
    with open(port_file) as f:
        return server, log, "http://127.0.0.1:%d" % int(f.read())


def server_answer_time(url, count):
    """The server's own time for the first request get makes per song, asked directly, one at a
    time over loopback: what get waits for at least. Asked over one kept-alive connection, as
    get asks, so that a connection made per request is not counted as the server's."""
    parts = urllib.parse.urlsplit(url)
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    start = time.perf_counter()
    for k in range(count):
        artist, title, album = names(k)
        query = urllib.parse.urlencode({"track_name": title, "artist_name": artist,
                                        "album_name": album, "duration": 4})
        connection.request("GET", "/api/get?" + query)
        connection.getresponse().read()
    took = time.perf_counter() - start
    connection.close()
    return took / count


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def program_pid(marker):
    """The Wine process running the program: of the processes whose command line names `marker`
    (the launcher may still stand between), the one that holds the most memory."""
    best, best_rss = 0, -1
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                if marker.encode() not in f.read():
                    continue
        except OSError:
            continue
        rss = rss_kib(int(entry))
        if rss > best_rss:
            best, best_rss = int(entry), rss
    return best


def run_get(exe, ini, url, music, count, marker):
    """One get run; its time and the working set after a tenth of the songs and after all."""
    args = ["wine", exe, "get", "--ini", wine_path(ini), "--server", url, wine_path(music)]
    start = time.perf_counter()
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    tenth, whole, pid = 0, 0, 0
    for raw in process.stdout:
        line = raw.decode("utf-8", "replace")
        if not line.startswith("("):
            continue
        done = int(line[1:line.index("/")])
        if done in (max(1, count // 10), count):
            pid = pid or program_pid(marker)
            if done == count:
                whole = rss_kib(pid)
            else:
                tenth = rss_kib(pid)
    status = process.wait()
    return time.perf_counter() - start, status, tenth, whole


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("floor")
    parser.add_argument("--songs", type=int, default=1000)
    parser.add_argument("--out", default=os.path.join("build", "bench"))
    o = parser.parse_args()
    count = o.songs
    work = tempfile.mkdtemp(prefix="sorivel-get-bench-")
    # One Wine server for all the runs (it ends by itself a minute after the last one), so that
    # each run's start is the program's, not the server's.
    subprocess.run(["wineserver", "-p60"], check=False)
    try:
        songs = make_library(work, count)
        routes = os.path.join(work, "routes.json")
        write_routes(routes, count)
        lyrics = os.path.join(work, "Lyrics")
        os.makedirs(lyrics)
        ini = os.path.join(work, "plugin.ini")
        with open(ini, "w", newline="\r\n") as f:
            f.write("[Sorivel]\nWithinMP3=1\nSameDir=1\nLyricDir=%s\nMP3LastPath=1\n"
                    % wine_path(lyrics))
        listing = os.path.join(work, "songs.txt")
        with open(listing, "w", encoding="utf-8") as f:
            f.write("".join(wine_path(s) + "\n" for s in songs))
        # A private copy of the program, so that its Wine process is told apart by its path.
        exe = os.path.join(work, "sorivel-lyrics.exe")
        shutil.copy(o.exe, exe)

        server, log, url = start_replay(work, routes, count)
        try:
            answer_s = server_answer_time(url, count)
            with open(log) as f:
                asked_before = len(f.readlines())
            floor_us = float(subprocess.run(["wine", o.floor, wine_path(listing)],
                                            capture_output=True, check=True).stdout.split()[0])
            first_s, first_status, tenth_kib, whole_kib = run_get(
                wine_path(exe), ini, url, os.path.join(work, "Music"), count, wine_path(exe))
            with open(log) as f:
                first_requests = len(f.readlines()) - asked_before
            second_s, second_status, _, _ = run_get(
                wine_path(exe), ini, url, os.path.join(work, "Music"), count, wine_path(exe))
            with open(log) as f:
                second_requests = len(f.readlines()) - asked_before - first_requests
        finally:
            server.terminate()
            server.wait(timeout=30)
        written = sum(1 for s in songs if os.path.exists(s[:-4] + ".txt"))

        # Wine's start and the program's start, measured by a run over an empty folder.
        empty = os.path.join(work, "Empty")
        os.makedirs(empty)
        start_s = None
        for _ in range(3):
            start = time.perf_counter()
            subprocess.run(["wine", exe, "get", "--offline", "--ini", wine_path(ini),
                            wine_path(empty)], capture_output=True)
            took = time.perf_counter() - start
            start_s = took if start_s is None or took < start_s else start_s

        per_song_us = ((first_s - start_s) / count - answer_s) * 1e6
        figures = {
            "songs": count,
            "first run exit status": first_status,
            "lyrics written": written,
            "requests in the first run": first_requests,
            "program start (s)": round(start_s, 3),
            "server answering time per song (us)": round(answer_s * 1e6, 1),
            "get per song beyond the server (us)": round(per_song_us, 1),
            "bare open + read of the tag area (us)": round(floor_us, 1),
            "per song / floor (target <= 1.5)": round(per_song_us / floor_us, 2)
            if floor_us > 0 else None,
            "working set after %d songs (KiB)" % max(1, count // 10): tenth_kib,
            "working set after %d songs (KiB)" % count: whole_kib,
            "working set ratio (target <= 1.2)": round(whole_kib / tenth_kib, 3)
            if tenth_kib else None,
            "first run (s)": round(first_s, 2),
            "second run (s)": round(second_s, 2),
            "second run exit status": second_status,
            "requests in the second run (target 0)": second_requests,
            "second / first, whole runs": round(second_s / first_s, 3),
            "second / first beyond the start (target <= 0.2)":
                round((second_s - start_s) / (first_s - start_s), 3),
        }
    finally:
        shutil.rmtree(work, ignore_errors=True)
    os.makedirs(o.out, exist_ok=True)
    with open(os.path.join(o.out, "get-results.json"), "w") as f:
        json.dump(figures, f, indent=1)
    width = max(len(k) for k in figures)
    for k, v in figures.items():
        print("%-*s  %s" % (width, k, v))
    complete = written == count and first_requests > 0 and tenth_kib > 0
    return 0 if complete else 1


if __name__ == "__main__":
    sys.exit(main())
