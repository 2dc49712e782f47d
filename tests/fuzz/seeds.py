#!/usr/bin/env python3
"""Writes a starting corpus for a fuzz harness: inputs of a few hundred to a
few thousand bytes, the same on every run, so that the short run in the
suite begins with whole sessions (long scripts over full data files)
rather than with the empty input.

  seeds.py DIR [COUNT]
"""
import os
import random
import sys

directory = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 24
os.makedirs(directory, exist_ok=True)
rng = random.Random(1650)
for i in range(count):
    size = rng.choice([64, 256, 700, 1500, 3000, 6000])
    with open(os.path.join(directory, f"seed{i:03d}"), "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(size)))
