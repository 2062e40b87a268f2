#!/usr/bin/env python3
"""Writes a well-formed replay file just under the reader's 64 MiB cap, every record one
frame of one kind: `keepalive` (the smallest frame there is) or `notice` (a notice of 250
letters). Usage: craft_replay.py KIND PATH"""
import struct
import sys
import zlib

CAP = 64 << 20
LIMIT = CAP - (2 << 20)


def record(body):
    return struct.pack('<II', len(body), zlib.crc32(body) & 0xFFFFFFFF) + body


def text(s):
    b = s.encode()
    return struct.pack('<H', len(b)) + b


def short_frame(opcode, sub, payload=b''):
    return bytes([0xC1, 0]) + struct.pack('<H', 7 + len(payload)) + bytes([opcode, 0, sub]) + payload


def main():
    kind, path = sys.argv[1], sys.argv[2]
    frame = {
        'keepalive': short_frame(0xF2, 0x01),
        'notice': short_frame(0xF2, 0x00, bytes([1, 0]) + b'Y' * 250 + b'\0'),
    }[kind]
    header = (bytes([1]) + text('0.9.0') + struct.pack('<q', 1760000000) + text('Club') + bytes([0])
              + text('Ana') + text('Ben') + text('Cy') + struct.pack('<I', 7))
    out = bytearray(b'KVRP' + struct.pack('<HH', 1, 0))
    out += record(header)
    at = 0
    while len(out) < LIMIT:
        out += record(bytes([2]) + struct.pack('<I', at) + frame)
        at += 1
    with open(path, 'wb') as f:
        f.write(out)
    print(len(out), at)


if __name__ == '__main__':
    main()
