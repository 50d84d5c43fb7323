#!/usr/bin/env python3
"""Whole-program figures of TALVERN, measured from outside the program.

Usage: bench/program-bench.py [--talvern build/talvern] [--runs 5] [--chromium chromium]

Runs the test site (tests/site/server.py) and the program fresh for every run,
under the display in DISPLAY or under an Xvfb of its own, and reads the site's
request log (one JSON line per answer, stamped when the answer starts), the
program's window (xdotool) and /proc:

- start-up: process start to the Korean home requested, and to both homes
  requested. That the pages finished loading cannot be seen from outside.
- pair latency: a link followed in the US tab (keyboard: Tab to it, Enter),
  from the US page's request to the Korean counterpart's request. The mirrored
  navigation starts once the US page has finished loading, so this is that
  load, the mirroring decision and the start of the Korean load.
- without mirroring, two parts of that road on their own: the redirect
  turnaround (the US tab asks for /en-us/game/old/, gets a 302 and asks for
  the news page: one answer's round trip in one view, no page load), and the
  start of a navigation the program issues itself (the H key, Home, sent
  through XTEST, to the US home's request: no page load either).
- memory: resident (RSS), proportional (PSS) and private (USS) set size from
  /proc/PID/smaps_rollup, summed over the program and every process it
  started, with both home pages loaded. PSS and USS depend on what else runs:
  a page shared with any other process on the machine counts partly or not
  at all. So also the tree's distinct physical pages, from /proc/PID/pagemap
  (needs root): each page the tree maps, once, as if it ran alone; next to Debian's Chromium showing the same two pages in two
  tabs under the same display, its certificate trusted through an NSS database
  in a fresh home (certutil, Debian's libnss3-tools), certificate checks on.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVER = os.path.join(REPO, "tests", "site", "server.py")
QUIET_PERIOD = 2.0
TIMEOUT = 60.0
MIRRORING_ON_AFTER = 3.5  # the program switches mirroring on 3 s after start
MEMORY_AFTER_QUIET = 3.0  # both programs are measured this long after their last request
HEADING = (800, 140)  # on the first element of every page; Tab then walks the links
TABS_HOME_TO_NEWS_1 = 2  # "Section below", News 1
TABS_ARTICLE_TO_OLD = 7  # "Tab b", then to-home, to-news, to-article, to-kr-only, to-us-only, to-old
TABS_HOME_TO_NEWS = 6  # "Section below", News 1-3, to-home, to-news


class BenchError(Exception):
    pass


class RequestLog:
    def __init__(self, path, site):
        self._path = path
        self._names = {site["kr"]: "kr", site["us"]: "us"}
        self._seen = 0

    def _all(self):
        try:
            with open(self._path, encoding="utf-8") as log:
                entries = [json.loads(line) for line in log if line.strip()]
        except FileNotFoundError:
            return []
        return [dict(e, edition=self._names.get(e["host"], e["host"])) for e in entries if e["path"] != "/favicon.ico"]

    def expect(self, what, expected, any_order=False):
        """The requests after the last look, once there are as many as `expected` and no more come."""
        deadline = time.monotonic() + TIMEOUT
        last, changed = None, time.monotonic()
        while True:
            fresh = self._all()[self._seen:]
            if len(fresh) != last:
                last, changed = len(fresh), time.monotonic()
            if len(fresh) >= len(expected) and time.monotonic() - changed >= QUIET_PERIOD:
                break
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)
        got = [(e["edition"], e["path"]) for e in fresh]
        first = got[:len(expected)]
        if (sorted(first) if any_order else first) != (sorted(expected) if any_order else expected):
            raise BenchError(f"{what}: expected {expected}, the site saw {got}")
        self._seen += len(fresh)
        return fresh, time.monotonic() - changed


class Display:
    """The caller's display, or an Xvfb of our own when there is none."""

    def __enter__(self):
        self.xvfb = None
        if os.environ.get("DISPLAY"):
            return os.environ["DISPLAY"]
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                     pass_fds=(write,), stderr=subprocess.DEVNULL)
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


