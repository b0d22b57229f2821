#!/usr/bin/env bash
# quorvel-log against the simulated board for SECONDS (default 60) at a 1 s interval with the CSV on:
# CPU used (user + system over the wall time), peak memory (VmHWM), the Qt libraries it maps and
# any library of a window system or GUI among them.
# Usage: bench/logger_bench.sh [build-dir] [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-60}"
work="$(mktemp -d)"
trap 'kill "${sim_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

echo "Qt libraries it links (ldd): $(ldd "$build/bin/quorvel-log" | grep -o 'libQt6[A-Za-z]*' | sort -u | tr '\n' ' ')"
"$build/bin/quorvel-sim" --link "$work/port" --speed 120 >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [[ -e "$work/port" ]] && break; sleep 0.1; done

python3 - "$build/bin/quorvel-log" "$work" "$seconds" <<'PY'
import os, resource, subprocess, sys, time
program, work, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
start = time.monotonic()
child = subprocess.Popen([program, "--port", f"{work}/port", "--interval", "1", "--log", f"{work}/b.LOG",
                          "--csv", f"{work}/b.csv", "--duration", f"{seconds}s"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# Every library the process maps, looked at every second: a GUI library loaded late counts too.
# Its peak memory is VmHWM, read as it goes: the children's max RSS would also count this script's
# own, which the forked child has before it starts the program.
mapped = set()
peak_kb = 0
while child.poll() is None:
    try:
        with open(f"/proc/{child.pid}/maps") as maps:
            mapped |= {line.split("/")[-1].split(".so")[0] for line in maps if ".so" in line}
        with open(f"/proc/{child.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    peak_kb = max(peak_kb, int(line.split()[1]))
    except OSError:
        pass
    time.sleep(1)
wall = time.monotonic() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = usage.ru_utime + usage.ru_stime
samples = sum(1 for _ in open(f"{work}/b.csv")) - 1
print(f"exit status {child.returncode}; {samples} samples in {wall:.1f} s")
print(f"CPU {cpu:.3f} s in {wall:.1f} s = {100 * cpu / wall:.2f} % of one core")
print(f"peak memory (VmHWM) {peak_kb / 1024:.1f} MB")
print("Qt libraries mapped: " + ", ".join(sorted(l for l in mapped if l.startswith("libQt6"))))
gui = ("libQt6Gui", "libQt6Widgets", "libQt6Svg", "libQt6Charts", "libX11", "libxcb", "libGL", "libEGL",
       "libfontconfig", "libfreetype", "libxkbcommon")
print("GUI libraries mapped: " + (", ".join(sorted(l for l in mapped if l.startswith(gui))) or "none"))
PY
