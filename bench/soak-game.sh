#!/usr/bin/env bash
# A long session's memory: the game runs headless at 1920x1080 for a while (10 minutes by default) while a
# generated input script drives the boat in wide turns, thrusting all the time. The resident set is read at
# the start (after the first 30 seconds, once scene, shaders and pools are warm), every minute, and at the
# end; it should stay flat. The game stops on SIGTERM like a closed window.
#
#   bench/soak-game.sh [-b path/to/skimmer] [-t seconds] [-s WxH]
#
# Build first: cmake --preset release && cmake --build --preset release --target skimmer
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$root/build/release/app/skimmer"
seconds=600
size=1920x1080
warmup=30

while getopts "b:t:s:h" opt; do
    case "$opt" in
        b) binary="$OPTARG" ;;
        t) seconds="$OPTARG" ;;
        s) size="$OPTARG" ;;
        *) sed -n '2,8p' "$0"; exit 2 ;;
    esac
done
if [[ ! -x "$binary" ]]; then
    echo "no skimmer binary at $binary (build the release preset first, or pass -b)" >&2
    exit 1
fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || (( seconds <= warmup )); then
    echo "the run must last a whole number of seconds above $warmup" >&2
    exit 2
fi

work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# Thrust from the start, and swap the steering side every 150 frames, far past any frame the run reaches.
{
    echo '{"frame":5,"key":"w","down":true}'
    for ((f = 20; f < 400000; f += 300)); do
        echo "{\"frame\":$f,\"key\":\"a\",\"down\":true}"
        echo "{\"frame\":$((f + 150)),\"key\":\"a\",\"down\":false}"
        echo "{\"frame\":$((f + 150)),\"key\":\"d\",\"down\":true}"
        echo "{\"frame\":$((f + 300)),\"key\":\"d\",\"down\":false}"
    done
} >"$work/drive.jsonl"

rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
hwm() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

mkdir -p "$work/data"
"$binary" --headless --size "$size" --frames 100000000 --data-dir "$work/data" --set story.skip=true \
    --input-script "$work/drive.jsonl" --dump-state "$work/state.json" >"$work/out.txt" 2>&1 &
pid=$!
echo "machine: $(nproc) cores, load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
sleep "$warmup"
start=$(rss)
echo "after ${warmup}s: RSS $start MiB"
elapsed=$warmup
while (( elapsed < seconds )); do
    step=$(( seconds - elapsed < 60 ? seconds - elapsed : 60 ))
    sleep "$step"
    elapsed=$(( elapsed + step ))
    kill -0 "$pid" 2>/dev/null || { echo "the game stopped early:" >&2; tail -20 "$work/out.txt" >&2; exit 1; }
    echo "after ${elapsed}s: RSS $(rss) MiB"
done
end=$(rss)
peak=$(hwm)
kill -TERM "$pid"
wait "$pid" || true
frames=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["frame"])' "$work/state.json" 2>/dev/null ||
    echo "?")
echo "size $size, ${seconds}s, $frames frames; RSS start $start MiB, end $end MiB, peak $peak MiB"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
