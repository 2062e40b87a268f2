#!/usr/bin/env python3
"""How long a person waits: the real client in a real X window against the real
practice server, on loopback, timed from what the client logs (--log-level 4; every
line is stamped as it arrives on the client's stderr).

Rows (the median and the worst of --runs runs each, in seconds):
  token-home       the program started with a saved token, server listening -> home drawn
  no-token-mobile  the program started without a token, server listening    -> mobile-number screen drawn
  restart-home     at home, the server restarted (stopped, started again)    -> home again, from its
                   "listening" line
  away-home        at home, the server away for --away seconds, then back    -> home again, likewise
  table-card       home in the practice room the client started (or, with --server-args, one started
                   here), a table chosen in the picker by a click            -> the table drawn with the
                   deal's first card (the deal's frames come in the same write as the table's)

Run it inside an X server, for example:
  xvfb-run -a -s "-screen 0 1600x1000x24" bench/time_to_play.py build --runs 7
A build whose client cannot start a practice room (an older one) gets the server this
script starts, with the same options make play gives it (--server-args).
"""
import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


# Signing up goes through the practice server's own protocol, as the smoke tests do.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "smoke"))
from sign_up import sign_up  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# ---- processes -----------------------------------------------------------------------------

class Stamped:
    """A process whose output lines are kept with the monotonic time they arrived."""

    def __init__(self, argv, cwd, env, stream="stderr"):
        self.t0 = time.monotonic()
        kwargs = {"stdout": subprocess.PIPE, "stderr": subprocess.STDOUT} if stream == "stdout" else \
                 {"stdout": subprocess.DEVNULL, "stderr": subprocess.PIPE}
        self.proc = subprocess.Popen(argv, cwd=cwd, env=env, **kwargs)
        self.lines = []
        self.cond = threading.Condition()
        pipe = self.proc.stdout if stream == "stdout" else self.proc.stderr
        self.reader = threading.Thread(target=self._read, args=(pipe,), daemon=True)
        self.reader.start()

    def _read(self, pipe):
        for raw in iter(pipe.readline, b""):
            with self.cond:
                self.lines.append((time.monotonic(), raw.decode(errors="replace").rstrip("\n")))
                self.cond.notify_all()

    def wait_line(self, pattern, after=0.0, timeout=60.0):
        """The time of the first line after `after` that contains pattern."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for t, line in self.lines:
                    if t >= after and pattern in line:
                        return t
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None and not self.reader.is_alive():
                    raise RuntimeError("no line '%s'" % pattern)
                self.cond.wait(min(left, 0.5))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def start_server(build, port, db, extra):
    server = Stamped([os.path.join(build, "server", "korvane-server"), "--listen", "127.0.0.1:%d" % port,
                      "--db", db, "--show-codes"] + extra, cwd=os.path.dirname(db), env=dict(os.environ),
                     stream="stdout")
    server.wait_line("listening on", timeout=30)
    return server


def client_env(port=None):
    env = dict(os.environ)
    env.update({"SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": "dummy"})
    env.pop("SDL_RENDER_DRIVER", None)
    env.pop("KORVANE_SERVER", None)
    if port is not None:
        env["KORVANE_PRACTICE_PORT"] = str(port)
    return env


def start_client(build, work, args, env):
    os.makedirs(work, exist_ok=True)
    res = os.path.join(work, "res")
    if not os.path.exists(res):
        os.symlink(os.path.join(build, "res"), res)
    return Stamped([os.path.join(build, "korvane"), "--log-level", "4"] + args, cwd=work, env=env)


def click(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], check=True)


def find_window():
    for _ in range(100):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvane"], capture_output=True,
                             text=True).stdout.split()
        if out:
            return out[-1]
        time.sleep(0.1)
    raise RuntimeError("no window")


# ---- the rows ---------------------------------------------------------------------------------

def run_start(build, base, run, token):
    """Start with (token) or without a token: to home (10) or to the mobile screen (3)."""
    port = free_port()
    db = os.path.join(base, "start-%d-%s.db" % (run, bool(token)))
    server = start_server(build, port, db, [])
    try:
        work = os.path.join(base, "start-%d-%s" % (run, bool(token)))
        if token:
            os.makedirs(work, exist_ok=True)
            with open(os.path.join(work, "token"), "w") as f:
                f.write(sign_up(port, "0917%07d" % (1000 + run), "Bench%d" % run))
        client = start_client(build, work, ["--server", "127.0.0.1:%d" % port], client_env())
        try:
            return client.wait_line("screen %d drawn" % (10 if token else 3)) - client.t0
        finally:
            client.stop()
    finally:
        server.stop()


def run_return(build, base, run, away):
    """At home, the server stops and comes back after `away` seconds: to home again."""
    port = free_port()
    db = os.path.join(base, "return-%d-%s.db" % (run, away))
    server = start_server(build, port, db, [])
    work = os.path.join(base, "return-%d-%s" % (run, away))
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "token"), "w") as f:
        f.write(sign_up(port, "0918%07d" % (1000 + run), "Back%d" % run))
    client = start_client(build, work, ["--server", "127.0.0.1:%d" % port], client_env())
    try:
        client.wait_line("screen 10 drawn")
        server.stop()
        client.wait_line("screen 1 drawn")
        time.sleep(away)
        server = start_server(build, port, db, [])
        back = server.wait_line("listening on")
        return client.wait_line("screen 10 drawn", after=back) - back
    finally:
        client.stop()
        server.stop()


def run_table(build, base, run, server_args):
    """Home in a practice room, then a click on Create Game and on the first table type."""
    port = free_port()
    work = os.path.join(base, "table-%d" % run)
    os.makedirs(work, exist_ok=True)
    db = os.path.join(work, "korvane.db")
    # An account in the room's database, and its token beside the client.
    server = start_server(build, port, db, [])
    with open(os.path.join(work, "token"), "w") as f:
        f.write(sign_up(port, "0919%07d" % (1000 + run), "Table%d" % run))
    server.stop()
    own = None
    if server_args is not None:
        own = start_server(build, port, db, server_args)
        client = start_client(build, work, ["--server", "127.0.0.1:%d" % port], client_env())
    else:
        client = start_client(build, work, [], client_env(port))
    try:
        client.wait_line("screen 10 drawn")
        window = find_window()
        time.sleep(0.5)
        click(window, 691, 380)   # Create Game
        client.wait_line("screen 13 drawn")
        time.sleep(0.3)
        chosen = time.monotonic()
        click(window, 640, 380)   # the picker's first slot
        return client.wait_line("screen 21 drawn", after=chosen) - chosen
    finally:
        client.stop()
        if own:
            own.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="a build folder with korvane, server/korvane-server and res/")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--away", type=float, default=5.0, help="seconds the server stays away in away-home")
    parser.add_argument("--server-args", default=None,
                        help="start the table row's server here with these options instead of letting the "
                             "client start its practice room (for a client that cannot)")
    parser.add_argument("--rows", default="token-home,no-token-mobile,restart-home,away-home,table-card")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("time_to_play: no X display (run it under xvfb-run)")
    build = os.path.abspath(args.build)
    server_args = None if args.server_args is None else args.server_args.split()
    rows = {
        "token-home": lambda base, r: run_start(build, base, r, True),
        "no-token-mobile": lambda base, r: run_start(build, base, r, False),
        "restart-home": lambda base, r: run_return(build, base, r, 0.0),
        "away-home": lambda base, r: run_return(build, base, r, args.away),
        "table-card": lambda base, r: run_table(build, base, r, server_args),
    }
    base = tempfile.mkdtemp(prefix="time-to-play-")
    try:
        print("%-16s %8s %8s   runs (s)" % ("row", "median", "worst"))
        for name in args.rows.split(","):
            times = [rows[name](base, r) for r in range(args.runs)]
            print("%-16s %8.3f %8.3f   %s" % (name, statistics.median(times), max(times),
                                              " ".join("%.3f" % t for t in times)), flush=True)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
