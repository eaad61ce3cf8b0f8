#!/usr/bin/env bash
# Screenshots of the full view in character cells, one per family of line symbols chafa
# offers (quadrants, sextants, braille, diagonal and border symbols, half blocks, strokes of
# ASCII), each in a real xterm under Xvfb, with and without the symbols, to choose the family
# the helix is drawn with. The PNG files go to build/cell-symbols-FAMILY.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j8 --target CellSheet >/dev/null
display=:${DISPLAY_NUMBER:-71}
Xvfb "$display" -screen 0 900x860x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
sleep 1
for family in quadrants sextants braille diagonals halves ascii; do
  for what in full bare; do
    DISPLAY=$display xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 11 -bg black -fg white \
      -e sh -c "./build/bench/CellSheet $family $what; sleep 3" &
    term=$!
    sleep 2
    DISPLAY=$display import -window root -crop 760x440+0+0 "build/cell-symbols-$family-$what.png"
    wait $term
  done
done
ls build/cell-symbols-*.png
