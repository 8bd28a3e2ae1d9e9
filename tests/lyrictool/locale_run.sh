#!/usr/bin/env bash
# Runs the tests of names and console text under Wine with the system code page of a given
# Unix locale: Wine takes the ANSI code page from LC_ALL, and maps file names to the Unix side in
# that locale's charset, so the locale must exist; a Russian one is compiled into the build tree
# once (localedef, from Debian's locales package) rather than installed for the whole machine.
# The tests themselves check that the code page asked for is the one in effect.
set -euo pipefail
tests=${1:?usage: locale_run.sh lyrictool_tests.exe LOCALE CODEPAGE LOCALE-DIR}
locale=${2:?}
codepage=${3:?}
dir=${4:?}
if [ ! -d "$dir/$locale" ]; then
    mkdir -p "$dir"
    localedef -i "${locale%%.*}" -f UTF-8 "$dir/$locale.tmp" && mv "$dir/$locale.tmp" "$dir/$locale"
fi
LOCPATH="$dir" LC_ALL="$locale" SORIVEL_EXPECT_ACP="$codepage" \
    wine "$tests" --gtest_filter='UnicodeNames.*:ConsoleText.*'
