#!/usr/bin/env python3
"""Writes a SoundFont 2 file holding one sine for the render checks: 441 Hz at 44100 Hz,
4400 points (44 whole periods) looped, root key 69, one instrument zone over keys
0-127. Written from the SoundFont 2.01 layout alone, apart from any product code.

Usage: make_test_sf2.py out.sf2"""

import math
import struct
import sys

RATE = 44100
POINTS = 4400
ROOT = 69


def chunk(cid, data):
    pad = b"\0" if len(data) % 2 else b""
    return cid + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, *chunks):
    return chunk(b"LIST", kind + b"".join(chunks))


def name20(text):
    return text.encode("ascii").ljust(20, b"\0")


def sine():
    samples = [round(16000 * math.sin(2 * math.pi * 441 * i / RATE)) for i in range(POINTS)]
    samples += [0] * 46  # the zero points the format asks after each sample
    return struct.pack("<%dh" % len(samples), *samples)


def generator(oper, amount):
    return struct.pack("<HH", oper, amount & 0xFFFF)


def main(path):
    info = riff_list(b"INFO",
                     chunk(b"ifil", struct.pack("<HH", 2, 1)),
                     chunk(b"isng", b"EMU8000\0"),
                     chunk(b"INAM", b"Test sine\0"))
    sdta = riff_list(b"sdta", chunk(b"smpl", sine()))

    phdr = (name20("Sine") + struct.pack("<HHHIII", 0, 0, 0, 0, 0, 0) +
            name20("EOP") + struct.pack("<HHHIII", 0, 0, 1, 0, 0, 0))
    pbag = struct.pack("<HH", 0, 0) + struct.pack("<HH", 1, 0)
    pmod = b"\0" * 10
    pgen = generator(41, 0) + generator(0, 0)  # instrument 0
    inst = name20("Sine") + struct.pack("<H", 0) + name20("EOI") + struct.pack("<H", 1)
    # keyRange 0-127 first, then loop continuously, root key 69, and the sample last.
    igens = (struct.pack("<HBB", 43, 0, 127) + generator(54, 1) + generator(58, ROOT) +
             generator(53, 0))
    ibag = struct.pack("<HH", 0, 0) + struct.pack("<HH", 4, 0)
    imod = b"\0" * 10
    igen = igens + generator(0, 0)
    shdr = (name20("Sine") + struct.pack("<IIIIIBbHH", 0, POINTS, 0, POINTS, RATE, ROOT, 0, 0, 1) +
            name20("EOS") + struct.pack("<IIIIIBbHH", 0, 0, 0, 0, 0, 0, 0, 0, 0))
    pdta = riff_list(b"pdta", chunk(b"phdr", phdr), chunk(b"pbag", pbag), chunk(b"pmod", pmod),
                     chunk(b"pgen", pgen), chunk(b"inst", inst), chunk(b"ibag", ibag),
                     chunk(b"imod", imod), chunk(b"igen", igen), chunk(b"shdr", shdr))
    body = b"sfbk" + info + sdta + pdta
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main(sys.argv[1])
