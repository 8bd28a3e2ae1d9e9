#!/usr/bin/env bash
# The program writing to a real console: run under a pseudo terminal (script), Wine gives it a
# console whose text reaches the terminal in the Unix locale's UTF-8. Text written with the
# console's wide call arrives whole; bytes written as they stand would be read in the console's
# code page and come out as other letters. Run on a Western and a Russian system (the Russian
# locale compiled into the build tree as for locale_run.sh).
set -euo pipefail
exe=${1:?usage: console_test.sh sorivel-lyrics.exe LOCALE-DIR}
dir=${2:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ! -d "$dir/ru_RU.UTF-8" ]; then
    mkdir -p "$dir"
    localedef -i ru_RU -f UTF-8 "$dir/ru_RU.UTF-8.tmp" && mv "$dir/ru_RU.UTF-8.tmp" "$dir/ru_RU.UTF-8"
fi
# Canción (its lyric in code page 1252) and Пісня (its lyric in code page 1251).
printf '[00:01]Canci\xf3n\r\n[00:03]Two\r\n' >"$work/Canción.txt"
printf '[00:01]\xcf\xb3\xf1\xed\xff\r\n[00:03]Two\r\n' >"$work/Пісня.txt"
winpath() { echo "Z:${1//\//\\}"; }
fail=0
for locale in C.UTF-8 ru_RU.UTF-8; do
    for run in "Canción.txt Western Canción" "Пісня.txt Russian Пісня"; do
        read -r name charset text <<<"$run"
        command="wine '$exe' check '$(winpath "$work/$name")' --charset $charset; wine '$exe' check --bogus"
        output=$(LOCPATH="$dir" LC_ALL="$locale" timeout 60 script -qc "$command" /dev/null | tr -d '\r' || true)
        for want in "$name:" "1. 00:01  $text" "unknown option --bogus"; do
            if ! grep -qF -- "$want" <<<"$output"; then
                echo "FAIL ($locale, $name): the console does not show: $want"
                echo "$output"
                fail=1
            fi
        done
    done
done
[ "$fail" -eq 0 ] && echo "console_test: names, lyric text and errors read whole on the console"
exit "$fail"
