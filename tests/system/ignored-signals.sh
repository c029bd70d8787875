#!/usr/bin/env bash
# The built program started as `nohup talvera-sorvik &` starts it (SIGHUP
# ignored) and as a non-interactive shell starts a background job (SIGINT
# ignored), on a real X server: both stay ignored while it runs, so it
# outlives a SIGHUP and a SIGINT, answers a second launch after them, and
# SIGTERM still ends it with status 0, leaving no socket behind.
#
#   ignored-signals.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
under_xvfb "$0" "$@"

scratch_user
socket=$XDG_RUNTIME_DIR/TalveraSorvik.socket
printf '{"appLanguage": {"t": "text", "v": "en"}}\n' >"$settings"

# The ignore is inherited through exec, as nohup hands it on.
(trap '' HUP INT; exec "$program") >"$scratch/run.log" 2>&1 &
pid=$!

shows_main_window() { [ "$(window_title "$pid")" = "Search" ]; }
wait_until 60 shows_main_window || { cat "$scratch/run.log" >&2; fail "no main window mapped with its title"; }

# signal_mask FIELD: the process's mask of that kind (SigIgn, SigCgt) from the kernel.
signal_mask() { sed -n "s/^$1:[[:space:]]*//p" "/proc/$pid/status"; }
has_signal() { (((0x$(signal_mask "$1") >> ($2 - 1)) & 1)); }
for signal in HUP INT; do
  number=$(kill -l "$signal")
  has_signal SigIgn "$number" || fail "SIG$signal is no longer ignored once the program runs (ignored: $(signal_mask SigIgn))"
  ! has_signal SigCgt "$number" || fail "the program took SIG$signal, which it was started ignoring"
done
has_signal SigCgt "$(kill -l TERM)" || fail "the program does not take SIGTERM (caught: $(signal_mask SigCgt))"

kill -HUP "$pid"
kill -INT "$pid"
# A second launch is answered only by a program whose event loop still runs.
"$program" >"$scratch/second.log" 2>&1 &
second=$!
exit_status "$second" 20
[ "$status" = 0 ] || { cat "$scratch/second.log" >&2; fail "a second launch after SIGHUP and SIGINT ended with $status, not 0"; }
kill -0 "$pid" 2>/dev/null && ! has_ended "$pid" || fail "SIGHUP or SIGINT ended the program"
shows_main_window || fail "the main window went away after SIGHUP and SIGINT"

kill -TERM "$pid"
exit_status "$pid" 20
[ "$status" = 0 ] || { cat "$scratch/run.log" >&2; fail "SIGTERM ended the program with $status, not 0"; }
pid=
[ ! -e "$socket" ] || fail "the single-instance socket was left behind"
echo "SIGHUP and SIGINT stayed ignored and the program outlived them; SIGTERM ended it with 0"
