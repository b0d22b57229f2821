#!/usr/bin/env bash
# First start against a normal start, in one run: the real `quorvel` in a window under Xvfb against
# `quorvel-sim`, timed with strace from the launch to its first polling frame (read 0x60). A first
# start finds a settings file with nothing but the port mapping, so every default is written back;
# a normal start finds all of them. The two alternate, RUNS times each; then the same again while
# another program keeps the disk busy (4 MB writes, each synchronised).
# Usage: bench/first_start_bench.sh [build-dir] [runs=7]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-7}"
work="$(mktemp -d "$root/build/first-start-XXXXXX")"
trap 'kill "${sim_pid:-}" "${xvfb_pid:-}" "${load_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

cp "$build/bin/quorvel" "$work/quorvel"
"$build/bin/quorvel-sim" --link "$work/port" >"$work/sim.out" &
sim_pid=$!
for _ in $(seq 50); do [[ -e "$work/port" ]] && break; sleep 0.1; done

Xvfb :73 -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=:73

# Seconds from the launch to the first polling frame of one start.
first_frame() {
    rm -f "$work/trace"
    strace -f --seccomp-bpf -tt -e trace=execve,write -e signal=none -x -s 8 -o "$work/trace" "$work/quorvel" &
    local trace_pid=$!
    for _ in $(seq 100); do grep -q 'write([0-9]*, "\\xaa\\x50\\x60' "$work/trace" 2>/dev/null && break; sleep 0.05; done
    kill "$trace_pid" 2>/dev/null || true
    pkill -9 -f "$work/quorvel" 2>/dev/null || true
    wait "$trace_pid" 2>/dev/null || true
    while pgrep -f "$work/quorvel" >/dev/null; do sleep 0.1; done
    "$root/bench/first_frame.py" "$work/trace"
}

compare() {
    local label="$1" fresh=() normal=()
    for _ in $(seq "$runs"); do
        rm -f "$work/QUORVEL.ini"
        "$root/scripts/set-port" "$work/QUORVEL.ini" 1 "$work/port"
        fresh+=("$(first_frame)")
        sleep 0.5
        normal+=("$(first_frame)")
        sleep 0.5
    done
    python3 - "$label" "${fresh[*]}" "${normal[*]}" <<'PY'
import statistics, sys
label, fresh, normal = sys.argv[1], [float(v) for v in sys.argv[2].split()], [float(v) for v in sys.argv[3].split()]
f, n = statistics.median(fresh), statistics.median(normal)
print(f"{label}: first start median {f:.3f} s, normal start median {n:.3f} s, "
      f"difference {1000 * (f - n):+.0f} ms (ratio {f / n:.3f}); {len(fresh)} runs each")
print(f"  first starts:  {' '.join(f'{v:.3f}' for v in fresh)}")
print(f"  normal starts: {' '.join(f'{v:.3f}' for v in normal)}")
PY
}

compare "quiet disk"

(
    while :; do
        dd if=/dev/zero of="$work/load" bs=4M count=64 conv=fsync status=none
    done
) &
load_pid=$!
sleep 2
compare "busy disk"
kill $(pgrep -P "$load_pid") "$load_pid" 2>/dev/null || true
wait "$load_pid" 2>/dev/null || true
