#!/usr/bin/env bash
# The first run under a real window manager (openbox), which keeps a sheet
# above its window only when it knows whose sheet it is. With a fresh user:
# after a click on the main window the language sheet is still the active and
# topmost window, and stays so when the window manager is asked to activate
# or raise the main window; a language chosen by mouse or by keyboard leads to the home
# screen; Ctrl+Q, File › Quit clicked in the main window's menu bar and the
# main window's close button end the program with status 0, with the sheet up
# and on the home screen, and Ctrl+Q also with the "Library" alert that a
# damaged settings file brings up at the start. The sheet over the
# window is saved as first-run-openbox-<en|ar>-<light|dark>.png.
#
#   first-run-openbox.sh PROGRAM SCREENSHOTS
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
under_xvfb "$0" "$@"
shots=$2

with_openbox

# launch NAME [SETTINGS]: a first run of a new user (no language stored; the
# settings file holds SETTINGS beforehand where given): sets pid, main and
# sheet (the dialog over the main window) once both are mapped.
launch() {
  fresh_user "$scratch/$1"
  settings="$XDG_CONFIG_HOME/Sorvik/Talvera Sorvik.json"
  if [ -n "${2:-}" ]; then
    mkdir -p "$(dirname "$settings")"
    printf '%s' "$2" >"$settings"
  fi
  "$program" >"$scratch/$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  name=$1
  wait_until 30 frame_of_main || { cat "$scratch/$1.log" >&2; fail "$1: no main window mapped"; }
  main=$(main_window "$pid")
  wait_until 30 sheet_shown || fail "$1: no sheet mapped over the main window"
}
frame_of_main() { local window; window=$(main_window "$pid") && frame_of "$window" >/dev/null; }
sheet_shown() { sheet=$(dialog_window "$pid") && frame_of "$sheet" >/dev/null; }

# The sheet is the window in front: active, and stacked above the main window.
sheet_in_front() { [ "$(active_window)" = "$sheet" ] && is_above "$sheet" "$main"; }
expect_sheet_in_front() {
  wait_until 10 sheet_in_front \
    || fail "$name: after $1 the sheet is not in front (active $(active_window), stacking $(root_windows _NET_CLIENT_LIST_STACKING | tr '\n' ' '), sheet $sheet, main $main)"
}

# A click on the main window, below and beside the sheet: the sidebar in
# English, the home screen in Arabic.
click_main() {
  local x y w h
  read -r x y w h < <(frame_of "$main")
  xdotool mousemove $((x + 100)) $((y + h - 100)) click 1
}

# click_in_sheet DX DY: a click that far from the sheet's middle.
click_in_sheet() {
  local x y w h
  read -r x y w h < <(frame_of "$sheet")
  xdotool mousemove $((x + w / 2 + $1)) $((y + h / 2 + $2)) click 1
}

# The close button at the right end of openbox's title bar.
click_close_of_main() {
  local x y w h
  read -r x y w h < <(frame_of "$main")
  xdotool mousemove $((x + w - 12)) $((y + 10)) click 1
}

# File, the first title of the main window's menu bar: at its left end in English.
click_file_of_main() { xdotool mousemove --window "$main" 16 10 click 1; }

# Sets menu to the program's pop-up menu once one is on the screen: a window
# of its own that the window manager does not manage.
menu_shown() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$pid" '' 2>/dev/null); do
    if xprop -id "$window" _NET_WM_PID 2>/dev/null | grep -qx "_NET_WM_PID(CARDINAL) = $pid" \
        && xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
      menu=$window
      return 0
    fi
  done
  return 1
}

menu_gone() { ! menu_shown; }

