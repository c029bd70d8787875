#!/usr/bin/env bash
# The reading position, which the program holds back while the reader steps,
# on the built program as a real process on a real X server:
# - SIGTERM, and SIGHUP (its terminal closed, the user logged out), right after
#   a step end it with status 0 and the step's position stored;
# - stepping on without a pause stores the position while it goes on, so that
#   SIGKILL loses at most the last moment's position, and never the bookmark
#   or the preferences the user set before.
#
#   held-back-settings.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
under_xvfb "$0" "$@"

scratch_user

# The last passage of the first chapter and the one after it: a step between
# them shows in the window's title, the chapter's.
library=$(dirname "$program")/resources/library.sqlite
query() { sqlite3 "$library" "$1"; }
last=$(query "SELECT p.id FROM passages p JOIN chapters c ON c.id = p.chapter_id
  ORDER BY c.position, p.position LIMIT 1 OFFSET
  (SELECT count(*) - 1 FROM passages WHERE chapter_id = (SELECT id FROM chapters ORDER BY position LIMIT 1))")
next=$(query "SELECT id FROM passages WHERE position > (SELECT position FROM passages WHERE id = $last)
  ORDER BY position LIMIT 1")
title_of() { query "SELECT c.title FROM chapters c JOIN passages p ON p.chapter_id = c.id WHERE p.id = $1"; }
first_title=$(title_of "$last")
next_title=$(title_of "$next")
[ "$first_title" != "$next_title" ] || fail "passages $last and $next are in one chapter"

# setting PATH: the JSON the settings file holds there, e.g. lastPassageID.v.
setting() {
  sqlite3 :memory: "SELECT json_extract(readfile('$settings'), '\$.$1')"
}

# start NAME HOLD-BACK: the program over settings in English, reading passage
# $last, holding a change back HOLD-BACK ms (empty: as the program does).
start() {
  cat >"$settings" <<JSON
{
  "appLanguage": {"t": "text", "v": "en"},
  "appAppearance": {"t": "text", "v": "dark"},
  "savedPassageIDs": {"t": "list", "v": [{"t": "int", "v": 1}]},
  "lastPassageID": {"t": "int", "v": $last},
  "wasReading": {"t": "bool", "v": true}
}
JSON
  TALVERA_SORVIK_SETTINGS_HOLD_BACK_MS=$2 "$program" >"$scratch/$1.log" 2>&1 &
  pid=$!
  titled "$1" "$first_title"
  xdotool windowfocus --sync "$(main_window "$pid")"
}

shows_title() { [ "$(window_title "$pid")" = "$1" ]; }
# A program that ended is told apart from a slow one, with how it ended.
titled() {
  wait_until 30 shows_title "$2" && return
  cat "$scratch/$1.log" >&2
  if has_ended "$pid"; then
    exit_status "$pid" 1
    [ "$status" -gt 128 ] 2>/dev/null && status="$status (signal $((status - 128)))"
    pid=
    fail "$1: the program ended with status $status before its window showed '$2'"
  fi
  fail "$1: the program still runs but its window never showed '$2'"
}

# The Next command, as the reader's arrow keys step.
step() { xdotool key --clearmodifiers ctrl+bracketright; }

# A stop request right after a step: the step's position is written on the way
# out. Held back for an hour, it can reach the file no other way.
for signal in TERM HUP; do
  start "$signal" 3600000
  step
  titled "$signal" "$next_title"
  kill -"$signal" "$pid"
  exit_status "$pid" 20
  [ "$status" = 0 ] || { cat "$scratch/$signal.log" >&2; fail "SIG$signal ended the program with $status, not 0"; }
  pid=
  [ "$(setting lastPassageID.v)" = "$next" ] \
    || fail "SIG$signal lost the step: the stored position is $(setting lastPassageID) rather than $next"
done

# SIGKILL while stepping on.
start kill ""
step
titled kill "$next_title"
xdotool key --clearmodifiers ctrl+d
has_bookmark() { [ "$(setting savedPassageIDs.v)" = "[{\"t\":\"int\",\"v\":1},{\"t\":\"int\",\"v\":$next}]" ]; }
wait_until 20 has_bookmark || fail "the bookmark was not stored: $(setting savedPassageIDs)"
# The bookmark's write took the position along.
[ "$(setting lastPassageID.v)" = "$next" ] || fail "the bookmark did not take the position along: $(setting lastPassageID)"
moved=
for _ in $(seq 1 30); do
  step
  sleep 0.2
  moved=$(setting lastPassageID.v)
  [ "$moved" = "$next" ] || break
done
[ "$moved" != "$next" ] || fail "six seconds of steps without a pause stored no position"
step
kill -KILL "$pid"
exit_status "$pid" 20
pid=
stored=$(setting lastPassageID.v)
[ "$stored" -ge "$moved" ] || fail "SIGKILL lost a stored position: $stored after $moved"
has_bookmark || fail "SIGKILL lost the bookmark: $(setting savedPassageIDs)"
[ "$(setting appLanguage.v)" = en ] && [ "$(setting appAppearance.v)" = dark ] \
  || fail "SIGKILL lost a preference: $(setting appLanguage) $(setting appAppearance)"
echo "SIGTERM and SIGHUP kept a held-back step and ended with 0; steps without a pause stored passage $moved; SIGKILL kept the bookmark and the preferences"
