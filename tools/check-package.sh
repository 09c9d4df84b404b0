#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, checks the installed
# program and files, and removes the package again. Needs root. The build
# folder (default: build) must hold the tests and benchmarks built by
# tools/run-tests.sh: the command-line tests and the preview benchmark are run
# against the installed program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

deb=$("$root/tools/make-deb.sh" "$build" | tail -n 1)
echo "== package: $deb"
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Section|Depends):'

if dpkg-query -W -f='${Status}' pld-avatar-editor 2>/dev/null | grep -q "install ok installed"; then
  $SUDO apt-get purge -y pld-avatar-editor >/dev/null
fi
work=$(mktemp -d)
cleanup() {
  $SUDO apt-get purge -y pld-avatar-editor >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== cmake --install under another prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
# The window shows the program's icon only if the program found its data
# folder under <prefix>/share/pld-avatar-editor/.
(cd "$build" && PLD_EDITOR_EXE="$work/prefix/bin/pld-avatar-editor" \
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ./tests/test_editor --gtest_filter='EditorRun.Opens*')

echo "== apt install"
$SUDO apt-get install -y "$deb" >/dev/null
touch "$work/installed"  # anything in the data folder newer than this was written by a run
exe=/usr/bin/pld-avatar-editor
prefix=/usr/share

echo "== installed files"
version=$("$exe" --version)
[ "$version" = "pld-avatar-editor 0.8" ] || { echo "unexpected --version: $version"; exit 1; }
for f in "$prefix/pld-avatar-editor/data/qvf.dat" "$prefix/pld-avatar-editor/data/Signpgsc.ttf" \
         "$prefix/applications/pld-avatar-editor.desktop" "$prefix/metainfo/pld-avatar-editor.metainfo.xml" \
         "$prefix/man/man1/pld-avatar-editor.1.gz"; do
  [ -s "$f" ] || { echo "missing: $f"; exit 1; }
done
for size in 16 24 32 48 64 256; do
  icon="$prefix/icons/hicolor/${size}x${size}/apps/pld-avatar-editor.png"
  [ -s "$icon" ] || { echo "missing: $icon"; exit 1; }
done
desktop-file-validate "$prefix/applications/pld-avatar-editor.desktop"
grep -qx 'Exec=pld-avatar-editor %f' "$prefix/applications/pld-avatar-editor.desktop"
appstream-util validate-relax --nonet "$prefix/metainfo/pld-avatar-editor.metainfo.xml"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/man/man1/pld-avatar-editor.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page: $warnings"; exit 1; }
echo "desktop entry, metainfo and manual page are valid"

echo "== --make_preview of a generated avatar, without and with a display"
convert -size 256x58 gradient:'#ff8000c0-#2040ff' "$work/avatar.png"
(cd "$work" && env -u DISPLAY "$exe" --make_preview avatar.png)
mv "$work/avatar.qva" "$work/without-display.qva"
(cd "$work" && xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$exe" --make_preview avatar.png)
cmp "$work/without-display.qva" "$work/avatar.qva"
echo "the previews are identical"

echo "== command-line tests against the installed program"
(cd "$build" && PLD_EDITOR_EXE="$exe" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ./tests/test_editor \
  --gtest_filter='Cases/CommandLine.*:MakePreviewCommand.*:EditorRun.*')

echo "== preview cost of the installed program"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$build/bench/preview_bench" "$exe" 20

# The program needs no writable data folder: running it changed nothing there.
changed=$(find "$prefix/pld-avatar-editor" -newer "$work/installed")
[ -z "$changed" ] || { echo "written into the data folder: $changed"; exit 1; }
dpkg --verify pld-avatar-editor

$SUDO apt-get purge -y pld-avatar-editor >/dev/null
[ ! -e "$exe" ] || { echo "$exe is still there after removal"; exit 1; }
echo "package installed, checked and removed"
