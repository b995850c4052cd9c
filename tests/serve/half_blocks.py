#!/usr/bin/env python3
"""The QR code a terminal shows in half blocks, as the picture a camera would see of it.

Reads the lines of half blocks (U+2580, U+2584, U+2588 and spaces) on standard input and writes
a PGM image on standard output: a terminal draws its characters light on dark, so the parts of a
cell a block covers are light, the rest dark. Each module becomes SCALE pixels square, so that a
reader such as zbarimg sees the code as a phone's camera would.
"""
import sys

SCALE = 8
LIGHT, DARK = 255, 0
HALVES = {'\u2588': (LIGHT, LIGHT), '\u2580': (LIGHT, DARK), '\u2584': (DARK, LIGHT), ' ': (DARK, DARK)}

rows = []
for line in sys.stdin.read().splitlines():
    cells = [HALVES[c] for c in line]
    rows.append([top for top, _ in cells])
    rows.append([bottom for _, bottom in cells])
width = max(len(r) for r in rows)
out = bytearray()
for row in rows:
    row = row + [LIGHT] * (width - len(row))
    line = bytes(v for v in row for _ in range(SCALE))
    out += line * SCALE
sys.stdout.buffer.write(b'P5\n%d %d\n255\n' % (width * SCALE, len(rows) * SCALE) + bytes(out))
