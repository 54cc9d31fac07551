"""A second reckoning of the waveform view's zoom and wheel tables.

Each line of argv[1] is one case; the answer to each is printed on its own line:
  centred SIZE FACTOR CENTRE WIDTH STEREO  -> START END   (Zoom In / Out's view)
  wheel START END SIZE WIDTH DELTA STEREO  -> START END
  zoomin FACTOR                            -> panel text after Zoom In
  zoom FACTOR                              -> panel text after the other zooms
  pace LENGTH RATE WIDTH BITS              -> cursor step and interval in ms
Python's round() takes halves to the even neighbour, as the editor must.
"""
import sys


def clamp(start, end, size, stereo):
    if start < 0:
        end -= start
        start = 0
    if end > size:
        start -= end - size
        end = size
    start = max(start, 0)
    if stereo:
        start -= start % 4
    return start, end


def centred(size, factor, centre, width, stereo):
    c = centre / width * size / 2
    h = size / (4 * factor)
    return clamp(2 * round(c - h), 2 * round(c + h), size, stereo)


def wheel(start, end, size, width, delta, stereo):
    step = (end - start) // width * delta
    return clamp(start + step, end + step, size, stereo)


def step_for(d):
    for bound, step in ((0.1, 1), (0.4, 2), (0.8, 4), (1.4, 8), (2.0, 16)):
        if d <= bound:
            return step
    return 32


def pace(length, rate, width, bits):
    step = step_for(rate / (length / (bits / 8)))
    return step, round(length / rate / width * 1000 * step)


def answer(words):
    kind, args = words[0], words[1:]
    if kind == "centred":
        size, factor, centre, width, stereo = args
        return "%d %d" % centred(int(size), float(factor), int(centre), int(width), stereo == "1")
    if kind == "wheel":
        start, end, size, width, delta, stereo = (int(a) for a in args)
        return "%d %d" % wheel(start, end, size, width, delta, stereo == 1)
    if kind == "zoomin":
        return "x%2d.0" % round(float(args[0]))
    if kind == "zoom":
        return "x%.1f" % float(args[0])
    if kind == "pace":
        return "%d %d" % pace(*(int(a) for a in args))
    raise SystemExit("unknown case: " + kind)


for line in sys.argv[1].splitlines():
    if line.strip():
        print(answer(line.split()))
