#!/usr/bin/env python3
"""Point files by python3's struct, apart from the program's codec.

  point_file.py write OUT COUNT LENGTH [POS:TAG ...]
      FoundCount, then records 0.. from the list (strength POS * 2 + 1, enabled 1,
      locked POS % 2, the tag, reserved 7), zero-filled or cut to LENGTH bytes.
  point_file.py read FILE N
      The size, the count and the first N records as "pos strength en lock tag res".
"""

import struct
import sys


def write(out, count, length, records):
    data = struct.pack("<i", count)
    for item in records:
        pos, tag = (int(x) for x in item.split(":"))
        data += struct.pack("<IiBBBB", pos, pos * 2 + 1, 1, pos % 2, tag, 7)
    data = data[:length] + bytes(max(0, length - len(data)))
    with open(out, "wb") as f:
        f.write(data)


def read(path, n):
    with open(path, "rb") as f:
        data = f.read()
    print(len(data), struct.unpack_from("<i", data, 0)[0])
    for i in range(n):
        print(*struct.unpack_from("<IiBBBB", data, 4 + 12 * i))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:])
    else:
        read(sys.argv[2], int(sys.argv[3]))
