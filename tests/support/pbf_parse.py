#!/usr/bin/env python3
"""Reads a Pinnacle bank (.pbf) from the format's tables, apart from the writer: the
header and its offsets, the instrument record, each layer's key map, the sample, file
and link records. parse(path) gives a dict; check_files(bank) lists the problems of the
WAV files the file records name (each must hold exactly its recorded data bytes)."""

import struct
import sys
import wave


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def text(b, at, width):
    return b[at:at + width].split(b"\0", 1)[0].decode("latin-1")


def parse(path):
    with open(path, "rb") as f:
        b = f.read()
    bank = {"size": len(b), "magic": text(b, 0, 32), "kind": text(b, 32, 32),
            "layers": u16(b, 70), "sample_count": u16(b, 72),
            "instrument_at": u32(b, 80), "keymap_at": u32(b, 84), "samples_at": u32(b, 88),
            "field96": u32(b, 96), "comment": text(b, 104, 64), "file_count": u16(b, 168),
            "files_at": u32(b, 170), "link_count": u16(b, 174), "links_at": u32(b, 176)}
    at = bank["instrument_at"]
    bank["instrument"] = {"name": text(b, at + 6, 16), "layers": b[at + 24]}
    at = bank["keymap_at"]
    keymaps = []
    for _ in range(bank["layers"]):
        size = u16(b, at + 4)
        entries = [(b[at + 24 + 4 * e], u16(b, at + 24 + 4 * e + 2)) for e in range((size - 2) // 4)]
        keymaps.append({"layer": u16(b, at + 2), "name": text(b, at + 6, 16),
                        "low": b[at + 22], "high": b[at + 23], "entries": entries})
        at += 24 + 4 * len(entries)
    bank["keymaps"] = keymaps
    bank["keymaps_end"] = at
    samples = []
    for r in range(bank["sample_count"]):
        s = bank["samples_at"] + 50 * r
        samples.append({"number": u16(b, s + 2), "name": text(b, s + 6, 16),
                        "size1": u32(b, s + 26), "size2": u32(b, s + 30), "key_word": u16(b, s + 36)})
    bank["samples"] = samples
    files = []
    at = bank["files_at"]
    for _ in range(bank["file_count"]):
        end = b.index(b"\0", at + 16)
        files.append({"length_field": u32(b, at), "number": u16(b, at + 4), "bits": b[at + 6],
                      "rate": u32(b, at + 8), "data_bytes": u32(b, at + 12),
                      "path": b[at + 16:end].decode("latin-1"), "record_bytes": end + 1 - at})
        at = end + 1
    bank["files"] = files
    bank["files_end"] = at
    bank["links"] = [struct.unpack_from("<3H", b, bank["links_at"] + 6 * i)
                     for i in range(bank["link_count"])]
    bank["links_end"] = bank["links_at"] + 6 * bank["link_count"]
    return bank


def check_files(bank):
    problems = []
    for record in bank["files"]:
        try:
            with wave.open(record["path"], "rb") as w:
                got = w.getnframes() * w.getnchannels() * w.getsampwidth()
        except (OSError, wave.Error) as error:
            problems.append(f"{record['path']}: {error}")
            continue
        if got != record["data_bytes"]:
            problems.append(f"{record['path']}: {got} data bytes, the record says {record['data_bytes']}")
    return problems


if __name__ == "__main__":
    for name in sys.argv[1:]:
        print(parse(name))
