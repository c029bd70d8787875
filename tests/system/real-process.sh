#!/usr/bin/env bash
# The built program as a real process on a real X server (Xvfb), with a fresh
# user: the main window is mapped with its title; a second launch hands over
# to it and exits 0; SIGTERM ends it with status 0, leaving behind no socket;
# and the settings and the note written before it ran are intact afterwards.
#
#   real-process.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
under_xvfb "$0" "$@"

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fresh_user "$scratch/user"
settings="$XDG_CONFIG_HOME/Sorvik/Talvera Sorvik.json"
notes=$XDG_DATA_HOME/TalveraSorvik/Notes.store
socket=$XDG_RUNTIME_DIR/TalveraSorvik.socket

# The settings a user left: English chosen, passage 1 bookmarked.
mkdir -p "$(dirname "$settings")"
cat >"$settings" <<'JSON'
{
  "appLanguage": {"t": "text", "v": "en"},
  "savedPassageIDs": {"t": "list", "v": [{"t": "int", "v": 1}]}
}
JSON

# start NAME: starts the program in the background, its output in NAME.log.
start() {
  "$program" >"$scratch/$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# The window of PID is mapped with the title of the stack's root, the home
# screen: "Search" (the settings above are in English).
shows_main_window() {
  local title
  title=$(window_title "$1") || return 1
  [ "$title" = "Search" ]
}

expect_main_window() {
  wait_until 30 shows_main_window "$pid" || {
    cat "$scratch/$1.log" >&2
    fail "$1: no main window mapped with its title"
  }
}

stop() {
  kill -TERM "$pid"
  exit_status "$pid" 20
  [ "$status" = 0 ] || { cat "$scratch/$1.log" >&2; fail "$1: ended with $status after SIGTERM, not 0"; }
  [ ! -e "$socket" ] || fail "$1: the single-instance socket was left behind"
}

# First run: it starts, and a second launch hands over to it.
start first
expect_main_window first
first=$pid
[ -S "$socket" ] || fail "first: no single-instance socket at $socket"
"$program" >"$scratch/second.log" 2>&1 &
second=$!
pids+=("$second")
exit_status "$second" 20
[ "$status" = 0 ] || { cat "$scratch/second.log" >&2; fail "a second launch ended with $status, not 0"; }
kill -0 "$first" || fail "the first process ended when the second launch handed over"
shows_main_window "$first" || fail "the first process's window went away when the second launch handed over"
pid=$first
stop first

# A note the user wrote, on the opening words of passage 1, beside the notes
# store the first run made.
[ -s "$notes" ] || fail "the first run made no notes store at $notes"
library=$(dirname "$program")/resources/library.sqlite
now=$(($(date +%s) * 1000))
sqlite3 "$notes" "ATTACH '$library' AS library;
  INSERT INTO annotations (uuid, kind, target_kind, target_id, passage_id, start, length, quote, text, created,
    modified, source_id)
  SELECT '6f1c2a0e-0b7d-4a51-9d7e-3c2f4b5a6d7e', 'note', 'passage', 1, 1, 0, 12, substr(text, 1, 12),
    'Written before the run', $now, $now, 'matn' FROM library.passages WHERE id = 1;"
note_row() {
  sqlite3 "$notes" "SELECT kind, target_kind, passage_id, quote, text FROM annotations
    WHERE uuid = '6f1c2a0e-0b7d-4a51-9d7e-3c2f4b5a6d7e'"
}
before=$(note_row)
[ -n "$before" ] || fail "no note could be written before the second run"

# Second run over those files, ended the same way.
start again
expect_main_window again
stop again

[ "$(note_row)" = "$before" ] || fail "the note changed: '$before' became '$(note_row)'"
[ "$(sqlite3 "$notes" 'PRAGMA integrity_check')" = ok ] || fail "the notes store is damaged"
setting() {
  sqlite3 :memory: "SELECT json_extract(readfile('$settings'), '\$.$1')"
}
[ "$(setting appLanguage)" = '{"t":"text","v":"en"}' ] || fail "the language setting changed: $(setting appLanguage)"
[ "$(setting savedPassageIDs)" = '{"t":"list","v":[{"t":"int","v":1}]}' ] \
  || fail "the bookmarks changed: $(setting savedPassageIDs)"
echo "window mapped, second launch handed over, SIGTERM ended both runs with 0, settings and note intact"
