#!/usr/bin/env bash
# Runs a test program as an ordinary user, for the tests of what file modes
# forbid (root reads and writes every file whatever its mode), with a small
# file system of its own that the tests may fill, named by SORVIK_SMALL_DISK.
# As root: a 256 KB tmpfs in a mount namespace of its own (where the machine
# allows one), and the program run as "nobody" with a home of its own. As any
# other user: the program as it is, with no small file system.
#
#   as-user.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
  exec "$@"
fi
if [ -z "${SORVIK_AS_USER_NAMESPACE:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  SORVIK_AS_USER_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

user=nobody
scratch=$(mktemp -d)
trap 'umount "$scratch/disk" 2>/dev/null || true; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir -p "$scratch/disk" "$scratch/user"
if [ -n "${SORVIK_AS_USER_NAMESPACE:-}" ] && mount -t tmpfs -o size=256k,mode=0700 tmpfs "$scratch/disk"; then
  chown "$user" "$scratch/disk"
  export SORVIK_SMALL_DISK=$scratch/disk
fi
# Without one the full-disk case skips itself, and says so (CTest reports it as skipped).
export HOME=$scratch/user/home XDG_CONFIG_HOME=$scratch/user/config XDG_DATA_HOME=$scratch/user/data
export XDG_CACHE_HOME=$scratch/user/cache XDG_RUNTIME_DIR=$scratch/user/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
chown -R "$user" "$scratch/user"
setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups "$@"