# A click in the middle of the menu: with the sheet up, File offers Quit alone.
click_in_menu() {
  local info x y w h
  info=$(xwininfo -id "$menu")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

stored_language() {
  sqlite3 :memory: "SELECT json_extract(readfile('$settings'), '\$.appLanguage.v')" 2>/dev/null
}
language_is() { [ "$(stored_language)" = "$1" ]; }

# The home screen: the sheet gone, the main window active and named after it.
home_shown() {
  ! dialog_window "$pid" >/dev/null && [ "$(active_window)" = "$main" ] \
    && [ "$(xdotool getwindowname "$main")" = "$1" ]
}
expect_home() {
  wait_until 10 home_shown "$1" \
    || fail "$name: the home screen did not come (title '$(xdotool getwindowname "$main")', sheet $(dialog_window "$pid" || echo none))"
}

expect_exit() {
  exit_status "$pid" 20
  [ "$status" = 0 ] || { cat "$scratch/$name.log" >&2; fail "$name: $1 ended the program with $status, not 0"; }
}

# Ctrl+Q with the first-run sheet up, after a click on the main window and
# after the window manager was asked to activate the main window.
launch sheet-ctrl-q
click_main
expect_sheet_in_front "a click on the main window"
screenshot "$shots/first-run-openbox-en-light.png"
xdotool windowactivate "$main"
expect_sheet_in_front "activating the main window"
# A raise that activates nothing: only the window manager keeps the sheet above.
xdotool windowraise "$main"
expect_sheet_in_front "raising the main window"
xdotool key --clearmodifiers ctrl+q
expect_exit "Ctrl+Q with the sheet up"

# The main window's close button with the first-run sheet up, in the dark.
launch sheet-close '{"appAppearance": {"t": "text", "v": "dark"}}'
click_main
expect_sheet_in_front "a click on the main window"
screenshot "$shots/first-run-openbox-en-dark.png"
click_close_of_main
expect_exit "the main window's close button with the sheet up"
[ -z "$(stored_language)" ] || fail "$name: a language was stored on the way out"

# File › Quit by mouse in the main window's menu bar with the first-run sheet
# up; File opened once before and put aside with a click on the main window.
launch sheet-file-quit
click_main
expect_sheet_in_front "a click on the main window"
click_file_of_main
wait_until 10 menu_shown || fail "$name: a click on File in the main window's menu bar opened no menu"
expect_sheet_in_front "opening File in the main window"
click_main
wait_until 10 menu_gone || fail "$name: a click beside the menu left it open"
expect_sheet_in_front "a click on the main window beside the open menu"
click_file_of_main
wait_until 10 menu_shown || fail "$name: a click on File opened no menu the second time"
click_in_menu
expect_exit "File › Quit with the sheet up"
[ -z "$(stored_language)" ] || fail "$name: a language was stored on the way out"

# A settings file that cannot be read, at the start: the "Library" alert says
# so over the main window (the system's language stands for the user's, so no
# first-run sheet) and has the keys; Ctrl+Q ends the program with that
# language stored, and the file is kept aside as it was.
damaged='{"appLanguage": {"t": "text", "v": "en"'
launch damaged-settings "$damaged"
library_alert_in_front() {
  local window
  window=$(active_window) && [ "$(xdotool getwindowname "$window")" = Library ] \
    && xprop -id "$window" _NET_WM_PID | grep -qx "_NET_WM_PID(CARDINAL) = $pid"
}
wait_until 10 library_alert_in_front \
  || fail "$name: the Library alert is not in front (active $(active_window), named '$(xdotool getwindowname "$(active_window)")')"
xdotool key --clearmodifiers ctrl+q
expect_exit "Ctrl+Q with the Library alert up"
[ -n "$(stored_language)" ] || fail "$name: no language was stored on the way out"
kept=$(find "$(dirname "$settings")" -name 'Talvera Sorvik.json.unreadable-*')
[ -n "$kept" ] && [ "$(cat "$kept")" = "$damaged" ] || fail "$name: the damaged settings were not kept aside as they were"

# English by mouse, the tour skipped by mouse, then Ctrl+Q on the home screen.
launch english-by-mouse
click_main
click_in_sheet 0 96
wait_until 10 language_is en || fail "$name: a click on English stored '$(stored_language)'"
click_main
expect_sheet_in_front "a click on the main window during the tour"
read -r _ _ sheet_width sheet_height < <(frame_of "$sheet")
click_in_sheet $((-sheet_width / 2 + 40)) $((sheet_height / 2 - 24))
expect_home Search
xdotool key --clearmodifiers ctrl+q
expect_exit "Ctrl+Q on the home screen"

# Arabic by keyboard: the first language button has the focus; the tour is
# put aside with Escape; then the main window's close button on the home screen.
launch arabic-by-keyboard
click_main
xdotool key space
wait_until 10 language_is ar || fail "$name: Space stored '$(stored_language)'"
click_main
expect_sheet_in_front "a click on the main window during the tour"
screenshot "$shots/first-run-openbox-ar-light.png"
xdotool key Escape
expect_home "بحث"
click_close_of_main
expect_exit "the main window's close button on the home screen"
echo "the sheet stayed in front; both languages reached the home screen; Ctrl+Q, File › Quit and the close button ended the program with 0, Ctrl+Q also past the Library alert"
