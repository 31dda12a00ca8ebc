#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: one small script per area of the core.

The byte layout is the one FuzzCore.cpp reads; each seed starts the fuzzer
next to a path worth exploring. Run from anywhere; rewrites corpus/seed-*.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def opcode(op, index=0, value=0, opt=0.0, kind=0, text=b""):
    out = bytes([0, (op + 10) % 111]) + struct.pack("<iif", index, value, opt) + bytes([kind])
    if kind == 1:
        out += bytes([len(text)]) + text
    return out


def param(index, value):
    return bytes([1]) + struct.pack("<if", index, value)


def render(frames, add=False, in_place=False):
    raw = (-frames & 0x7fff) | 0x8000 if frames < 0 else frames
    return bytes([2]) + struct.pack("<H", raw) + bytes([(1 if add else 0) | (2 if in_place else 0)])


def transport(flags, position, tempo, null=False):
    return bytes([3, 1 if null else 0]) + struct.pack("<idd", flags, position, tempo)


def rate(r):
    return bytes([4]) + struct.pack("<f", r)


def activate(v=1):
    return bytes([5, v])


def program(p):
    return bytes([6]) + struct.pack("<i", p)


def typed(index, text):
    return bytes([7]) + struct.pack("<i", index) + bytes([len(text)]) + text


NAN = float("nan")
INF = float("inf")
SEEDS = {
    "plain": activate() + render(512) + render(511, add=True) + render(1, in_place=True),
    "sync": param(3, 1.0) + transport(1536, 0.0, 120.0) + render(256)
    + transport(1537, 10.25, 120.0) + render(256) + transport(1536, -3.75, 90.0) + render(64)
    + transport(512, 4.0, 120.0) + render(64) + transport(0, 0.0, 0.0, null=True) + render(64)
    + transport(1536, NAN, -120.0) + render(33) + transport(1536, 1e300, INF) + render(7),
    "hostile-params": param(0, -5.0) + param(1, 1e30) + param(4, NAN) + param(2, -INF)
    + param(9, 0.5) + param(7, -1e30) + param(10, 1.0) + param(-1, NAN) + render(300)
    + param(3, 1.0) + param(4, 5.0) + render(300) + param(4, -5.0) + render(300),
    "rates": rate(0.0) + render(100) + rate(-44100.0) + render(100) + rate(1.0) + render(77)
    + rate(768000.0) + render(600) + rate(NAN) + render(3) + render(0) + render(-1)
    + rate(8000.0) + activate(0) + activate(5) + render(129, add=True),
    "opcodes": opcode(4, kind=1, text=b"Init") + opcode(29, index=0, kind=2)
    + opcode(4, kind=1, text=b"x" * 200) + opcode(5, kind=2) + opcode(7, index=4, kind=2)
    + opcode(6, index=4, kind=2) + opcode(8, index=11, kind=2) + opcode(47, kind=2)
    + opcode(13, kind=2) + opcode(23, kind=2) + opcode(59, index=65, value=13, opt=3.7)
    + opcode(50, index=0x717A4D57, value=0x57686565, opt=1.0) + opcode(61, value=2)
    + opcode(43, value=512, opt=48000.0) + opcode(2, value=-1) + opcode(2, value=9)
    + typed(0, b"50") + typed(1, b"abc") + typed(8, b"0.7") + typed(2, b"1") + typed(10, b"5")
    + render(128),
    "programs": program(6) + transport(1537, 2.0, 133.0) + render(512) + program(7)
    + render(512) + program(8) + transport(1536, 1.0, 0.0) + render(512) + program(-1)
    + program(9) + opcode(7, index=4, kind=2) + render(16),
}


def main():
    corpus = os.path.join(HERE, "corpus")
    os.makedirs(corpus, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(corpus, "seed-" + name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
