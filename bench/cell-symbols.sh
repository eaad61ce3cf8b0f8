#!/usr/bin/env bash
# Screenshots of the full view in character cells, one per family of line symbols chafa
# offers (quadrants, sextants, braille, diagonal and border symbols, half blocks, strokes of
# ASCII), each in a real xterm under Xvfb, with and without the symbols, to choose the family
# the helix is drawn with. The PNG files go to build/cell-symbols-FAMILY-full.png and
# -bare.png, and the bare ones side by side to build/cell-symbols-compare.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j8 --target CellSheet >/dev/null
scratch=$(mktemp -d)
# A display of its own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 900x860x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=:$(head -1 "$scratch/display")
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
# The helix rows of the bare sheets one above the other: quadrants, braille, diagonal and
# border symbols, half blocks (sextants show nothing in DejaVu Sans Mono).
convert build/cell-symbols-{quadrants,braille,diagonals,halves}-bare.png -crop 760x200+0+110 \
  +repage -append build/cell-symbols-compare.png
ls build/cell-symbols-*.png
