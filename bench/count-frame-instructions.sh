#!/usr/bin/env bash
# Instructions per frame of the game and of the bare-GL floor, counted by callgrind, for when wall time is
# too noisy to compare (a shared, loaded machine). Mesa's software renderer draws on the calling thread
# (LP_NUM_THREADS=0), so the count covers the whole frame: simulation, render code, driver and rasterizer.
# Each program runs twice, for a short and a long run; the per-frame figure is the difference over the
# frames between them, so start-up is left out. Slow: a few minutes.
#
#   bench/count-frame-instructions.sh [-b path/to/skimmer] [-f path/to/skimmer-gl-floor] [-s WxH]
#                                     [-S SceneName]
#
# Needs valgrind. Build first: cmake --build --preset release --target skimmer skimmer-gl-floor
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$root/build/release/app/skimmer"
floor="$root/build/release/bench/skimmer-gl-floor"
size=1920x1080
scene="SampleScene"
short=20
long=60
dt=0.0166667

while getopts "b:f:s:S:h" opt; do
    case "$opt" in
        b) binary="$OPTARG" ;;
        f) floor="$OPTARG" ;;
        s) size="$OPTARG" ;;
        S) scene="$OPTARG" ;;
        *) sed -n '2,10p' "$0"; exit 2 ;;
    esac
done
for program in "$binary" "$floor"; do
    [[ -x "$program" ]] || { echo "no program at $program (build the release preset, or pass -b / -f)" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is needed (Debian package 'valgrind')" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints the instructions callgrind collected for one run of the given command.
count() {
    local out="$work/cg.$RANDOM$RANDOM"
    LP_NUM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$out.cg" "$@" >"$out.log" 2>&1 || {
        echo "failed: $*" >&2
        tail -20 "$out.log" >&2
        exit 1
    }
    awk '/Collected :/ { print $NF }' "$out.log" | tail -1
}

mkdir -p "$work/data"
# The same scene as bench/measure-game.sh: the game's first scene (the splash screen) draws no world.
"$binary" --headless --size "$size" --frames 60 --fixed-dt "$dt" --scene "$scene" --data-dir "$work/data" \
    --set story.skip=true \
    --frame-report "$work/report.json" >/dev/null 2>&1
read -r draws triangles < <(python3 -c '
import json, sys
cameras = json.load(open(sys.argv[1]))["cameras"]
print(sum(c.get("draws", 0) for c in cameras), sum(c.get("triangles", 0) for c in cameras))' "$work/report.json")
if ! ((draws > 0)); then
    echo "scene '$scene' drew nothing at $size (no draws in its frame report); pass a scene with -S" >&2
    exit 1
fi

game_run() {
    count "$binary" --headless --size "$size" --frames "$1" --fixed-dt "$dt" --scene "$scene" \
        --data-dir "$(mktemp -d -p "$work")" --set story.skip=true
}
floor_run() { count "$floor" --size "$size" --frames "$1" --draws "$draws" --triangles "$triangles"; }

gameShort=$(game_run "$short")
gameLong=$(game_run "$long")
floorShort=$(floor_run "$short")
floorLong=$(floor_run "$long")
frames=$((long - short))
game=$(( (gameLong - gameShort) / frames ))
base=$(( (floorLong - floorShort) / frames ))
echo "scene '$scene', size $size, $draws draws, $triangles triangles a frame (frames $short..$long)"
echo "game:  $game instructions a frame"
echo "floor: $base instructions a frame"
awk -v g="$game" -v f="$base" 'BEGIN { printf "game/floor: %.2f\n", g / f }'
