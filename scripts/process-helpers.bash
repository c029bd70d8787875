# Shell helpers for the scripts that run the program as a real process: the
# whole-program tests under tests/system and the idle-memory benchmark.
# Sourced, not run.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A user of our own under the folder $1: home, settings, data, cache and the
# runtime folder that holds the single-instance socket. Nothing from the
# caller's environment points the program at other resources.
fresh_user() {
  local root=$1
  export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
  export XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset TALVERA_SORVIK_RESOURCES
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds, false when time runs out.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if ((SECONDS >= deadline)); then
      return 1
    fi
    sleep 0.1
  done
}

# True once the child PID has ended (gone, or a zombie waiting to be reaped).
has_ended() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  [ "$(echo "${stat##*) }" | cut -d' ' -f1)" = Z ]
}

# exit_status PID SECONDS: sets status to the child's exit status; a child
# still running after SECONDS is killed and its status is "timeout". (Not a
# command substitution: only this shell can reap its child.)
exit_status() {
  local pid=$1
  status=0
  if ! wait_until "$2" has_ended "$pid"; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    status=timeout
    return 0
  fi
  wait "$pid" || status=$?
}

# on_xvfb COMMAND...: runs COMMAND on an X server of its own and returns its
# status. The server picks a free display number itself (-displayfd), which
# two servers starting at once cannot both take; xvfb-run -a picks one before
# starting the server, so a script could end up on another test's server and
# lose its display when that test ended.
on_xvfb() {
  local number status=0 server
  number=$(mktemp)
  # -noreset: by default the server resets when its last client leaves, and a
  # program started during that reset cannot connect.
  Xvfb -displayfd 3 -screen 0 "${SORVIK_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
    3>"$number" 2>"${SORVIK_XVFB_LOG:-/dev/null}" &
  server=$!
  if ! wait_until 20 test -s "$number"; then
    kill "$server" 2>/dev/null || true
    rm -f "$number"
    echo "Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=:$(head -n 1 "$number") "$@" || status=$?
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$number"
  return "$status"
}

# under_xvfb SCRIPT ARGS...: re-runs the calling script on an X server of its
# own (the test runner has none) and exits with its status; returns at once
# when already there.
under_xvfb() {
  if [ -n "${SORVIK_UNDER_XVFB:-}" ]; then
    export QT_QPA_PLATFORM=xcb
    return 0
  fi
  local status=0
  SORVIK_UNDER_XVFB=1 on_xvfb "$@" || status=$?
  exit "$status"
}

# main_window PID: the visible top-level window of PID that is no dialog's.
# xdotool's own --pid also lists windows without a process id, the root among
# them, so each is checked here.
main_window() {
  local window properties
  for window in $(xdotool search --onlyvisible --pid "$1" '' 2>/dev/null); do
    properties=$(xprop -id "$window" _NET_WM_PID WM_TRANSIENT_FOR 2>/dev/null) || continue
    if grep -qx "_NET_WM_PID(CARDINAL) = $1" <<<"$properties" \
        && grep -q '^WM_TRANSIENT_FOR:.*not found' <<<"$properties"; then
      echo "$window"
      return 0
    fi
  done
  return 1
}

# window_title PID: the title of PID's main window once it is mapped.
window_title() {
  local window
  window=$(main_window "$1") || return 1
  xwininfo -id "$window" | grep -q 'Map State: IsViewable' || return 1
  xdotool getwindowname "$window"
}
