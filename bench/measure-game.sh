#!/usr/bin/env bash
# Frame rate of the game on this machine, measured from outside: a scene run headless for a fixed number of
# frames at 1280x720 and 1920x1080 output, and the same run with --no-gpu (simulation only). Start-up (scene
# building, shader compiles) is taken out by also running a short run and timing only the frames between the
# two lengths. Each figure is the best of several repeats; peak memory is the long run's maximum resident set.
#
#   bench/measure-game.sh [-b path/to/skimmer] [-s SceneName] [-n frames] [-r repeats]
#
# Build the binary first: `make bench` or `make run` build it in build/release (the default of -b).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$root/build/release/app/skimmer"
scene="SampleScene"
frames=300
repeats=3
short=30
dt=0.0166667

while getopts "b:s:n:r:h" opt; do
    case "$opt" in
        b) binary="$OPTARG" ;;
        s) scene="$OPTARG" ;;
        n) frames="$OPTARG" ;;
        r) repeats="$OPTARG" ;;
        *) sed -n '2,8p' "$0"; exit 2 ;;
    esac
done

if [[ ! -x "$binary" ]]; then
    echo "no skimmer binary at $binary (run make bench or make run first, or pass -b)" >&2
    exit 1
fi
if ! [[ "$frames" =~ ^[0-9]+$ ]] || (( frames <= short )); then
    echo "frames must be a whole number above $short" >&2
    exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
    echo "/usr/bin/time is needed for the peak memory (Debian package 'time')" >&2
    exit 1
fi

# Arithmetic on decimals without needing bc.
calc() { awk "BEGIN { print $1 }"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs the game once; prints "<wall seconds> <max RSS KiB>". A fresh data folder each time, so no save from
# an earlier run changes what is simulated.
run_once() {
    local count="$1"
    shift
    local data="$work/data-$RANDOM$RANDOM"
    mkdir -p "$data"
    local start end
    start=$(date +%s.%N)
    if ! /usr/bin/time -f "%M" -o "$work/time.txt" "$binary" "$@" --frames "$count" --fixed-dt "$dt" \
        --scene "$scene" --data-dir "$data" >"$work/out.txt" 2>&1; then
        echo "skimmer failed ($*, $count frames):" >&2
        tail -20 "$work/out.txt" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    rm -rf "$data"
    echo "$(calc "$end - $start") $(tail -1 "$work/time.txt")"
}

# Best per-frame milliseconds over the repeats, and the long run's peak memory: "<ms per frame> <MiB>".
measure() {
    local best="" peak=0
    for ((i = 0; i < repeats; i++)); do
        read -r tShort _ < <(run_once "$short" "$@")
        read -r tLong rss < <(run_once "$frames" "$@")
        local ms
        ms=$(calc "($tLong - $tShort) * 1000 / ($frames - $short)")
        if [[ -z "$best" ]] || (( $(calc "$ms < $best") )); then best="$ms"; fi
        (( rss > peak )) && peak=$rss
    done
    echo "$best $(calc "$peak / 1024")"
}

read -r sim simMem < <(measure --no-gpu --size 1280x720)
read -r hd hdMem < <(measure --headless --size 1280x720)
read -r fhd fhdMem < <(measure --headless --size 1920x1080)

row() {  # label, ms per frame, MiB
    local render
    render=$(calc "$2 - $sim")
    if [[ "$1" == simulation* ]]; then render=0; fi
    printf "%-26s %10.2f %8.1f %14.2f %12.2f %10.0f\n" "$1" "$2" "$(calc "1000 / $2")" "$sim" "$render" "$3"
}

echo "scene '$scene', $frames frames at fixed dt $dt (per-frame time over frames $short..$frames, best of $repeats)"
printf "%-26s %10s %8s %14s %12s %10s\n" "run" "ms/frame" "fps" "simulation ms" "render ms" "peak MiB"
row "simulation (--no-gpu)" "$sim" "$simMem"
row "headless 1280x720" "$hd" "$hdMem"
row "headless 1920x1080" "$fhd" "$fhdMem"
