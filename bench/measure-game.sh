#!/usr/bin/env bash
# Frame rate and memory of the game on this machine, measured from outside, against a bare-GL floor.
#
# The game runs its default scene headless for a fixed number of frames at 1280x720 and 1920x1080 output
# (and with --no-gpu, simulation only). Start-up (scene building, shader compiles) is taken out by also doing
# a short run and timing only the frames between the two lengths; each figure is the best of several repeats.
# Peak memory is the long run's maximum resident set. The floor is bench/floor/GlFloor.cpp run the same way
# with the game's own draw and triangle counts, read from the game's frame report at that size; game/floor
# is how many times the floor's frame time the game's frame takes. The machine's load average is printed
# before and after: other work on the machine slows both programs, the game more (it has more steps that
# wait for each other).
#
#   bench/measure-game.sh [-b path/to/skimmer] [-f path/to/skimmer-gl-floor] [-s SceneName] [-n frames]
#                         [-r repeats]
#
# Build both first: `make bench` builds them in build/release (the default of -b and -f).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$root/build/release/app/skimmer"
floor="$root/build/release/bench/skimmer-gl-floor"
scene="SampleScene"
frames=300
repeats=3
short=30
dt=0.0166667

while getopts "b:f:s:n:r:h" opt; do
    case "$opt" in
        b) binary="$OPTARG" ;;
        f) floor="$OPTARG" ;;
        s) scene="$OPTARG" ;;
        n) frames="$OPTARG" ;;
        r) repeats="$OPTARG" ;;
        *) sed -n '2,15p' "$0"; exit 2 ;;
    esac
done

for program in "$binary" "$floor"; do
    if [[ ! -x "$program" ]]; then
        echo "no program at $program (run make bench first, or pass -b / -f)" >&2
        exit 1
    fi
done
if ! [[ "$frames" =~ ^[0-9]+$ ]] || (( frames <= short )); then
    echo "frames must be a whole number above $short" >&2
    exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
    echo "/usr/bin/time is needed for the peak memory (Debian package 'time')" >&2
    exit 1
fi
if ! command -v python3 >/dev/null; then
    echo "python3 is needed to read the frame report" >&2
    exit 1
fi

# Arithmetic on decimals without needing bc.
calc() { awk "BEGIN { print $1 }"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs a program once; prints "<wall seconds> <max RSS KiB>". The game gets a fresh data folder each time,
# so no save from an earlier run changes what is simulated. Usage: run_once game|floor <frames> <args...>
run_once() {
    local kind="$1" count="$2"
    shift 2
    local data="$work/data-$RANDOM$RANDOM"
    mkdir -p "$data"
    local command
    if [[ "$kind" == game ]]; then
        command=("$binary" "$@" --frames "$count" --fixed-dt "$dt" --scene "$scene" --data-dir "$data" --set story.skip=true)
    else
        command=("$floor" "$@" --frames "$count")
    fi
    local start end
    start=$(date +%s.%N)
    if ! /usr/bin/time -f "%M" -o "$work/time.txt" "${command[@]}" >"$work/out.txt" 2>&1; then
        echo "${command[0]} failed ($*, $count frames):" >&2
        tail -20 "$work/out.txt" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    rm -rf "$data"
    echo "$(calc "$end - $start") $(tail -1 "$work/time.txt")"
}

# Best per-frame milliseconds over the repeats, and the long run's peak memory: "<ms per frame> <MiB>".
measure() {
    local kind="$1"
    shift
    local best="" peak=0
    for ((i = 0; i < repeats; i++)); do
        read -r tShort _ < <(run_once "$kind" "$short" "$@")
        read -r tLong rss < <(run_once "$kind" "$frames" "$@")
        local ms
        ms=$(calc "($tLong - $tShort) * 1000 / ($frames - $short)")
        if [[ -z "$best" ]] || (( $(calc "$ms < $best") )); then best="$ms"; fi
        (( rss > peak )) && peak=$rss
    done
    echo "$best $(calc "$peak / 1024")"
}

# The main camera's draws and triangles in the game's last frame at this size: "<draws> <triangles>".
frame_counts() {
    local size="$1" data="$work/data-report"
    mkdir -p "$data"
    "$binary" --headless --size "$size" --frames 60 --fixed-dt "$dt" --scene "$scene" --data-dir "$data" --set story.skip=true \
        --frame-report "$work/report.json" >/dev/null 2>&1
    python3 - "$work/report.json" <<'EOF'
import json, sys
cameras = json.load(open(sys.argv[1]))["cameras"]
print(sum(c.get("draws", 0) for c in cameras), sum(c.get("triangles", 0) for c in cameras))
EOF
}

echo "machine: $(nproc) cores, load average before: $(load)"
# The simulation alone is so quick that it is timed over ten times as many frames.
frames=$((frames * 10)) short=$((short * 10))
read -r sim simMem < <(measure game --no-gpu --size 1280x720)
frames=$((frames / 10)) short=$((short / 10))
echo "scene '$scene', $frames frames at fixed dt $dt (per-frame time over frames $short..$frames, best of $repeats)"
printf "%-26s %10s %8s %10s %14s %10s %11s\n" "run" "ms/frame" "fps" "peak MiB" "draws/tris" "floor ms" "game/floor"
printf "%-26s %10.2f %8.1f %10.0f\n" "simulation (--no-gpu)" "$sim" "$(calc "1000 / $sim")" "$simMem"
for size in 1280x720 1920x1080; do
    read -r draws triangles < <(frame_counts "$size")
    read -r game gameMem < <(measure game --headless --size "$size")
    read -r base _ < <(measure floor --size "$size" --draws "$draws" --triangles "$triangles")
    printf "%-26s %10.2f %8.1f %10.0f %14s %10.2f %11.2f\n" "headless $size" "$game" "$(calc "1000 / $game")" \
        "$gameMem" "$draws/$triangles" "$base" "$(calc "$game / $base")"
done
echo "load average after: $(load)"
