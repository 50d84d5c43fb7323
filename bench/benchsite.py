"""What the whole-program benchmarks share: a display to run in and the
project's test site, started and waited for."""

import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "tests", "testsite", "server.py")


class BenchError(Exception):
    pass


class Display:
    """The caller's display, or an Xvfb of our own when there is none."""

    def __enter__(self):
        self.xvfb = None
        if os.environ.get("DISPLAY"):
            return os.environ["DISPLAY"]
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten",
                                      "tcp", "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as number:
            display = number.readline().strip()
        if not display:
            raise BenchError("Xvfb did not start")
        return f":{display}"

    def __exit__(self, *exc):
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()


def start_site(directory, site_folder, *options):
    """The test site serving `site_folder` with `options`, once it says it is
    ready, and what it said (its ports, its log)."""
    ready = os.path.join(directory, "ready.json")
    process = subprocess.Popen([sys.executable, SERVER, site_folder, "--ready-file", ready,
                                "--parent", str(os.getpid()), *map(str, options)], stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while not os.path.exists(ready):
        if process.poll() is not None or time.monotonic() > deadline:
            raise BenchError("the test site did not start")
        time.sleep(0.05)
    with open(ready, encoding="utf-8") as line:
        return process, json.load(line)
