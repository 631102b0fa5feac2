#!/usr/bin/env bash
# Installs what the build in ./build made: VST3 bundles, LV2 bundles and the standalone programs
# with a desktop entry each.
#
#   scripts/install.sh                 for this user: ~/.vst3, ~/.lv2, ~/.local/bin and
#                                      ~/.local/share/applications
#   scripts/install.sh --system        for every user: /usr/local/lib/vst3, /usr/local/lib/lv2,
#                                      /usr/local/bin and /usr/local/share/applications (as root)
#   scripts/install.sh --prefix DIR    the same folders under DIR
#
# Each bundle replaces the installed one as a whole, so that running it twice, or over an older
# install, leaves one clean copy. NIMBRAL_BUILD_DIR names another build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${NIMBRAL_BUILD_DIR:-build}"
prefix=""
case "${1:-}" in
    "") ;;
    --system) prefix=/usr/local ;;
    --prefix) [ -n "${2:-}" ] || { echo "install.sh: --prefix needs a folder" >&2; exit 2; }; prefix=$2 ;;
    *) echo "usage: install.sh [--system | --prefix DIR]" >&2; exit 2 ;;
esac

if [ -n "$prefix" ]; then
    vst3="$prefix/lib/vst3" lv2="$prefix/lib/lv2" bin="$prefix/bin" applications="$prefix/share/applications"
else
    vst3="$HOME/.vst3" lv2="$HOME/.lv2" bin="$HOME/.local/bin" applications="$HOME/.local/share/applications"
fi

shopt -s nullglob
vst3_bundles=("$build"/products/*/*_artefacts/Release/VST3/*.vst3)
lv2_bundles=("$build"/products/*/*_artefacts/Release/LV2/*.lv2)
programs=()
for program in "$build"/products/*/*_artefacts/Release/Standalone/*; do
    [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
done
if [ ${#vst3_bundles[@]} -eq 0 ]; then
    echo "install.sh: nothing built in $build: run scripts/build.sh first" >&2
    exit 1
fi

# Copies a bundle folder beside the installed one, then swaps it in whole.
replace_folder() {
    local source=$1 destination=$2/$(basename "$1")
    mkdir -p "$2"
    rm -rf "$destination.new"
    cp -R "$source" "$destination.new"
    rm -rf "$destination"
    mv "$destination.new" "$destination"
    echo "installed $destination"
}

for bundle in "${vst3_bundles[@]}"; do replace_folder "$bundle" "$vst3"; done
for bundle in "${lv2_bundles[@]}"; do replace_folder "$bundle" "$lv2"; done

mkdir -p "$bin" "$applications"
for program in "${programs[@]}"; do
    name=$(basename "$program")
    install -m 755 "$program" "$bin/$name.new"
    mv -f "$bin/$name.new" "$bin/$name"
    entry="$applications/nimbral-$(tr 'A-Z ' 'a-z-' <<< "$name").desktop"
    cat > "$entry.new" <<DESKTOP
[Desktop Entry]
Type=Application
Name=$name
Comment=$name by Nimbral DSP
Exec="$bin/$name"
Terminal=false
Categories=AudioVideo;Audio;
DESKTOP
    mv -f "$entry.new" "$entry"
    echo "installed $bin/$name and $entry"
done
