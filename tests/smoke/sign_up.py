#!/usr/bin/python3
"""A new account on a practice server that shows codes (--show-codes), signed up
through the server's own protocol: the mobile number, the one-time code from the
server's notice, a nickname. Prints the session token (or writes it to TOKEN_FILE).

Usage: sign_up.py PORT MOBILE NICKNAME [TOKEN_FILE]
Also a module: sign_up(port, mobile, nickname) -> token.
"""
import re
import socket
import struct
import sys
import time


def short_frame(op, sub, length, fields=()):
    frame = bytearray(length)
    frame[0] = 0xC1
    frame[2:4] = struct.pack("<H", length)
    frame[4] = op
    frame[6] = sub
    for offset, data in fields:
        frame[offset:offset + len(data)] = data
    return bytes(frame)


def read_until(sock, wanted, timeout=20.0):
    """Reads whole frames until wanted(op, sub, frame) is true; returns that frame."""
    sock.settimeout(timeout)
    buffer = b""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        data = sock.recv(65536)
        if not data:
            break
        buffer += data
        while len(buffer) >= 5:
            if buffer[0] == 0xC1:
                if len(buffer) < 7:
                    break
                length, op, sub = struct.unpack("<H", buffer[2:4])[0], buffer[4], buffer[6]
            elif buffer[0] == 0xC2:
                length, op, sub = struct.unpack(">H", buffer[1:3])[0], buffer[3], buffer[4]
            else:
                raise RuntimeError("the server sent bytes that are no frame")
            if length < 5 or len(buffer) < length:
                break
            frame, buffer = buffer[:length], buffer[length:]
            if wanted(op, sub, frame):
                return frame
    raise RuntimeError("the server did not answer as expected")


def sign_up(port, mobile, nickname, host="127.0.0.1"):
    with socket.create_connection((host, port), timeout=20) as s:
        s.sendall(short_frame(0xF1, 0x00, 20, [(7, mobile.encode())]))
        notice = read_until(s, lambda op, sub, f: op == 0xF2 and sub == 0x00 and b"code" in f)
        code = int(re.search(rb"(\d{4,6})", notice[9:]).group(1))
        s.sendall(short_frame(0xF1, 0x06, 12, [(8, struct.pack("<i", code))]))
        token = read_until(s, lambda op, sub, f: op == 0xF2 and sub == 0x07)[8:40].decode()
        s.sendall(short_frame(0xF1, 0x08, 16, [(7, nickname.encode())]))
        read_until(s, lambda op, sub, f: op == 0xF2 and sub == 0x0A and nickname.encode() in f)
    return token


def main():
    token = sign_up(int(sys.argv[1]), sys.argv[2], sys.argv[3])
    if len(sys.argv) > 4:
        with open(sys.argv[4], "w") as f:
            f.write(token)
    else:
        print(token)
    return 0


if __name__ == "__main__":
    sys.exit(main())
