"""Prints what Python's own wave and aifc modules read from each file, one JSON object
per line: nchannels, sampwidth, framerate, nframes and the frames as hex, in the
file's own byte order. The kind is taken from the file's first four bytes, not its
name. Exit status 77 when a module is missing (the caller skips), 1 on a bad file.
"""

import json
import sys
import warnings


def open_reader(path):
    with open(path, "rb") as f:
        magic = f.read(4)
    if magic == b"RIFF":
        import wave
        return wave.open(path, "rb")
    if magic == b"FORM":
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            import aifc
        return aifc.open(path, "rb")
    raise ValueError("neither RIFF nor FORM: " + repr(magic))


def describe(path):
    reader = open_reader(path)
    try:
        params = reader.getparams()
        frames = reader.readframes(params.nframes)
    finally:
        reader.close()
    return {
        "file": path,
        "nchannels": params.nchannels,
        "sampwidth": params.sampwidth,
        "framerate": params.framerate,
        "nframes": params.nframes,
        "frames": frames.hex(),
    }


def main(paths):
    for path in paths:
        try:
            print(json.dumps(describe(path)))
        except ImportError as e:
            print("python3 lacks a module: %s" % e, file=sys.stderr)
            return 77
        except Exception as e:  # a file the module refuses is a failed check
            print("%s: %s" % (path, e), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
