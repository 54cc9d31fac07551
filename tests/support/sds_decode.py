#!/usr/bin/env python3
"""Decodes MIDI Sample Dump Standard messages, written from the published standard
alone, to check the bytes our program sends.

Usage: sds_decode.py FILE.syx

FILE holds system-exclusive messages one after the other. One line per message:
  header CC NUMBER BITS PERIOD LENGTH LOOPSTART LOOPEND LOOPTYPE
  packet CC PP ok|bad
  request CC NUMBER
  ACK|NAK|CANCEL|WAIT CC PP
  other LENGTH
and at the end
  samples S1 S2 ...
the signed samples of every data packet after the last header, cut to its length. A
packet with the number of the packet before it is that packet sent again (after a NAK,
or when its ACK went missing): its words take the place of the earlier copy's.
Exit code 1 when the file is not a sequence of F0 ... F7 blocks with data below 80h.
"""

import sys

HANDSHAKES = {0x7F: "ACK", 0x7E: "NAK", 0x7D: "CANCEL", 0x7C: "WAIT"}


def blocks(data):
    """The F0 ... F7 messages; None when anything else is found."""
    out, at = [], 0
    while at < len(data):
        if data[at] != 0xF0:
            return None
        end = data.find(b"\xf7", at)
        if end < 0 or any(b >= 0x80 for b in data[at + 1:end]):
            return None
        out.append(data[at:end + 1])
        at = end + 1
    return out


def number(group):
    """A number sent as 7-bit bytes, least significant byte first."""
    return sum(b << (7 * i) for i, b in enumerate(group))


def word(group, bits):
    """One sample: the bytes' 7 bits each, concatenated high first, left-justified; the
    top `bits` of them are the sample in offset binary (0 is the most negative value)."""
    joined = 0
    for b in group:
        joined = joined << 7 | b
    value = joined >> (7 * len(group) - bits)
    return value - (1 << (bits - 1))


def main():
    with open(sys.argv[1], "rb") as f:
        messages = blocks(f.read())
    if messages is None:
        print("not a sequence of system-exclusive messages")
        return 1
    bits, length, packets, last = 16, 0, [], None
    for m in messages:
        kind = m[3] if len(m) > 4 and m[1] == 0x7E else None
        if kind == 0x01 and len(m) == 21:
            bits, length = m[6], number(m[10:13])
            packets, last = [], None
            print("header", m[2], number(m[4:6]), bits, number(m[7:10]), length,
                  number(m[13:16]), number(m[16:19]), m[19])
        elif kind == 0x02 and len(m) == 127:
            check = 0
            for b in m[1:125]:
                check ^= b
            print("packet", m[2], m[4], "ok" if (check & 0x7F) == m[125] else "bad")
            per = (bits + 6) // 7
            data = m[5:125]
            words = [word(data[i:i + per], bits) for i in range(0, 120 - per + 1, per)]
            if m[4] == last:
                packets[-1] = words
            else:
                packets.append(words)
            last = m[4]
        elif kind == 0x03 and len(m) == 7:
            print("request", m[2], number(m[4:6]))
        elif kind in HANDSHAKES and len(m) == 6:
            print(HANDSHAKES[kind], m[2], m[4])
        else:
            print("other", len(m))
    samples = [w for words in packets for w in words][:length]
    print("samples", *samples)
    return 0


if __name__ == "__main__":
    sys.exit(main())
