#!/usr/bin/env bash
# The built program as a real process on a real X server, started over a
# settings file it cannot use: each time it maps its main window on the
# defaults, shows the "Library" alert, ends with 0 on SIGTERM, and leaves
# what stood at the settings path as the rules say: set aside as it was
# where the folder can be written, untouched where it cannot. Run as an
# ordinary user (tests/system/as-user.sh), since root reads and writes
# every file whatever its mode.
#
#   unreadable-settings.sh PROGRAM CASE...
# CASE: empty-read-only, mode-none-read-only, damaged-read-only, full-disk,
# fifo, dev-zero, huge, bad-byte. full-disk needs the small file system that
# as-user.sh mounts ($SORVIK_SMALL_DISK), and is skipped without one.
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
under_xvfb "$0" "$@"
shift

if [ "$(id -u)" = 0 ]; then
  echo "[  SKIPPED ] root reads and writes every file whatever its mode (tests/system/as-user.sh runs this as another user)"
  exit 0
fi

scratch_user
# The read-only folders are made writable again, or they would stay behind.
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true; chmod -R u+rwX "$scratch"; rm -rf "$scratch"' EXIT
base_config=$XDG_CONFIG_HOME

# The settings a user left: English chosen, passage 1 bookmarked.
good='{"appLanguage":{"t":"text","v":"en"},"savedPassageIDs":{"t":"list","v":[{"t":"int","v":1}]}}'

# What stands at the path: its kind, where a link leads, the mode of what is
# no file (a file's may be tightened) and a file's contents. Compared before
# and after a run that must leave it as it is.
describe() {
  if [ -f "$1" ] && [ ! -L "$1" ]; then
    stat -c '%F %s' "$1"
    if [ -r "$1" ]; then sha256sum <"$1"; fi
  else
    stat -c '%F %a %N' "$1"
  fi
}

# make CASE: puts the case's entry at $settings; sets folder_writable.
make() {
  local folder
  folder=$(dirname "$settings")
  folder_writable=1
  case "$1" in
    empty-read-only) : >"$settings" ;;
    mode-none-read-only) printf '%s' "$good" >"$settings"; chmod 000 "$settings" ;;
    damaged-read-only) printf '%s' "${good:0:40}" >"$settings" ;;
    full-disk)
      : >"$settings"
      # Filled to the last block: the rename that sets the file aside still
      # works, the first write cannot.
      dd if=/dev/zero of="$XDG_CONFIG_HOME/filler" bs=4k 2>/dev/null || true
      ;;
    fifo) mkfifo -m 644 "$settings" ;;
    dev-zero) ln -s /dev/zero "$settings" ;;
    huge) truncate -s 50M "$settings" ;;
    bad-byte)
      printf '{"appAppearance":{"t":"text","v":"da\xffrk"},"appLanguage":{"t":"text","v":"en"},"savedPassageIDs":{"t":"list","v":[{"t":"int","v":1}]}}' >"$settings"
      ;;
    *) fail "no case $1" ;;
  esac
  case "$1" in
    *-read-only) chmod 500 "$folder"; folder_writable= ;;
  esac
}

shows_window() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$1" '' 2>/dev/null); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$2" ] && return 0
  done
  return 1
}
shows_main_window() { window_title "$1" >/dev/null; }

cases=("$@")
ran=0
for name in "${cases[@]}"; do
  if [ "$name" = full-disk ]; then
    if [ -z "${SORVIK_SMALL_DISK:-}" ]; then
      echo "[  SKIPPED ] no small file system to fill (tests/system/as-user.sh mounts one where the machine allows it)"
      continue
    fi
    export XDG_CONFIG_HOME=$SORVIK_SMALL_DISK/config
  else
    export XDG_CONFIG_HOME=$base_config/$name
  fi
  settings="$XDG_CONFIG_HOME/Sorvik/Talvera Sorvik.json"
  mkdir -p "$(dirname "$settings")"
  make "$name"
  before=$(describe "$settings")
  log=$scratch/$name.log

  "$program" >"$log" 2>&1 &
  pid=$!
  wait_until 60 shows_main_window "$pid" || { cat "$log" >&2; fail "$name: no main window"; }
  # The alert's title in English, or in Arabic where the system's language is.
  wait_until 30 shows_window "$pid" Library || wait_until 1 shows_window "$pid" "المكتبة" \
    || { cat "$log" >&2; fail "$name: the window is up but no \"Library\" alert tells what happened"; }
  grep -qF "$settings" "$log" || { cat "$log" >&2; fail "$name: the log does not name the settings file"; }
  kill -TERM "$pid"
  exit_status "$pid" 20
  [ "$status" = 0 ] || { cat "$log" >&2; fail "$name: ended with $status after SIGTERM, not 0"; }
  pid=

  kept=("$settings".unreadable-*)
  if [ -n "$folder_writable" ]; then
    [ -e "${kept[0]}" ] || [ -L "${kept[0]}" ] || fail "$name: nothing was set aside"
    [ "${#kept[@]}" = 1 ] || fail "$name: set aside ${#kept[@]} times"
    # The entry itself was renamed, as it was: a link still leads where it
    # led, a pipe keeps its mode, a file its bytes.
    after=$(describe "${kept[0]}")
    [ "${after//"${kept[0]}"/X}" = "${before//"$settings"/X}" ] \
      || fail "$name: what was set aside changed: $before became $after"
  else
    [ ! -e "${kept[0]}" ] || fail "$name: set aside in a folder that cannot be written"
    chmod 700 "$(dirname "$settings")"
    [ "$(describe "$settings")" = "$before" ] || fail "$name: the file changed: $before became $(describe "$settings")"
  fi
  if [ "$name" = bad-byte ]; then
    # Every other value was read, and the first write kept it.
    [ -f "$settings" ] || { cat "$log" >&2; ls -la "$(dirname "$settings")" >&2; fail "$name: the values that were read were not written anew"; }
    grep -q '"en"' "$settings" && grep -q '"v": 1' "$settings" \
      || fail "$name: a value that could be read was lost: $(cat "$settings")"
  fi
  if [ "$name" = full-disk ]; then rm -f "$XDG_CONFIG_HOME/filler"; fi
  ran=$((ran + 1))
done
echo "$ran cases reached the main window and the alert, ended with 0 and left the file as the rules say"
