#!/usr/bin/env bash
# embed into a song whose folder takes no new file: the temporary file cannot be made, and the
# song must come out byte for byte as it went in, with a message that says so. The folder is
# made unwritable with the immutable attribute, which binds root too (the tests run as root,
# for whom plain permissions mean nothing); where that attribute cannot be set the test is
# skipped (status 77).
set -euo pipefail
exe=${1:?usage: embed_folder_test.sh sorivel-lyrics.exe}
work=$(mktemp -d)
folder="$work/locked"
mkdir "$folder"
trap 'chattr -i "$folder" 2>/dev/null || true; rm -rf "$work"' EXIT
# Ten silent MPEG 1 layer III frames (128 kbit/s, 44.1 kHz: 417 bytes each).
for _ in $(seq 10); do printf '\377\373\220\000'; head -c 413 /dev/zero; done >"$folder/song.mp3"
printf '[00:01.20]One\r\n[00:02.80]Two\r\n' >"$work/lyric.lrc"
cp "$folder/song.mp3" "$work/original.mp3"
if ! chattr +i "$folder" 2>/dev/null || touch "$folder/probe" 2>/dev/null; then
    echo "embed_folder_test: cannot make a folder unwritable here; skipped"
    exit 77
fi
set +e
output=$(wine "$exe" embed "$folder/song.mp3" "$work/lyric.lrc" 2>&1)
status=$?
set -e
echo "$output"
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, want 1"; exit 1; }
cmp "$folder/song.mp3" "$work/original.mp3" || { echo "FAIL: the song changed"; exit 1; }
grep -q "cannot make a temporary file" <<<"$output" || { echo "FAIL: message"; exit 1; }
[ "$(ls "$folder")" = "song.mp3" ] || { echo "FAIL: files left behind: $(ls "$folder")"; exit 1; }
echo "embed_folder_test: the song is unchanged and the message names the folder"