def children_map():
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    # The command name may hold spaces; the fields after its ')' do not.
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    return parents


def process_tree(root):
    parents = children_map()
    tree, frontier = [root], [root]
    while frontier:
        parent = frontier.pop()
        for pid, ppid in parents.items():
            if ppid == parent:
                tree.append(pid)
                frontier.append(pid)
    return tree


def memory_of_tree(root):
    """Summed RSS, PSS and USS in KiB, and the number of processes."""
    rss = pss = uss = count = 0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                fields = dict(line.split(":", 1) for line in rollup if ":" in line and not line.startswith(" "))
        except OSError:
            continue
        rss += int(fields["Rss"].split()[0])
        pss += int(fields["Pss"].split()[0])
        uss += int(fields["Private_Clean"].split()[0]) + int(fields["Private_Dirty"].split()[0])
        count += 1
    return {"rss": rss, "pss": pss, "uss": uss, "distinct": distinct_pages_kib(root), "processes": count}


PAGE = os.sysconf("SC_PAGE_SIZE")
PAGEMAP_CHUNK = 8192  # entries per read
PRESENT = 1 << 63
FRAME = (1 << 55) - 1


def resident_ranges(pid):
    """Page ranges of the mappings with anything resident; the rest of the address space is skipped."""
    ranges, current = [], None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            if mapping := re.match(r"([0-9a-f]+)-([0-9a-f]+) ", line):
                current = (int(mapping[1], 16) // PAGE, int(mapping[2], 16) // PAGE)
            elif line.startswith("Rss:") and int(line.split()[1]) > 0:
                ranges.append(current)
    return ranges


def distinct_pages_kib(root):
    """KiB of distinct physical pages mapped by the tree; None when the frame numbers are hidden (not root)."""
    frames = set()
    zero = bytes(PAGEMAP_CHUNK * 8)
    for pid in process_tree(root):
        try:
            fd = os.open(f"/proc/{pid}/pagemap", os.O_RDONLY)
            ranges = resident_ranges(pid)
        except OSError:
            continue
        try:
            for first, last in ranges:
                for page in range(first, last, PAGEMAP_CHUNK):
                    data = os.pread(fd, min(PAGEMAP_CHUNK, last - page) * 8, page * 8)
                    if data != zero[:len(data)]:
                        frames.update(e & FRAME for e in memoryview(data).cast("Q") if e & PRESENT)
        except OSError:
            pass  # the process ended while being read
        finally:
            os.close(fd)
    return None if 0 in frames else len(frames) * PAGE // 1024


def stop_tree(process):
    """Ends a program we started, then whatever it started that outlived it."""
    tree = process_tree(process.pid)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    for pid in tree[1:]:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def start_site(directory):
    ready = os.path.join(directory, "ready.json")
    process = subprocess.Popen([sys.executable, SERVER, os.path.join(directory, "site"), "--ready-file", ready,
                                "--parent", str(os.getpid())], stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while not os.path.exists(ready):
        if process.poll() is not None or time.monotonic() > deadline:
            raise BenchError("the test site did not start")
        time.sleep(0.05)
    with open(ready, encoding="utf-8") as line:
        site = json.load(line)
    return process, site, RequestLog(site["log"], site)


def xdotool(display, *args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True,
                          env=dict(os.environ, DISPLAY=display)).stdout


def main_window(display, process):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid), "--name", "TALVERN"],
                               capture_output=True, text=True, env=dict(os.environ, DISPLAY=display)).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise BenchError("no window of the program showed up")


