#!/usr/bin/env bash
# Where the windows really open under a real window manager (openbox), read
# from the X server: over ten launches, first runs and later ones, the main
# window's whole frame, title bar included, lies inside the desktop's work
# area, as do the first-run sheet's and the settings window's, which opens
# centred over the main window. Each later run in either language saves the
# two windows as settings-window-<WIDTHxHEIGHT>-<en|ar>-light.png.
#
#   placement-openbox.sh PROGRAM SCREENSHOTS   (the screen from SORVIK_XVFB_SCREEN)
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
under_xvfb "$0" "$@"
shots=$2
size=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')

with_openbox
area=$(work_area)

framed_main() { main=$(main_window "$pid") && frame_of "$main" >/dev/null; }
main_active() { [ "$(active_window)" = "$main" ]; }
framed_sheet() { sheet=$(dialog_window "$pid") && frame_of "$sheet" >/dev/null; }
# The other window of the process, beside the main one.
framed_settings() {
  local window
  for window in $(root_windows _NET_CLIENT_LIST); do
    if [ "$window" != "$main" ] && xprop -id "$window" _NET_WM_PID | grep -qx "_NET_WM_PID(CARDINAL) = $pid" \
        && frame_of "$window" >/dev/null; then
      settings=$window
      return 0
    fi
  done
  return 1
}

# expect_inside WHAT WINDOW: the window's frame lies in the work area.
expect_inside() {
  local frame
  frame=$(frame_of "$2") || fail "$run: the $1 is no longer mapped"
  inside "$frame" "$area" || fail "$run: the $1's frame ($frame) is not inside the work area ($area)"
}

# centred_over INNER OUTER: the middles of the two frames are at most 2 pixels apart.
centred_over() {
  local x y w h ox oy ow oh
  read -r x y w h <<<"$(frame_of "$1")"
  read -r ox oy ow oh <<<"$(frame_of "$2")"
  local dx=$((2 * x + w - 2 * ox - ow)) dy=$((2 * y + h - 2 * oy - oh))
  ((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4))
}

# launch RUN [LANGUAGE]: a run of a new user, with that language stored
# beforehand (a later run) or none (a first run).
launch() {
  run=$1
  fresh_user "$scratch/$run"
  if [ -n "${2:-}" ]; then
    mkdir -p "$XDG_CONFIG_HOME/Sorvik"
    printf '{"appLanguage": {"t": "text", "v": "%s"}}\n' "$2" >"$XDG_CONFIG_HOME/Sorvik/Talvera Sorvik.json"
  fi
  "$program" >"$scratch/$run.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_until 30 framed_main || { cat "$scratch/$run.log" >&2; fail "$run: no main window mapped"; }
  expect_inside "main window" "$main"
}

quit() {
  xdotool key --clearmodifiers ctrl+q
  exit_status "$pid" 20
  [ "$status" = 0 ] || { cat "$scratch/$run.log" >&2; fail "$run: Ctrl+Q ended the program with $status, not 0"; }
}

for n in 1 2 3 4 5; do
  launch "first-$n"
  wait_until 30 framed_sheet || fail "$run: no sheet mapped"
  expect_inside "first-run sheet" "$sheet"
  # Where a late move of the window manager's would have taken it by now.
  expect_inside "main window" "$main"
  quit
done

for n in 1 2 3 4 5; do
  language=$( ((n % 2)) && echo en || echo ar)
  launch "later-$n" "$language"
  if ((n > 3)); then
    xdotool key --clearmodifiers ctrl+comma
    wait_until 30 framed_settings || fail "$run: no settings window mapped"
    expect_inside "settings window" "$settings"
    centred_over "$settings" "$main" \
      || fail "$run: the settings window ($(frame_of "$settings")) is not centred over the main window ($(frame_of "$main"))"
    screenshot "$shots/settings-window-$size-$language-light.png"
    # Not --sync: it waits without end for a window manager that is slow to answer.
    xdotool windowactivate "$main"
    wait_until 30 main_active || fail "$run: the main window did not become active again"
  fi
  expect_inside "main window" "$main"
  quit
done
echo "on $size the frames of ten launches' windows lay inside the work area ($area)"
