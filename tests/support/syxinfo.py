"""Prints what Debian's python3-mido reads from a .syx file with mido.read_syx_file:
one line per message, its length in bytes (F0 and F7 included) and "framed" when it is
a system-exclusive message of F0, data bytes below 80h and F7, else "unframed". Exit
status 77 when mido is missing (the caller skips).
"""

import sys

try:
    import mido
except ImportError:
    print("python3-mido is not installed (Debian package python3-mido)", file=sys.stderr)
    sys.exit(77)


def main():
    for message in mido.read_syx_file(sys.argv[1]):
        raw = message.bin()
        framed = (message.type == "sysex" and len(raw) >= 2 and raw[0] == 0xF0
                  and raw[-1] == 0xF7 and all(b < 0x80 for b in raw[1:-1]))
        print(len(raw), "framed" if framed else "unframed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
