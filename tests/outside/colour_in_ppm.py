"""Exit 0 when a binary PPM shows the colour R G B over a few hundred pixels spread
over more than 20 rows, else 1; says what it found."""
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    # Header: magic, width, height, maxval, separated by blanks; comments start with #.
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("not an 8-bit binary PPM: %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def main():
    path, colour = sys.argv[1], bytes(int(v) for v in sys.argv[2:5])
    width, height, pixels = read_ppm(path)
    count, rows = 0, set()
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        hits = sum(1 for x in range(0, len(row), 3) if row[x:x + 3] == colour)
        if hits:
            count += hits
            rows.add(y)
    print("colour pixels %d over %d rows of %dx%d" % (count, len(rows), width, height))
    sys.exit(0 if count >= 300 and len(rows) > 20 else 1)


main()
