#!/usr/bin/env bash
# SIGTERM (a logout, a shutdown, kill) while the settings window has a pop-up
# of its own open: the font alert, the language list, the font sheet. Each is
# run RUNS times (default 20) on a real X server: every run must end with
# status 0 and leave the settings file as it was, since the user changed nothing.
#
#   termination-pop-ups.sh PROGRAM [RUNS]
set -euo pipefail
program=$(realpath "$1")
runs=${2:-20}
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
under_xvfb "$0" "$@"

scratch_user
cat >"$scratch/settings.json" <<'JSON'
{
  "appLanguage": {"t": "text", "v": "en"},
  "savedPassageIDs": {"t": "list", "v": [{"t": "int", "v": 1}]}
}
JSON

# The shipped resources with a reading font that cannot be loaded: the
# settings window opens with the font alert up.
resources=$(dirname "$program")/resources
broken=$scratch/broken-resources
mkdir -p "$broken"
for file in "$resources"/*; do ln -s "$file" "$broken/$(basename "$file")"; done
rm "$broken/Amiri-Regular.ttf"
echo "not a font" >"$broken/Amiri-Regular.ttf"

# visible_window PID TITLE: the id of PID's visible window with that title.
visible_window() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$1" '' 2>/dev/null); do
    if [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$2" ]; then
      echo "$window"
      return 0
    fi
  done
}
shows() { [ -n "$(visible_window "$1" "$2")" ]; }
# The number of PID's visible windows, pop-ups included.
window_count() { xdotool search --onlyvisible --pid "$1" '' 2>/dev/null | wc -l; }
more_windows_than() { [ "$(window_count "$1")" -gt "$2" ]; }

# click WINDOW X Y: a click at the point of the window.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

open_settings() {
  local main
  main=$(main_window "$pid")
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers ctrl+comma
  wait_until 20 shows "$pid" Settings || fail "$1 run $2: the settings window did not open"
  settings_window=$(visible_window "$pid" Settings)
}

open_font_alert() {
  wait_until 20 shows "$pid" Font || fail "font alert run $1: no font alert"
}

# Where the program put a control of the settings window (named in
# TALVERA_SORVIK_PRINT_PLACES below): the last place it printed.
place_of() {
  grep "^place $1 " "$scratch/run.log" | tail -n 1 | cut -d' ' -f3-
}
click_control() {
  local place
  place=$(place_of "$1")
  [ -n "$place" ] || fail "$2 run $3: the program printed no place for $1"
  xdotool windowfocus --sync "$settings_window"
  # shellcheck disable=SC2086 # the place is "X Y"
  click "$settings_window" $place
}

open_language_list() {
  local before
  before=$(window_count "$pid")
  click_control interfaceLanguage "language list" "$1"
  wait_until 10 more_windows_than "$pid" "$before" || fail "language list run $1: the list did not open"
}

open_font_sheet() {
  click_control fontButton "font sheet" "$1"
  wait_until 10 shows "$pid" Font || fail "font sheet run $1: the sheet did not open"
}

export TALVERA_SORVIK_PRINT_PLACES=interfaceLanguage,fontButton
crashes=0
total=0
for popup in font_alert language_list font_sheet; do
  for run in $(seq 1 "$runs"); do
    cp "$scratch/settings.json" "$settings"
    if [ "$popup" = font_alert ]; then
      TALVERA_SORVIK_RESOURCES=$broken "$program" >"$scratch/run.log" 2>&1 &
    else
      "$program" >"$scratch/run.log" 2>&1 &
    fi
    pid=$!
    wait_until 30 window_title "$pid" >/dev/null || { cat "$scratch/run.log" >&2; fail "$popup run $run: no main window"; }
    open_settings "$popup" "$run"
    "open_$popup" "$run"
    kill -TERM "$pid"
    exit_status "$pid" 20
    pid=
    total=$((total + 1))
    if [ "$status" != 0 ]; then
      crashes=$((crashes + 1))
      cat "$scratch/run.log" >&2
      echo "$popup run $run: ended with $status after SIGTERM, not 0" >&2
    fi
    cmp -s "$settings" "$scratch/settings.json" || fail "$popup run $run: the settings file changed: $(cat "$settings")"
  done
done
echo "SIGTERM with a pop-up of the settings window open: $total runs, $crashes not ending with 0"
[ "$crashes" = 0 ]
