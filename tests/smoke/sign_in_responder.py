#!/usr/bin/python3
"""A scripted loopback game server for the sign-in smoke test.

Listens on 127.0.0.1 (or ::1 with FAMILY 6) at an ephemeral port (written to
PORT_FILE), serves one client and answers:
  F1/00 (mobile)        -> F1/09 (show the code entry) and a notice
  F1/06 (one-time code) -> F2/07 (a token), F2/0A (a profile), F2/09 (login: home),
                           F1/0A (one table type)
  F1/01 (token login)   -> F2/0A (a profile), F2/09 (login: home), F1/0A
Every frame received is logged to LOG_FILE as "OP/SUB hex". Ends when the client
disconnects or after TIMEOUT seconds.
Usage: sign_in_responder.py PORT_FILE LOG_FILE [TIMEOUT [FAMILY]]
"""
import socket
import struct
import sys
import time

from sign_up import short_frame  # the frame layout, written once

TOKEN = b"SmokeTestToken0123456789abcdefgh"   # 32 characters


def replies(op, sub, frame):
    if (op, sub) == (0xF1, 0x00):
        mobile = frame[7:20].split(b"\0")[0]
        return [short_frame(0xF1, 0x09, 8, [(7, b"\x01")]),
                short_frame(0xF2, 0x00, 64, [(7, b"\x01"), (8, b"\x08"), (9, b"Code sent to " + mobile)])]
    profile = [(37, b"09171234567"), (110, b"Smoke"), (120, struct.pack("<i", 10042)),
               (128, struct.pack("<f", 12.5)), (144, struct.pack("<f", 2.0))]
    home = [short_frame(0xF2, 0x0A, 157, profile),
            short_frame(0xF2, 0x09, 36, [(7, b"\x01"), (28, struct.pack("<f", 12.5))]),
            short_frame(0xF1, 0x0A, 19, [(7, b"\x01"), (8, b"\x00"), (9, b"Bronze")])]
    if (op, sub) == (0xF1, 0x06):
        return [short_frame(0xF2, 0x07, 41, [(7, b"\x01"), (8, TOKEN)])] + home
    if (op, sub) == (0xF1, 0x01):
        return home
    return []


def frames(buffer):
    """Splits whole frames off the front of buffer; returns (frames, rest)."""
    out = []
    while len(buffer) >= 3:
        if buffer[0] == 0xC1:
            if len(buffer) < 7:
                break
            length = struct.unpack("<H", buffer[2:4])[0]
            op_at, sub_at = 4, 6
        elif buffer[0] == 0xC2:
            length = struct.unpack(">H", buffer[1:3])[0]
            op_at, sub_at = 3, 4
        else:
            raise ValueError("unframeable bytes")
        if length < 5 or len(buffer) < length:
            break
        frame, buffer = buffer[:length], buffer[length:]
        out.append((frame[op_at], frame[sub_at], frame))
    return out, buffer


def main():
    port_file, log_file = sys.argv[1], sys.argv[2]
    timeout = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
    v6 = len(sys.argv) > 4 and sys.argv[4] == "6"
    listener = socket.socket(socket.AF_INET6 if v6 else socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("::1" if v6 else "127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(timeout)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    import os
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
