#!/usr/bin/env bash
# Screenshots of the screen view in character cells as users of terminals without pixel
# graphics see it: in a real xterm (which draws no sixels as it starts) and in tmux inside
# an xterm, both under Xvfb at 80 by 25. A saved view with every symbol in sight is loaded
# and choice 1 shown. The PNG files go to the build folder:
#   build/cell-view-xterm.png, build/cell-view-tmux.png
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
program=$PWD/$build/duplora
[ -x "$program" ] || { echo "build $program first"; exit 1; }
work=$(mktemp -d)
# A display of its own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1000x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; tmux -L duplora-shots kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")

# Every symbol twice, beside the sequence, on the backbones and in the grooves.
printf '%s\r\n' \
  '"GAATTCAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGA"' \
  '"Methylation of the EcoRI site GAATTC"' \
  '"    C    c    S    s    t    ^"' \
  '"         C         s         t"' \
  '"  S             c             ^"' \
  '"      t             C"' \
  '"            s    ^    c    S"' \
  '"  c     S     C"' \
  '"   ^         t          s"' \
  '""' > "$work/shots.dpl"

xterm_options=(-geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 12 -bg black -fg white)
shoot() {
  local name=$1 window
  window=$(xdotool search --sync --class xterm | tail -1)
  sleep 1
  # No window manager: the keyboard goes to the xterm once it has the focus.
  xdotool windowfocus --sync "$window"
  xdotool type --delay 50 "2"
  sleep 0.5
  xdotool type --delay 20 "shots.dpl"
  xdotool key Return
  sleep 0.5
  xdotool type "1"
  xdotool key Return
  sleep 1.5
  import -window "$window" "$build/cell-view-$name.png"
  xdotool type "x"
  sleep 0.5
  xdotool type "5"
  xdotool key Return
}

(cd "$work" && exec xterm "${xterm_options[@]}" -e "$program") &
term=$!
shoot xterm
wait $term

# One row more for tmux's status line.
(cd "$work" && exec xterm "${xterm_options[@]}" -geometry 80x26+0+0 -e tmux -L duplora-shots -f /dev/null new-session "$program") &
term=$!
shoot tmux
sleep 1
tmux -L duplora-shots kill-server 2>/dev/null || true
wait $term
ls -l "$build"/cell-view-*.png
