#!/usr/bin/env python3
"""Runs the MIDI template writer test, then reads every file it wrote with midicsv and
mido and compares each with the notes the manifest lists; the files marked for it are
rendered by fluidsynth with a one-sine SoundFont (tests/support/make_test_sf2.py) and
each note's pitch is measured. Exit 77 when a tool is missing.

Usage: check_midi_files.py tests_export"""

import os
import subprocess
import sys
import tempfile
import wave

VELOCITY = 96
HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_SF2 = os.path.join(HERE, "..", "support", "make_test_sf2.py")
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from outside_checks import peak_frequency, require_tools, skip, write_files  # noqa: E402


def parse_notes(text):
    notes = []
    for item in text.split(";"):
        key, on, off = (int(v) for v in item.split(":"))
        notes.append((key, on, off))
    return notes


def read_manifest(folder):
    entries = []
    with open(os.path.join(folder, "manifest.txt"), encoding="latin-1") as manifest:
        for line in manifest:
            name, fmt, tempo, clamped, tick_end, seconds, render, title, notes = \
                line.rstrip("\n").split("\t")
            entries.append({"name": name, "format": int(fmt), "tempo": int(tempo),
                            "clamped": clamped == "1", "tick_end": int(tick_end),
                            "seconds": float(seconds), "render": render == "1",
                            "title": title, "notes": parse_notes(notes)})
    return entries


def expected_rows(notes):
    rows = []
    for key, on, off in notes:
        rows.append((on, "Note_on_c", key, VELOCITY))
        rows.append((off, "Note_off_c", key, VELOCITY))
    return rows


def check_midicsv(path, entry):
    run = subprocess.run(["midicsv", path], capture_output=True, text=True, errors="replace")
    if run.returncode != 0:
        return [f"midicsv exit {run.returncode}: {run.stderr.strip()}"]
    problems = []
    rows, end = [], None
    for line in run.stdout.splitlines():
        fields = [f.strip() for f in line.split(",")]
        if fields[2] == "Header" and fields[3:] != [str(entry["format"]), "1", "480"]:
            problems.append(f"header {fields[3:]}")
        if fields[2] in ("Note_on_c", "Note_off_c"):
            rows.append((int(fields[1]), fields[2], int(fields[4]), int(fields[5])))
        if fields[2] == "End_track":
            end = int(fields[1])
    if rows != expected_rows(entry["notes"]):
        problems.append(f"midicsv notes {rows}, expected {expected_rows(entry['notes'])}")
    if end != entry["tick_end"]:
        problems.append(f"End_track at {end}, expected {entry['tick_end']}")
    return problems


def check_mido(path, entry):
    import mido
    problems = []
    try:
        midi = mido.MidiFile(path)
    except Exception as error:  # mido refuses data bytes above 127
        return [f"mido refuses the file: {error}"]
    if (midi.type, midi.ticks_per_beat, len(midi.tracks)) != (entry["format"], 480, 1):
        problems.append(f"mido reads type {midi.type}, {midi.ticks_per_beat} ticks, "
                        f"{len(midi.tracks)} tracks")
    track = midi.tracks[0]
    metas = {m.type: m for m in track if m.is_meta}
    if "track_name" not in metas or metas["track_name"].name != entry["title"]:
        problems.append("track name differs")
    signature = metas.get("time_signature")
    if not signature or (signature.numerator, signature.denominator,
                         signature.clocks_per_click, signature.notated_32nd_notes_per_beat) != \
            (4, 4, 24, 8):
        problems.append(f"time signature {signature}")
    if "set_tempo" not in metas or metas["set_tempo"].tempo != entry["tempo"]:
        problems.append(f"tempo {metas.get('set_tempo')}, expected {entry['tempo']}")
    total = sum(m.time for m in track)
    if total != entry["tick_end"]:
        problems.append(f"deltas sum to {total}, expected {entry['tick_end']}")
    if not entry["clamped"]:
        beats = entry["tick_end"] / 480
        if abs(midi.length - entry["seconds"]) > 0.5e-6 * beats + 1e-12:
            problems.append(f"length {midi.length} s, region {entry['seconds']} s")
    return problems




def check_render(numpy, path, entry, soundfont, folder):
    out = os.path.join(folder, os.path.basename(path) + ".wav")
    run = subprocess.run(["fluidsynth", "-ni", "-o", "synth.default-soundfont=", "-g", "1",
                          "-R", "0", "-C", "0", "-r", "44100", "-F", out, soundfont, path],
                         capture_output=True, text=True)
    if run.returncode != 0 or not os.path.exists(out):
        return [f"fluidsynth exit {run.returncode}: {run.stderr.strip()}"]
    with wave.open(out, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        frames = numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    left = frames[0::channels].astype(float) / 32768
    seconds_per_tick = entry["tempo"] / 1e6 / 480
    problems = []
    for key, on, off in entry["notes"]:
        start = int((on * seconds_per_tick + 0.020) * rate)
        stop = int((off * seconds_per_tick - 0.020) * rate)
        if stop - start < rate // 50:
            continue
        want = 441 * 2 ** ((key - 69) / 12)
        got = peak_frequency(numpy, left[start:stop], rate)
        if abs(got - want) > 0.015 * want:
            problems.append(f"key {key} at tick {on}: {got:.2f} Hz, expected {want:.2f} Hz")
    last_off = max(off for _, _, off in entry["notes"])
    quiet_from = int((last_off * seconds_per_tick + 0.050) * rate)
    tail = left[quiet_from:]
    if len(tail) and numpy.max(numpy.abs(tail)) > 1e-3:
        problems.append(f"sound after the last note: {numpy.max(numpy.abs(tail)):.4f}")
    if not len(left[:quiet_from]) or numpy.max(numpy.abs(left[:quiet_from])) < 0.05:
        problems.append("the render is silent")
    return problems


def main():
    require_tools(("midicsv", "fluidsynth"))
    try:
        import mido  # noqa: F401
        import numpy
    except ImportError as error:
        skip(f"python3 module missing ({error}); Debian's python3-mido and python3-numpy")

    with tempfile.TemporaryDirectory() as folder:
        if not write_files(sys.argv[1], "MidiFilesForOutsideCheck.*", "BL_MIDI_CHECK_DIR", folder):
            return 1
        soundfont = os.path.join(folder, "test.sf2")
        subprocess.run([sys.executable, MAKE_SF2, soundfont], check=True)
        failed = 0
        entries = read_manifest(folder)
        for entry in entries:
            path = os.path.join(folder, entry["name"])
            problems = check_midicsv(path, entry) + check_mido(path, entry)
            if entry["render"]:
                problems += check_render(numpy, path, entry, soundfont, folder)
            for problem in problems:
                print(f"{entry['name']}: {problem}")
            failed += bool(problems)
        rendered = sum(e["render"] for e in entries)
        print(f"{len(entries)} files read by midicsv and mido, {rendered} rendered; "
              f"{failed} with problems")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
