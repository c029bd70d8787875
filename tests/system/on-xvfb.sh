#!/usr/bin/env bash
# Runs a command on an X server of its own: on-xvfb.sh COMMAND...
# (SORVIK_XVFB_SCREEN sets the screen, as WIDTHxHEIGHTxDEPTH.)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/process-helpers.bash"
on_xvfb "$@"
