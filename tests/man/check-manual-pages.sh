#!/usr/bin/env bash
# Every manual page source has its page, and each page renders with man and passes mandoc's
# lint without a word of complaint.
#   check-manual-pages.sh SOURCE_FOLDER PAGE_FOLDER
set -uo pipefail
sources=$1 pages=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for source in "$sources"/*.scd; do
  name=$(basename "$source" .scd)
  page=$pages/$name
  [ -f "$page" ] || { fail "$name: no page made from $source"; continue; }

  # man-db through groff, with groff's warnings on, as a reader's terminal would show it.
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$name: man -l warns: $warnings"
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" 2>/dev/null)
  for heading in NAME SYNOPSIS DESCRIPTION; do
    grep -q "^$heading" <<<"$text" || fail "$name: no $heading section"
  done

  lint=$(mandoc -T lint -W warning "$page" 2>&1)
  [ -z "$lint" ] || fail "$name: mandoc -T lint: $lint"

  # The NAME line that apropos and whatis read.
  whatis=$(lexgrog "$page" 2>&1) || fail "$name: lexgrog finds no NAME line: $whatis"
  program=${name%.*}
  grep -q "\"$program - " <<<"$whatis" || fail "$name: NAME line does not name $program: $whatis"
done
exit $failed
