#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a user or a package would, and
# checks what a desktop expects there: the program, its resources, a valid
# desktop entry and AppStream metadata, and the icon. Then starts the installed
# program from an unrelated folder, with a fresh user, and checks that it opens
# the installed library and ends cleanly when asked.
#
#   installed-program.sh BUILD_DIR [CMAKE]
set -euo pipefail
build=$1
cmake=${2:-cmake}
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/process-helpers.bash"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
id=org.talverasorvik.TalveraSorvik

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
}

[ -x "$prefix/bin/talvera-sorvik" ] || fail "bin/talvera-sorvik is missing or not executable"
for file in library.sqlite word-roots.sqlite Amiri-Regular.ttf Amiri-Bold.ttf "$id.svg" \
            icons/xmark.svg; do
  [ -s "$prefix/share/talvera-sorvik/$file" ] || fail "share/talvera-sorvik/$file is missing"
done
# Nothing of the build tree goes along: the program must not find its
# resources beside itself.
[ ! -e "$prefix/bin/resources" ] || fail "bin/resources was installed"

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
icon=$prefix/share/icons/hicolor/scalable/apps/$id.svg
for file in "$desktop" "$metainfo" "$icon"; do
  [ -s "$file" ] || fail "${file#"$prefix"/} is missing"
done
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metadata is not valid"
# The entry starts the installed program by name and shows the installed icon;
# the metadata names the entry.
grep -qx 'Exec=talvera-sorvik' "$desktop" || fail "the desktop entry does not run talvera-sorvik"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
  || fail "the AppStream metadata does not launch $id.desktop"
grep -q '<svg' "$icon" || fail "the icon is not an SVG image"

# Started from elsewhere, with the build's lookup out of reach: the library it
# holds open must be the installed one.
fresh_user "$scratch/user"
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
QT_QPA_PLATFORM=offscreen "$prefix/bin/talvera-sorvik" >"$scratch/program.log" 2>&1 &
pid=$!
library=$(realpath "$prefix/share/talvera-sorvik/library.sqlite")
holds_library() {
  local descriptor
  for descriptor in "/proc/$pid/fd/"*; do
    [ "$(readlink "$descriptor" 2>/dev/null)" = "$library" ] && return 0
  done
  return 1
}
if ! wait_until 30 holds_library; then
  kill -KILL "$pid" 2>/dev/null || true
  cat "$scratch/program.log" >&2
  fail "the installed program did not open $library"
fi
kill -TERM "$pid"
exit_status "$pid" 20
[ "$status" = 0 ] || { cat "$scratch/program.log" >&2; fail "the installed program ended with $status after SIGTERM"; }
echo "installed into a temporary prefix; the program opened its installed library and ended cleanly"
