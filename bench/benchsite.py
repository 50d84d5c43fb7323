"""What the whole-program benchmarks share: a display to run in, the
project's test site started and waited for, the program's environment
against it, and the process tree a program started."""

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


def program_environment(display, site, home, config, base=None):
    """The environment of a program run against `site` on `display`, with
    `home` and its settings folder `config`, on top of `base` (this one's)."""
    return dict(os.environ if base is None else base, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=config,
                TALVERN_KR_HOST=site["kr"], TALVERN_US_HOST=site["us"], TALVERN_EXTRA_CERTIFICATE=site["cert"],
                WEBKIT_DISABLE_COMPOSITING_MODE="1", NO_AT_BRIDGE="1")


def process_tree(root):
    """`root` and every process below it, `root` first."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                # The command name may hold spaces; the fields after its ')' do not.
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, ()))
    return tree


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
