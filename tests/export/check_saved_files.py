#!/usr/bin/env python3
"""Runs the save scenarios' writer test, then reads every file it wrote with python3's
wave/aifc modules, soxi and sox, and compares each with the source slice the manifest
names. Exit 77 when a reader is missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import warnings

SKIP = 77


def open_reader(path):
    if path.endswith(".aif"):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            import aifc
        return aifc.open(path, "rb")
    import wave
    return wave.open(path, "rb")


def source_slice(raw, start, length, stride):
    """length bytes of little-endian samples from start, every stride-th sample."""
    out = bytearray()
    pos = start
    while len(out) < length and pos < len(raw):
        out += raw[pos:pos + 2]
        pos += 2 * stride
    return bytes(out)


def swap16(data):
    out = bytearray(data)
    out[0::2], out[1::2] = data[1::2], data[0::2]
    return bytes(out)


def soxi(path, option):
    return subprocess.run(["soxi", option, path], capture_output=True, text=True,
                          check=True).stdout.strip()


def check(folder, line, sources):
    name, source, start, stride, channels, rate, order, data, head = line.split("\t")
    start, stride, channels, rate = int(start), int(stride), int(channels), int(rate)
    data, head = int(data), int(head)
    path = os.path.join(folder, name)
    frames = data // (2 * channels)
    expected = source_slice(sources[source], start, head, stride)
    problems = []

    reader = open_reader(path)
    got = (reader.getnchannels(), reader.getsampwidth(), reader.getframerate(),
           reader.getnframes())
    if got != (channels, 2, rate, frames):
        problems.append(f"python reads {got}, expected {(channels, 2, rate, frames)}")
    audio = reader.readframes(frames)
    reader.close()
    if order == "big":
        audio = swap16(audio)
    if len(audio) != data or audio[:head] != expected:
        problems.append("python's frames differ from the source")

    kind = "aiff" if order == "big" else "wav"
    for option, want in (("-t", kind), ("-c", str(channels)), ("-r", str(rate)),
                         ("-b", "16"), ("-s", str(frames))):
        value = soxi(path, option)
        if value != want:
            problems.append(f"soxi {option} says {value}, expected {want}")
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-"],
                         capture_output=True, check=True).stdout
    if len(raw) != data or raw[:head] != expected:
        problems.append("sox's samples differ from the source")
    return [f"{name}: {p}" for p in problems]


def main(test_program):
    for tool in ("sox", "soxi"):
        if shutil.which(tool) is None:
            print(f"SKIPPED: {tool} is not installed")
            return SKIP
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            import aifc  # noqa: F401
        import wave  # noqa: F401
    except ImportError as error:
        print(f"SKIPPED: {error}")
        return SKIP

    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, BL_SAVE_CHECK_DIR=folder)
        written = subprocess.run(
            [test_program, "--gtest_filter=SavedFilesForOutsideCheck.*"], env=env)
        if written.returncode != 0:
            print("the writer test failed")
            return 1
        with open(os.path.join(folder, "manifest.tsv")) as manifest:
            lines = [line.rstrip("\n") for line in manifest if line.strip()]
        sources = {}
        for line in lines:
            source = line.split("\t")[1]
            if source not in sources:
                with open(os.path.join(folder, source), "rb") as raw:
                    sources[source] = raw.read()
        problems = []
        for line in lines:
            problems += check(folder, line, sources)
        for problem in problems:
            print(problem)
        print(f"{len(lines)} files checked, {len(problems)} problems")
        return 1 if problems or not lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
