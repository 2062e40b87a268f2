#!/usr/bin/python3
"""A loopback stand-in server for the install test: accepts one client on
127.0.0.1 at an ephemeral port (written to PORT_FILE) and assigns it a session token
at once (F2/07), so the client writes its token file. Ends when the client goes or
after TIMEOUT seconds.
Usage: token_responder.py PORT_FILE [TIMEOUT]
"""
import socket
import struct
import sys
import time

TOKEN = b"InstallTestToken0123456789abcdef"   # 32 characters


def token_frame():
    frame = bytearray(41)
    frame[0] = 0xC1
    frame[2:4] = struct.pack("<H", len(frame))
    frame[4] = 0xF2
    frame[6] = 0x07
    frame[7] = 1
    frame[8:8 + len(TOKEN)] = TOKEN
    return bytes(frame)


def main():
    port_file = sys.argv[1]
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    deadline = time.monotonic() + timeout
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    import os
    os.rename(port_file + ".tmp", port_file)
    server.settimeout(max(0.1, deadline - time.monotonic()))
    try:
        client, _ = server.accept()
    except socket.timeout:
        return 1
    client.sendall(token_frame())
    client.settimeout(0.5)
    while time.monotonic() < deadline:
        try:
            if not client.recv(4096):
                break
        except socket.timeout:
            continue
        except OSError:
            break
    return 0


if __name__ == "__main__":
    sys.exit(main())
