#!/usr/bin/env bash
# The built program asks the window manager for its windows' frames before
# mapping them only while one runs. On a real X server, watching what is sent
# to the root window:
# - with openbox running, the main window's frame is asked for;
# - after openbox was killed, its properties left on the root window (the
#   request among the supported ones, a check window that is gone), nothing is
#   asked before the main window is mapped;
# - with the root naming a live window as the check window, the request is
#   asked only once that window names itself too.
#
#   stale-window-manager.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
under_xvfb "$0" "$@"

with_openbox
openbox_pid=${pids[0]}
fresh_user "$scratch/user"
settings="$XDG_CONFIG_HOME/Sorvik/Talvera Sorvik.json"
mkdir -p "$(dirname "$settings")"
printf '{"appLanguage": {"t": "text", "v": "en"}}\n' >"$settings"

# Everything sent to or happening among the root window's children, as it happens.
events=$scratch/root-events.log
xev -root -event substructure -event property >"$events" 2>&1 &
pids+=("$!")
# Seen once xev listens: a property of our own, set on the root window until
# xev reports it.
xev_ready() {
  xprop -root -f _SORVIK_WATCHING 8s -set _SORVIK_WATCHING yes
  grep -q '_SORVIK_WATCHING' "$events"
}
wait_until 20 xev_ready || fail "xev did not start watching the root window"

asked() { tail -n +"$from" "$events" | grep -q '(_NET_REQUEST_FRAME_EXTENTS)'; }

# run NAME: starts the program, waits for its main window to be mapped with
# its title, and sets from to the first line of the events that followed.
run() {
  name=$1
  from=$(($(wc -l <"$events") + 1))
  "$program" >"$scratch/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_until 60 shows_main_window || { cat "$scratch/$name.log" >&2; fail "$name: no main window mapped with its title"; }
}
shows_main_window() { [ "$(window_title "$pid")" = "Search" ]; }

stop() {
  kill -TERM "$pid"
  exit_status "$pid" 20
  [ "$status" = 0 ] || { cat "$scratch/$name.log" >&2; fail "$name: SIGTERM ended the program with $status, not 0"; }
}

# Its window's own map on the root window: what the program sent before
# mapping it has reached the X server, and xev, before this.
mapped_on_root() {
  local window
  window=$(printf '0x%x' "$(main_window "$pid")")
  tail -n +"$from" "$events" | grep -A1 '^MapNotify' | grep -q "window $window,"
}
expect_not_asked() {
  wait_until 20 mapped_on_root || fail "$name: the main window's map was not seen on the root window"
  ! asked || fail "$name: the frame was asked for with $1"
}

run live-openbox
wait_until 20 asked || fail "live-openbox: the frame was not asked for with openbox running"
stop

kill -KILL "$openbox_pid"
exit_status "$openbox_pid" 20
xprop -root _NET_SUPPORTED | grep -q '_NET_REQUEST_FRAME_EXTENTS' \
  || fail "openbox left no frame request among the supported properties"
check=$(xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*window id # //p')
[ -n "$check" ] || fail "openbox left no check window named on the root window"
! xprop -id "$check" >/dev/null 2>&1 || fail "openbox's check window $check outlived it"

run openbox-gone
expect_not_asked "openbox gone"
stop

# A live window that does not name itself, then does. The work area openbox
# left goes first: our own helpers take a work area for a window manager too.
xprop -root -remove _NET_WORKAREA
xmessage -geometry +0+0 check >/dev/null 2>&1 &
pids+=("$!")
xmessage_window() { other=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -n 1) && [ -n "$other" ]; }
wait_until 20 xmessage_window || fail "xmessage showed no window"
xprop -root -f _NET_SUPPORTING_WM_CHECK 32x -set _NET_SUPPORTING_WM_CHECK "$other"
run check-names-another
expect_not_asked "the check window not naming itself"
stop

xprop -id "$other" -f _NET_SUPPORTING_WM_CHECK 32x -set _NET_SUPPORTING_WM_CHECK "$other"
run check-names-itself
wait_until 20 asked || fail "check-names-itself: the frame was not asked for with a check window naming itself"
stop
echo "the frame was asked for only while a window manager's check window named itself"
