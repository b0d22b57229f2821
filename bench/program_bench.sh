#!/usr/bin/env bash
# The whole program against the simulated board, in a real window under Xvfb:
#   - start-up: time from the program's launch to its first polling frame (read 0x60), from strace;
#   - CPU used while the register page polls for SECONDS (default 60), and the peak memory (VmHWM).
# Usage: bench/program_bench.sh [build-dir] [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-60}"
work="$(mktemp -d)"
trap 'kill "${sim_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# A copy of the program in its own folder, so its settings file is a fresh one.
cp "$build/bin/quorvel" "$work/quorvel"
"$build/bin/quorvel-sim" --link "$work/port" --speed 120 >"$work/sim.out" &
sim_pid=$!
for _ in $(seq 50); do [[ -e "$work/port" ]] && break; sleep 0.1; done
"$root/scripts/set-port" "$work/QUORVEL.ini" 1 "$work/port"

# A display number no other server holds: Xvfb picks it and writes it to the file.
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# Start-up, three runs: strace timestamps the launch and every frame written to the port.
for run in 1 2 3 4 5; do
    rm -f "$work/trace"
    strace -f --seccomp-bpf -tt -e trace=execve,write -e signal=none -x -s 8 -o "$work/trace" "$work/quorvel" &
    trace_pid=$!
    for _ in $(seq 100); do grep -q 'write([0-9]*, "\\xaa\\x50\\x60' "$work/trace" 2>/dev/null && break; sleep 0.05; done
    # The program is strace's child; it goes by its own id, not by a name other runs share.
    program_pid=$(pgrep -P "$trace_pid" || true)
    kill "$trace_pid" 2>/dev/null || true
    [[ -n "$program_pid" ]] && kill -9 "$program_pid" 2>/dev/null || true
    wait "$trace_pid" 2>/dev/null || true
    while [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; do sleep 0.1; done
    to_first_frame="$("$root/bench/first_frame.py" "$work/trace")"
    if [[ "$to_first_frame" == nan ]]; then
        echo "no polling frame seen"
    else
        printf 'run %s: first polling frame %.3f s after launch\n' "$run" "$to_first_frame"
    fi
    sleep 1
done

# CPU and memory while polling.
"$work/quorvel" &
program_pid=$!
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$program_pid/status")
kill "$program_pid"
python3 -c "
cpu = ($after - $before) / $hz
print(f'polling {$seconds} s: CPU {cpu:.2f} s = {100 * cpu / $seconds:.2f} % of one core; peak RSS {$hwm / 1024:.1f} MB')"
