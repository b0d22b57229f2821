#!/usr/bin/env python3
"""Seconds from the program's launch to its first polling frame (a read of 0x60), from a trace of
`strace -f -tt -e trace=execve,write -x`; prints them with four decimals, or "nan" when the trace
holds no launch or no such frame.
Usage: bench/first_frame.py TRACE"""
import re
import sys


def seconds(stamp):
    h, m, s = stamp.split(':')
    return int(h) * 3600 + int(m) * 60 + float(s)


start = first = None
for line in open(sys.argv[1]):
    m = re.match(r'\d+\s+(\d+:\d+:[\d.]+) (\w+)\((.*)', line)
    if not m:
        continue
    if m.group(2) == 'execve' and start is None:
        start = seconds(m.group(1))
    if m.group(2) == 'write' and '"\\xaa\\x50\\x60' in m.group(3) and first is None:
        first = seconds(m.group(1))
print(f"{first - start:.4f}" if start and first else "nan")
