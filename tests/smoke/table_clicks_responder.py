#!/usr/bin/python3
"""A scripted loopback game server for the table clicks smoke test.

Signs the client in as sign_in_responder.py does, then seats it at a running table
instead of sending it home: seat 0 with six cards in the hand, a meld at each seat
(the own one, the right seat's diamonds A 2 3 with id 6, the left seat's spades),
a king on each pile and the own turn. It answers nothing the client plays: every
frame received is logged to LOG_FILE as "OP/SUB hex", so the script reads what each
click sent. Ends when the client disconnects or after TIMEOUT seconds.
Usage: table_clicks_responder.py PORT_FILE LOG_FILE [TIMEOUT]
"""
import os
import socket
import struct
import sys
import time

from sign_in_responder import TOKEN, frames
from sign_up import short_frame

HAND = [(1, 3), (1, 4), (1, 5), (2, 9), (3, 9), (4, 7)]   # clubs 3 4 5, diamonds 9, hearts 9, spades 7
NAMES = [b"Ana", b"Ben", b"Cy"]


def cards(pairs):
    return b"".join(bytes(p) for p in pairs)


def meld(meld_id, seat, pairs):
    return short_frame(0xF3, 0x03, 12 + 2 * len(pairs),
                       [(7, bytes([meld_id, seat, 1, len(pairs)])), (12, cards(pairs))])


def table():
    out = [short_frame(0xF2, 0x06, 11, [(7, b"\x01\x00\x00\x00")])]   # reset, seat 0, no resume
    for seat, name in enumerate(NAMES):
        out.append(short_frame(0xF1, 0x03, 8 + len(name) + 1, [(7, bytes([seat])), (8, name)]))
    out.append(short_frame(0xF2, 0x05, 10, [(7, b"\x01\x01\x01")]))
    hand = bytearray(35)
    hand[8] = len(HAND)
    for i, (suit, rank) in enumerate(HAND):
        hand[9 + i] = suit
        hand[22 + i] = rank
    out.append(short_frame(0xF1, 0x00, 35, [(7, bytes(hand[7:]))]))
    out.append(meld(5, 0, [(3, 4), (3, 5), (3, 6)]))
    out.append(meld(6, 1, [(2, 3), (2, 1), (2, 2)]))
    out.append(meld(7, 2, [(4, 3), (4, 4), (4, 5)]))
    for seat, king in enumerate([(3, 13), (4, 13), (1, 13)]):
        out.append(short_frame(0xF3, 0x01, 11, [(7, bytes([seat])), (9, bytes(king))]))
    # The own turn, 10 minutes long, on the play screen.
    out.append(short_frame(0xF1, 0x02, 32, [(7, b"\x00"), (8, struct.pack("<I", 600000)), (12, b"\x02"),
                                            (16, struct.pack("<i", -1))]))
    out.append(short_frame(0xF2, 0x09, 36, [(7, b"\x02")]))   # login: back to a running table
    return out


def replies(op, sub, frame):
    if (op, sub) == (0xF1, 0x00):
        return [short_frame(0xF1, 0x09, 8, [(7, b"\x01")])]
    profile = [(37, b"09171234567"), (110, b"Ana"), (120, struct.pack("<i", 10042)),
               (128, struct.pack("<f", 12.5)), (144, struct.pack("<f", 2.0))]
    if (op, sub) == (0xF1, 0x06):
        return [short_frame(0xF2, 0x07, 41, [(7, b"\x01"), (8, TOKEN)]), short_frame(0xF2, 0x0A, 157, profile)] + table()
    return []


def main():
    port_file, log_file = sys.argv[1], sys.argv[2]
    timeout = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(timeout)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    deadline = time.monotonic() + timeout
    with open(log_file, "a", buffering=1) as log:
        conn, _ = listener.accept()
        log.write("connected\n")
        buffer = b""
        while time.monotonic() < deadline:
            conn.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                data = conn.recv(4096)
            except socket.timeout:
                break
            if not data:
                break
            got, buffer = frames(buffer + data)
            for op, sub, frame in got:
                log.write("%02X/%02X %s\n" % (op, sub, frame.hex()))
                for reply in replies(op, sub, frame):
                    conn.sendall(reply)
        log.write("closed\n")


if __name__ == "__main__":
    main()
