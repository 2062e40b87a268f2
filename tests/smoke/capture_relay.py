#!/usr/bin/env python3
"""A loopback relay that keeps a copy of every byte between a client and a server:
what an eavesdropper on the network between them would see.

Usage: capture_relay.py PORT_FILE SERVER_PORT CAPTURE_PREFIX
Listens on 127.0.0.1 at a free port (written to PORT_FILE once it listens), relays
each connection to 127.0.0.1:SERVER_PORT, and appends what the client sent to
CAPTURE_PREFIX.up and what the server sent to CAPTURE_PREFIX.down. Runs until killed.
"""
import os
import socket
import sys
import threading

port_file, server_port, prefix = sys.argv[1], int(sys.argv[2]), sys.argv[3]
lock = threading.Lock()


def pipe(src, dst, path):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            with lock, open(path, "ab") as f:
                f.write(data)
            dst.sendall(data)
    except OSError:
        pass
    for s in (src, dst):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
with open(port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
while True:
    client, _ = listener.accept()
    try:
        server = socket.create_connection(("127.0.0.1", server_port), timeout=5)
        server.settimeout(None)
    except OSError:
        client.close()
        continue
    threading.Thread(target=pipe, args=(client, server, prefix + ".up"), daemon=True).start()
    threading.Thread(target=pipe, args=(server, client, prefix + ".down"), daemon=True).start()
