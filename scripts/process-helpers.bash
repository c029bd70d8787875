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

# scratch_user: a throw-away folder ($scratch) with a new user in it, and where
# that user's settings file goes ($settings, its folder made). At exit the
# program whose pid the script keeps in $pid is killed and the folder removed.
scratch_user() {
  scratch=$(mktemp -d)
  pid=
  trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
  fresh_user "$scratch/user"
  settings="$XDG_CONFIG_HOME/Sorvik/Talvera Sorvik.json"
  mkdir -p "$(dirname "$settings")"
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

# candidate_windows PID: the top-level windows PID may have: the window
# manager's clients where one runs (a short list), else every visible window.
# xdotool's own --pid also lists windows without a process id, the root and
# the window manager's frames among them, so callers check each.
candidate_windows() {
  if window_manager_runs; then
    root_windows _NET_CLIENT_LIST
  else
    xdotool search --onlyvisible --pid "$1" '' 2>/dev/null
  fi
}

# main_window PID: the visible top-level window of PID that is no dialog's.
main_window() { window_of "$1" 'not found'; }

# window_of PID TRANSIENT: the visible top-level window of PID whose
# WM_TRANSIENT_FOR reads so ('not found' for a main window).
window_of() {
  local window properties
  for window in $(candidate_windows "$1"); do
    properties=$(xprop -id "$window" _NET_WM_PID WM_TRANSIENT_FOR 2>/dev/null) || continue
    if grep -qx "_NET_WM_PID(CARDINAL) = $1" <<<"$properties" \
        && grep -q "^WM_TRANSIENT_FOR.*$2" <<<"$properties"; then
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

# with_openbox: sets up a script's run under openbox: a scratch folder and a
# list of process ids (scratch, pids), both cleaned up when the script exits,
# and openbox started on DISPLAY as the window manager, managing once this returns.
with_openbox() {
  scratch=$(mktemp -d)
  pids=()
  trap 'for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$scratch"' EXIT
  openbox --sm-disable >"${SORVIK_OPENBOX_LOG:-/dev/null}" 2>&1 &
  pids+=("$!")
  wait_until 20 window_manager_runs || fail "openbox did not start"
}

# Running, and its work area published: openbox names itself before it
# publishes the area, and a program started in between sees the whole screen
# as its area. The root's properties outlive a window manager that exited;
# its check window, which names itself, does not.
window_manager_runs() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$check" ] \
    && [ "$(xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')" = "$check" ] \
    && [ -n "$(work_area 2>/dev/null)" ]
}

# root_windows PROPERTY: the windows a window list of the root window holds,
# one a line in decimal, in the property's order (bottom to top for the stacking order).
root_windows() {
  local id
  for id in $(xprop -root "$1" 2>/dev/null | sed -n 's/.*window id # //p' | tr ',' ' '); do
    printf '%d\n' "$id"
  done
}

active_window() { root_windows _NET_ACTIVE_WINDOW; }

# is_above UPPER LOWER: true when the window manager stacks UPPER above LOWER.
is_above() {
  local order
  order=$(root_windows _NET_CLIENT_LIST_STACKING)
  grep -qx "$2" <<<"$order" && sed -n "/^$2\$/,\$p" <<<"$order" | grep -qx "$1"
}

# dialog_window PID: the visible window of PID that is transient for another
# (a sheet or an alert).
dialog_window() { window_of "$1" 'window id'; }

# frame_of WINDOW: "x y width height" of the window with the window manager's
# frame, title bar included, as the X server has them; fails until the window
# is mapped and framed.
frame_of() {
  local extents left right top bottom info x y width height
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] || return 1
  IFS=, read -r left right top bottom <<<"$extents"
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  grep -q 'Map State: IsViewable' <<<"$info" || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  width=$(sed -n 's/^ *Width: *//p' <<<"$info")
  height=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# work_area: "x y width height" of the desktop's area for windows (_NET_WORKAREA).
work_area() { xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | cut -d, -f1-4 | tr -d ','; }

# inside "X Y W H" "X Y W H": true when the first rectangle lies inside the second.
inside() {
  local x y w h ax ay aw ah
  read -r x y w h <<<"$1"
  read -r ax ay aw ah <<<"$2"
  ((x >= ax && y >= ay && x + w <= ax + aw && y + h <= ay + ah))
}

# screenshot FILE: the whole X screen as PNG, as the X server shows it.
screenshot() {
  mkdir -p "$(dirname "$1")"
  import -window root "$1"
}
