#!/usr/bin/env bash
# The installed game, staged in a temporary prefix.
#   install_check.sh run CMAKE BUILD_DIR APP_ID
#     every installed file is there, and the staged executable plays the menu from the staged
#     assets: beside its bin/ and, moved elsewhere, through $XDG_DATA_DIRS
#   install_check.sh metadata CMAKE BUILD_DIR APP_ID
#     the menu entry and the metainfo validate (exit 77, a skip, without the validators)
set -euo pipefail
mode=$1 cmake=$2 build=$3 id=$4

fail() { echo "install check: $*" >&2; exit 1; }

if [ "$mode" = metadata ]; then
  for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (make deps installs it)"; exit 77; }
  done
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
stage=$tmp/stage
"$cmake" --install "$build" --prefix "$stage" >/dev/null || fail "cmake --install $build failed"
share=$stage/share

if [ "$mode" = metadata ]; then
  desktop-file-validate "$share/applications/$id.desktop" || fail "the menu entry does not validate"
  appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "the metainfo does not validate"
  exit 0
fi
[ "$mode" = run ] || fail "unknown mode '$mode' (run or metadata)"

expected=(bin/laptop-rescue share/laptop-rescue/scenes/build.json
          "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
          "share/icons/hicolor/scalable/apps/$id.svg")
for size in 48 64 128 256 512; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
for f in "${expected[@]}"; do [ -s "$stage/$f" ] || fail "$f is not installed"; done

# No user's data folders: only the staged assets, or the build's, can be found.
mkdir -p "$tmp/home/data" "$tmp/none"
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_DATA_DIRS=$tmp/none

play() {  # EXECUTABLE NAME: a short headless run of the menu, its trace and messages kept
  "$1" --headless --scene 0 --until-time 3 --trace "$tmp/$2.trace" --screenshot "2:$tmp/$2.png" \
    2>"$tmp/$2.err" || fail "$1 exited with $?: $(cat "$tmp/$2.err")"
}

play "$stage/bin/laptop-rescue" clean
head -n 1 "$tmp/clean.trace" | grep -q '"ev":"scene","index":0,"name":"mainmenu"' ||
  fail "the trace does not open with the menu: $(head -n 1 "$tmp/clean.trace")"
! grep -q '"ev":"error"' "$tmp/clean.trace" || fail "the menu wrote errors: $(grep '"ev":"error"' "$tmp/clean.trace")"
[ ! -s "$tmp/clean.err" ] || fail "the menu complained: $(cat "$tmp/clean.err")"
[ -s "$tmp/clean.png" ] || fail "no picture of the menu"

# With the menu's pictures gone from the staged folder, the messages name the staged files:
# the runs read the staged assets, not the build's.
missing=$share/laptop-rescue/art/mainmenu/
[ -d "$missing" ] || fail "no menu pictures in $missing"
rm -r "$missing"

play "$stage/bin/laptop-rescue" beside
grep -qF "$missing" "$tmp/beside.err" || fail "the staged executable did not read $missing: $(cat "$tmp/beside.err")"

mkdir -p "$tmp/moved/bin"
cp "$stage/bin/laptop-rescue" "$tmp/moved/bin/"
XDG_DATA_DIRS=$tmp/none:$share play "$tmp/moved/bin/laptop-rescue" moved
grep -qF "$missing" "$tmp/moved.err" || fail "a moved executable did not find $share through XDG_DATA_DIRS: $(cat "$tmp/moved.err")"
echo "installed, and the menu plays from $share"