class KeyPress:
    """One key through XTEST from this process, so that the moment it is sent is known to the millisecond
    (xdotool would add its own start-up to the figure)."""

    def __init__(self, display):
        self._x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self._xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XStringToKeysym.restype = ctypes.c_ulong
        self._x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._display = self._x11.XOpenDisplay(display.encode())
        if not self._display:
            raise BenchError(f"cannot open display {display}")

    def press(self, key):
        """Presses and releases `key`; returns the time the press was sent."""
        code = self._x11.XKeysymToKeycode(self._display, self._x11.XStringToKeysym(key.encode()))
        sent = time.time()
        for down in (True, False):
            self._xtst.XTestFakeKeyEvent(self._display, code, down, 0)
            self._x11.XSync(self._display, False)
        return sent

    def close(self):
        self._x11.XCloseDisplay(self._display)


def follow_link(display, window, tabs):
    xdotool(display, "mousemove", "--window", window, *HEADING, "click", "1")
    time.sleep(0.3)
    xdotool(display, "key", "--delay", "60", *["Tab"] * tabs)
    time.sleep(0.3)
    xdotool(display, "key", "Return")


def run_talvern(talvern, display, directory):
    site_process, site, log = start_site(directory)
    home_dir = os.path.join(directory, "home")
    os.makedirs(os.path.join(home_dir, ".config"))
    env = dict(os.environ, DISPLAY=display, HOME=home_dir, XDG_CONFIG_HOME=os.path.join(home_dir, ".config"),
               TALVERN_KR_HOST=site["kr"], TALVERN_US_HOST=site["us"], TALVERN_EXTRA_CERTIFICATE=site["cert"],
               WEBKIT_DISABLE_COMPOSITING_MODE="1", NO_AT_BRIDGE="1")
    started = time.time()
    program = subprocess.Popen([talvern], env=env, cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = main_window(display, program)
        time.sleep(max(0.0, started + MIRRORING_ON_AFTER - time.time()))
        homes, quiet_for = log.expect("start-up", [("kr", "/ko-kr/game/"), ("us", "/en-us/game/")])
        time.sleep(max(0.0, MEMORY_AFTER_QUIET - quiet_for))
        memory = memory_of_tree(program.pid)

        follow_link(display, window, TABS_HOME_TO_NEWS_1)
        pair, _ = log.expect("link", [("us", "/en-us/game/news/1?tab=a"), ("kr", "/ko-kr/game/news/1?tab=a")])
        follow_link(display, window, TABS_ARTICLE_TO_OLD)
        chain, _ = log.expect("redirected link", [("us", "/en-us/game/old/"), ("us", "/en-us/game/news/"),
                                                  ("kr", "/ko-kr/game/news/")])
        xdotool(display, "mousemove", "--window", window, *HEADING, "click", "1")
        time.sleep(0.3)
        keys = KeyPress(display)
        key_sent = keys.press("h")
        keys.close()
        home, _ = log.expect("H key", [("us", "/en-us/game/"), ("kr", "/ko-kr/game/")])
        follow_link(display, window, TABS_HOME_TO_NEWS)
        news, _ = log.expect("news link", [("us", "/en-us/game/news/"), ("kr", "/ko-kr/game/news/")])
        return {
            "startup_kr": homes[0]["time"] - started,
            "startup_both": homes[1]["time"] - started,
            "pair_article": pair[1]["time"] - pair[0]["time"],
            "pair_news": news[1]["time"] - news[0]["time"],
            "pair_redirected": chain[2]["time"] - chain[1]["time"],
            "pair_home": home[1]["time"] - home[0]["time"],
            "redirect": chain[1]["time"] - chain[0]["time"],
            "navigation_start": home[0]["time"] - key_sent,
            **memory,
        }
    finally:
        stop_tree(program)
        site_process.terminate()
        site_process.wait()


def run_chromium(chromium, display, directory):
    site_process, site, log = start_site(directory)
    home = os.path.join(directory, "chromium-home")
    nssdb = os.path.join(home, ".pki", "nssdb")
    os.makedirs(nssdb)
    # Trusted as a peer for this fresh home only; every other check stays on.
    subprocess.run(["certutil", "-d", f"sql:{nssdb}", "-N", "--empty-password"], check=True)
    subprocess.run(["certutil", "-d", f"sql:{nssdb}", "-A", "-t", "P,,", "-n", "TALVERN test site", "-i", site["cert"]],
                   check=True)
    flags = ["--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={os.path.join(home, 'profile')}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    browser = subprocess.Popen([chromium, *flags, site["kr_home"], site["us_home"]], env=env, cwd=directory,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        _, quiet_for = log.expect("Chromium", [("kr", "/ko-kr/game/"), ("us", "/en-us/game/")], any_order=True)
        time.sleep(max(0.0, MEMORY_AFTER_QUIET - quiet_for))
        return memory_of_tree(browser.pid)
    finally:
        stop_tree(browser)
        site_process.terminate()
        site_process.wait()


def summary(values, scale, unit):
    scaled = [v * scale for v in values]
    return f"{statistics.median(scaled):9.1f} {min(scaled):9.1f} {max(scaled):9.1f}  {unit}"


def main():
    parser = argparse.ArgumentParser(description="Start-up, pair latency and memory of the whole program.")
    parser.add_argument("--talvern", default=os.path.join(REPO, "build", "talvern"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--chromium", default="chromium", help="the browser to compare memory with")
    args = parser.parse_args()

    with Display() as display, tempfile.TemporaryDirectory(prefix="talvern-bench-") as directory:
        talvern_runs, chromium_runs = [], []
        for run in range(args.runs):
            talvern_runs.append(run_talvern(os.path.abspath(args.talvern), display, os.path.join(directory, f"t{run}")))
            chromium_runs.append(run_chromium(args.chromium, display, os.path.join(directory, f"c{run}")))
            print(f"run {run + 1}/{args.runs}: talvern {talvern_runs[-1]}, chromium {chromium_runs[-1]}",
                  file=sys.stderr, flush=True)

    def column(runs, key):
        return [r[key] for r in runs]

    print(f"{args.runs} runs, {os.cpu_count()} CPUs, display {display}")
    print(f"{'':52} {'median':>9} {'min':>9} {'max':>9}")
    rows = [
        ("start-up: process start -> Korean home requested", column(talvern_runs, "startup_kr"), 1000, "ms"),
        ("start-up: process start -> both homes requested", column(talvern_runs, "startup_both"), 1000, "ms"),
        ("pair: US news/1?tab=a requested -> Korean requested", column(talvern_runs, "pair_article"), 1000, "ms"),
        ("pair: US news/ requested -> Korean requested", column(talvern_runs, "pair_news"), 1000, "ms"),
        ("pair: same, reached through old/ (302)", column(talvern_runs, "pair_redirected"), 1000, "ms"),
        ("pair: US home requested -> Korean requested", column(talvern_runs, "pair_home"), 1000, "ms"),
        ("no mirroring: US old/ (302) -> US news/ requested", column(talvern_runs, "redirect"), 1000, "ms"),
        ("no mirroring: H key sent -> US home requested", column(talvern_runs, "navigation_start"), 1000, "ms"),
    ]
    for name, runs in (("TALVERN", talvern_runs), ("Chromium", chromium_runs)):
        for key, label in (("rss", "RSS"), ("pss", "PSS"), ("uss", "USS"), ("distinct", "distinct pages")):
            if None not in column(runs, key):
                rows.append((f"memory, {name} tree: {label}", column(runs, key), 1 / 1024, "MiB"))
    for label, values, scale, unit in rows:
        print(f"{label:52} {summary(values, scale, unit)}")
    for key in ("rss", "pss", "uss", "distinct"):
        if None in column(talvern_runs, key) + column(chromium_runs, key):
            continue
        ratio = statistics.median(column(talvern_runs, key)) / statistics.median(column(chromium_runs, key))
        print(f"memory ratio TALVERN / Chromium, {key}: {ratio:.2f} (medians)")
    print(f"processes: TALVERN {sorted(set(column(talvern_runs, 'processes')))}, "
          f"Chromium {sorted(set(column(chromium_runs, 'processes')))}")


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        sys.exit(f"program-bench.py: {error}")
