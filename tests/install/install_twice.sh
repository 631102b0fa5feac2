#!/usr/bin/env bash
# scripts/install.sh into a temporary home and a temporary prefix, over an older install and
# twice: every bundle and program arrives once, nothing of the older install is left inside a
# bundle, and a second run changes nothing.
#   install_twice.sh <source folder> <build folder>
set -euo pipefail
source_dir=$1
export NIMBRAL_BUILD_DIR=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
built() { ls -d "$NIMBRAL_BUILD_DIR"/products/*/*_artefacts/Release/"$1"/*"$2" 2>/dev/null | wc -l; }

check() {
    local vst3=$1 lv2=$2 bin=$3 applications=$4
    [ "$(ls -d "$vst3"/*.vst3 | wc -l)" -eq "$(built VST3 .vst3)" ] || fail "VST3 bundles in $vst3: $(ls "$vst3")"
    [ "$(ls -d "$lv2"/*.lv2 2>/dev/null | wc -l)" -eq "$(built LV2 .lv2)" ] || fail "LV2 bundles in $lv2"
    [ -z "$(find "$vst3" "$lv2" -name '*.new' -o -name stale-file)" ] || fail "left-overs: $(find "$vst3" "$lv2" -name '*.new' -o -name stale-file)"
    for program in "$NIMBRAL_BUILD_DIR"/products/*/*_artefacts/Release/Standalone/*; do
        [ -f "$program" ] || continue
        name=$(basename "$program")
        cmp -s "$program" "$bin/$name" || fail "$bin/$name is not the built program"
        grep -qx "Exec=\"$bin/$name\"" "$applications"/nimbral-*.desktop || fail "no desktop entry starts $bin/$name"
    done
    for bundle in "$NIMBRAL_BUILD_DIR"/products/*/*_artefacts/Release/{VST3,LV2}/*.{vst3,lv2}; do
        [ -d "$bundle" ] || continue
        case "$bundle" in *.vst3) into=$vst3 ;; *) into=$lv2 ;; esac
        diff -r "$bundle" "$into/$(basename "$bundle")" > /dev/null || fail "$into/$(basename "$bundle") differs from the build"
    done
}

# An older install: a bundle with a file the new one does not have.
export HOME="$work/home"
mkdir -p "$HOME/.vst3/Velmar.vst3" "$HOME/.lv2/Velmar.lv2"
touch "$HOME/.vst3/Velmar.vst3/stale-file" "$HOME/.lv2/Velmar.lv2/stale-file"
for run in 1 2; do
    bash "$source_dir/scripts/install.sh" > /dev/null
    check "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin" "$HOME/.local/share/applications"
done
first=$(find "$HOME" -type f -print0 | sort -z | xargs -0 md5sum)

prefix="$work/prefix"
for run in 1 2; do
    bash "$source_dir/scripts/install.sh" --prefix "$prefix" > /dev/null
    check "$prefix/lib/vst3" "$prefix/lib/lv2" "$prefix/bin" "$prefix/share/applications"
done
[ "$(find "$HOME" -type f -print0 | sort -z | xargs -0 md5sum)" = "$first" ] || fail "the prefix install touched the home install"
echo "ok"
