#!/usr/bin/env python3
"""Whole-program figures of TALVERN next to a bare two-view program, measured from outside.

Usage: bench/program-bench.py [--talvern build/talvern] [--bare build/bench_bare_pair] [--runs 7]
                              [--before OTHER-BUILD/talvern]

The bare program (bench/BarePair.cpp) is the least a program can do to show the
two editions with this engine: two wxWebViews, the same engine settings and web
process sandbox, the Korean home at once, the US home 500 ms later, and from the
third second on each finished page sends the other view to its counterpart.

One interleaved run: for each of the N runs, each of the five set-ups (0 ms or
40 ms added to every answer of the test site, the views as two tabs of one group
or side by side; and 40 ms in one group with the US page of the link answering
with a 302, "40 ms, US 302") starts TALVERN and the bare program in turn (the
order swapped every run), each time with a fresh test site
(tests/testsite/server.py with --subresources 15, so every page loads 15 images
and then reports its load with one more request) and a fresh home, under the
display in DISPLAY or an Xvfb of its own. Everything is judged from the site's
request log (each answer stamped as it starts, to the millisecond), the X
server's map events, the window (xdotool) and /proc:

- start-up: process start to the program's main window mapped, to the Korean
  home's first request, to the Korean home loaded (its load report), and to
  both homes loaded. The window's mapping is the X server's MapNotify of its
  top-level window (under a window manager, of its frame), taken as it comes
  in through libX11: the script waits on the connection, so the stamp is
  within a fraction of a millisecond of the server's event, alike for both
  programs.
- a pair: once following is on, a link is followed in the US view (a click
  into the page, Tab to "News 1", Enter). L runs from the US page's request to
  its load report, P from the US page's request to the load report of the
  Korean counterpart.
- a redirected pair (40 ms, US 302, one group only): the same link, but the
  site answers the US news/1 with a 302 to news/2 (server.py --redirect) while
  the Korean news/1 stays an ordinary page. L runs from the US news/1 request
  to the US news/2 load report, P from the same request to the load report of
  the Korean news/2, whatever the program loaded in the Korean view before it
  (the Korean news/1, when it follows at the first request).
- memory with both homes loaded and the site quiet: resident (RSS) and
  proportional (PSS) set size summed over the program and every process it
  started, and the tree's distinct physical pages (from /proc/PID/pagemap, as
  root): each page the tree maps, once, as if it ran alone.

Prints the tables of medians, one a layout and a small one of the redirected
pair, with the ratio TALVERN / bare taken per run (the median of those ratios),
then every figure with its minimum and maximum. With --before, a second build
of TALVERN (an earlier commit, say) takes its turn in every set-up of the same
run, and the tables gain its column and ratios.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import re
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import typing
import urllib.parse

import benchsite
from benchsite import BenchError, Display, process_tree, program_environment

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUBRESOURCES = 15
DELAYS_MS = (0, 40)
LAYOUTS = ("one group", "side by side")
QUIET_PERIOD = 1.5
TIMEOUT = 60.0
FOLLOWING_ON_AFTER = 3.5  # both programs follow from 3 s after start
MEMORY_AFTER_QUIET = 2.0  # memory is taken this long after the last request
# A point of the US page inside the block of images below its heading, which
# holds nothing to click, in a window of 1280 x 860 and under the program's
# menu bar, toolbar and tab strip; from there Tab reaches "Section below", then
# "News 1".
CLICK_Y = 250
CLICK_X = {"one group": 640, "side by side": 960}
TABS_TO_NEWS_1 = 2
LINK_PATH = "game/news/1?tab=a"
# In the redirected set-up the site answers the US page of the link (the query
# kept) with a 302 to this one; the Korean news/1 stays an ordinary page.
REDIRECT_FROM, REDIRECT_TO = "game/news/1", "game/news/2"
REDIRECTED_PATH = "game/news/2?tab=a"
X_POLL = 0.05  # between checks of the program's state while no X event comes


class Setup(typing.NamedTuple):
    delay_ms: int
    layout: str
    redirected: bool = False

    @property
    def name(self):
        return f"{self.delay_ms} ms{', US 302' if self.redirected else ''}, {self.layout}"

    @property
    def final_path(self):
        """The page both views end on after the link."""
        return REDIRECTED_PATH if self.redirected else LINK_PATH


PLAIN_SETUPS = tuple(Setup(d, l) for d in DELAYS_MS for l in LAYOUTS)
REDIRECTED_SETUP = Setup(40, "one group", redirected=True)
SETUPS = (*PLAIN_SETUPS, REDIRECTED_SETUP)


class RequestLog:
    def __init__(self, path, site):
        self._path = path
        self._names = {site["kr"]: "kr", site["us"]: "us"}

    def entries(self):
        try:
            with open(self._path, encoding="utf-8") as log:
                entries = [json.loads(line) for line in log if line.strip()]
        except FileNotFoundError:
            return []
        return [dict(e, edition=self._names.get(e["host"], e["host"])) for e in entries if e["path"] != "/favicon.ico"]

    def wait_for(self, what, wanted):
        """The log once every (edition, path) in `wanted` is in it and nothing more came for a while;
        returns the first time each was answered."""
        deadline = time.monotonic() + TIMEOUT
        last, changed = None, time.monotonic()
        while True:
            entries = self.entries()
            if len(entries) != last:
                last, changed = len(entries), time.monotonic()
            times = {}
            for entry in entries:
                times.setdefault((entry["edition"], entry["path"]), entry["time"])
            if all(w in times for w in wanted) and time.monotonic() - changed >= QUIET_PERIOD:
                return times, time.monotonic() - changed
            if time.monotonic() > deadline:
                seen = [(e["edition"], e["path"]) for e in entries]
                raise BenchError(f"{what}: waited for {wanted}, the site saw {seen}")
            time.sleep(0.05)


def page(locale, rest):
    return f"/{locale}/{rest}"


def loaded(locale, rest):
    """The load report of a page of the test site."""
    return f"/{locale}/game/load/done?page=" + urllib.parse.quote(page(locale, rest), safe="")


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


def start_site(directory, setup):
    redirect = ["--redirect", f"{page('en-us', REDIRECT_FROM)}={page('en-us', REDIRECT_TO)}"] if setup.redirected else []
    process, site = benchsite.start_site(directory, os.path.join(directory, "site"), "--delay", setup.delay_ms,
                                         "--subresources", SUBRESOURCES, *redirect)
    return process, site, RequestLog(site["log"], site)


def xdotool(display, *args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True,
                          env=dict(os.environ, DISPLAY=display)).stdout


def visible_window(display, process):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid), "--name", "TALVERN"],
                           capture_output=True, text=True, env=dict(os.environ, DISPLAY=display)).stdout.split()
    return int(found[0]) if found else None


class XEvent(ctypes.Union):
    class Map(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                    ("override_redirect", ctypes.c_int)]

    _fields_ = [("type", ctypes.c_int), ("xmap", Map), ("pad", ctypes.c_long * 24)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19


def load_x11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
    # A window that went away between an event and a question about it is no
    # reason to end the script, which Xlib's own handler would.
    x11.ignore_errors = X_ERROR_HANDLER(lambda display, error: 0)
    x11.XSetErrorHandler(x11.ignore_errors)
    return x11


class MapWatcher:
    """The display's top-level windows being mapped, each stamped as its event comes in. Opened before the
    program starts; the script waits on the X connection itself, so nothing is polled for the stamp."""

    x11 = None

    def __init__(self, display):
        self._name = display

    def __enter__(self):
        if MapWatcher.x11 is None:
            MapWatcher.x11 = load_x11()
        self._display = self.x11.XOpenDisplay(self._name.encode())
        if not self._display:
            raise BenchError(f"cannot open the display {self._name}")
        self._root = self.x11.XDefaultRootWindow(self._display)
        self.x11.XSelectInput(self._display, self._root, SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XSync(self._display, 0)
        return self

    def __exit__(self, *exc):
        self.x11.XCloseDisplay(self._display)

    def _take_in(self, maps):
        """Stamps the mappings among the events that came, by window."""
        event = XEvent()
        while self.x11.XPending(self._display):
            self.x11.XNextEvent(self._display, ctypes.byref(event))
            if event.type == MAP_NOTIFY:
                maps[event.xmap.window] = time.time()

    def _ancestors(self, window):
        """The window and its ancestors below the root."""
        chain = []
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        while window and window != self._root:
            chain.append(window)
            if not self.x11.XQueryTree(self._display, window, ctypes.byref(root), ctypes.byref(parent),
                                       ctypes.byref(children), ctypes.byref(count)):
                break
            if children:
                self.x11.XFree(children)
            window = parent.value
        return chain

    def main_window(self, display, process):
        """The program's main window and when it was mapped: the mapping, of the window or of a frame around
        it, that came last before xdotool sees it visible."""
        deadline = time.monotonic() + TIMEOUT
        connection = self.x11.XConnectionNumber(self._display)
        maps = {}
        while time.monotonic() < deadline:
            self._take_in(maps)
            # Asked again every round once anything was mapped: the window may get its name or owner later.
            if maps and (window := visible_window(display, process)):
                times = [maps[w] for w in self._ancestors(window) if w in maps]
                if not times:
                    raise BenchError(f"the window {window} is visible, but no mapping of it came")
                return window, max(times)
            if process.poll() is not None:
                raise BenchError(f"the program ended with status {process.returncode} before showing a window")
            select.select([connection], [], [], X_POLL)
        raise BenchError("no window of the program showed up")


def follow_link(display, window, layout):
    xdotool(display, "mousemove", "--window", window, CLICK_X[layout], CLICK_Y, "click", "1")
    time.sleep(0.3)
    xdotool(display, "key", "--delay", "60", *["Tab"] * TABS_TO_NEWS_1)
    time.sleep(0.3)
    xdotool(display, "key", "Return")


def run_trial(program, command, display, directory, setup):
    layout = setup.layout
    site_process, site, log = start_site(directory, setup)
    process = None
    try:
        home_dir = os.path.join(directory, "home")
        config = os.path.join(home_dir, ".config")
        os.makedirs(config)
        # The program's choice of layout, as its settings store keeps it.
        with open(os.path.join(config, "TALVERN.conf"), "w", encoding="utf-8") as settings:
            settings.write(f"[View]\nSideBySide={int(layout == 'side by side')}\n")
        env = program_environment(display, site, home_dir, config)
        if program == "bare" and layout == "side by side":
            command = [*command, "--side-by-side"]
        errors_path = os.path.join(directory, "program.err")
        # Listening before the start, so that no mapping can come before the watch.
        with MapWatcher(display) as maps:
            started = time.time()
            with open(errors_path, "wb") as errors:
                process = subprocess.Popen(command, env=env, cwd=directory, stdout=subprocess.DEVNULL, stderr=errors)
            try:
                window, mapped = maps.main_window(display, process)
            except BenchError as error:
                with open(errors_path, encoding="utf-8", errors="replace") as errors:
                    said = errors.read().strip().splitlines()[-5:]
                raise BenchError(f"{program}: {error}" + "".join(f"\n  {line}" for line in said)) from None
        homes = [("kr", page("ko-kr", "game/")), ("us", page("en-us", "game/")),
                 ("kr", loaded("ko-kr", "game/")), ("us", loaded("en-us", "game/"))]
        times, quiet_for = log.wait_for("start-up", homes)
        time.sleep(max(0.0, MEMORY_AFTER_QUIET - quiet_for, started + FOLLOWING_ON_AFTER - time.time()))
        memory = memory_of_tree(process.pid)

        follow_link(display, window, layout)
        final = setup.final_path
        pair = [("us", page("en-us", LINK_PATH)), ("us", loaded("en-us", final)),
                ("kr", page("ko-kr", final)), ("kr", loaded("ko-kr", final))]
        after, _ = log.wait_for("link", pair)
        us_requested = after[pair[0]]
        return {
            "window_mapped": mapped - started,
            "start_kr_requested": times[homes[0]] - started,
            "start_kr_loaded": times[homes[2]] - started,
            "start_both_loaded": max(times[homes[2]], times[homes[3]]) - started,
            "L": after[pair[1]] - us_requested,
            "P": after[pair[3]] - us_requested,
            **memory,
        }
    finally:
        if process:
            stop_tree(process)
        site_process.terminate()
        site_process.wait()


FIGURES = (
    ("start → first window mapped", "window_mapped", 1000, "ms"),
    ("start → Korean home first request", "start_kr_requested", 1000, "ms"),
    ("start → Korean home loaded", "start_kr_loaded", 1000, "ms"),
    ("start → both homes loaded", "start_both_loaded", 1000, "ms"),
    ("US page requested → US loaded (L)", "L", 1000, "ms"),
    ("US page requested → Korean counterpart loaded (P)", "P", 1000, "ms"),
    ("P / L", "P/L", 1, ""),
    ("whole-tree PSS, both homes loaded", "pss", 1 / 1024, "MiB"),
    ("whole-tree RSS, both homes loaded", "rss", 1 / 1024, "MiB"),
    ("whole-tree distinct pages, both homes loaded", "distinct", 1 / 1024, "MiB"),
)
# The redirected set-up's pair, by the pages it runs between; its other figures are those of any set-up.
REDIRECTED_FIGURES = (
    ("US news/1 requested → US news/2 loaded (L)", "L", 1000, "ms"),
    ("US news/1 requested → Korean news/2 loaded (P)", "P", 1000, "ms"),
    ("P / L", "P/L", 1, ""),
)
NO_RATIO = ("P/L",)
TIME_KEYS = ("window_mapped", "start_kr_requested", "start_kr_loaded", "start_both_loaded", "L", "P")


def figures_of(setup):
    if not setup.redirected:
        return FIGURES
    relabelled = {key: label for label, key, _, _ in REDIRECTED_FIGURES}
    return tuple((relabelled.get(key, label), key, scale, unit) for label, key, scale, unit in FIGURES)


PROGRAM_NAMES = {"talvern": "TALVERN", "bare": "bare", "before": "TALVERN before"}


def values(results, program, setup, key):
    runs = results[(program, setup)]
    if key == "P/L":
        return [r["P"] / r["L"] for r in runs]
    return [r[key] for r in runs]


def number(value, unit):
    if unit == "ms":
        return f"{value:.0f}"
    if unit == "MiB":
        return f"{value:.0f}"
    return f"{value:.2f}"


def ratios_per_run(results, program, setups, key):
    """The median over runs of program / bare, for each set-up."""
    return " / ".join(
        f"{statistics.median(p / b for p, b in zip(values(results, program, s, key), values(results, 'bare', s, key))):.2f}"
        for s in setups)


def print_table(title, columns, setups, figures, results, runs, programs):
    """One row a figure, each cell the set-ups' medians side by side."""
    others = [p for p in programs if p not in ("talvern", "bare")]
    print(f"\n{title}, {runs} runs per program and set-up, medians; ratio to bare per run, median\n")
    header = ["TALVERN", "bare", "ratio per run"]
    for other in others:
        header += [PROGRAM_NAMES[other], f"{PROGRAM_NAMES[other]} / bare"]
    print(f"| figure ({columns}) | " + " | ".join(header) + " |")
    print("|---" * (len(header) + 1) + "|")
    for label, key, scale, unit in figures:
        if any(v is None for s in setups for p in programs for v in values(results, p, s, key)):
            continue

        def medians(program):
            got = [statistics.median(values(results, program, s, key)) * scale for s in setups]
            return " / ".join(number(m, unit) for m in got) + (f" {unit}" if unit else "")

        def ratios(program):
            return "" if key in NO_RATIO else ratios_per_run(results, program, setups, key)

        cells = [medians("talvern"), medians("bare"), ratios("talvern")]
        for other in others:
            cells += [medians(other), ratios(other)]
        print(f"| {label} | " + " | ".join(cells) + " |")


def print_tables(results, runs, programs):
    for layout in LAYOUTS:
        print_table(layout, " / ".join(f"{d} ms" for d in DELAYS_MS) + " added",
                    [s for s in PLAIN_SETUPS if s.layout == layout], FIGURES, results, runs, programs)
    print_table(f"{REDIRECTED_SETUP.layout}, the US page of the link answered with a 302",
                f"{REDIRECTED_SETUP.delay_ms} ms added, US {REDIRECT_FROM} → 302 → {REDIRECT_TO}",
                [REDIRECTED_SETUP], REDIRECTED_FIGURES, results, runs, programs)
    print("\nevery figure: median [min–max]\n")
    for setup in SETUPS:
        for label, key, scale, unit in figures_of(setup):
            for program in programs:
                got = values(results, program, setup, key)
                if None in got:
                    continue
                scaled = [v * scale for v in got]
                print(f"{setup.name:26} {PROGRAM_NAMES[program]:14}  {label:50} {number(statistics.median(scaled), unit):>6} "
                      f"[{number(min(scaled), unit)}–{number(max(scaled), unit)}] {unit}")


def main():
    parser = argparse.ArgumentParser(description="TALVERN next to the bare two-view program, from outside.")
    parser.add_argument("--talvern", default=os.path.join(REPO, "build", "talvern"))
    parser.add_argument("--bare", default=os.path.join(REPO, "build", "bench_bare_pair"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--before", help="another build of TALVERN to measure in the same run")
    args = parser.parse_args()
    commands = {"talvern": [os.path.abspath(args.talvern)], "bare": [os.path.abspath(args.bare)]}
    if args.before:
        commands["before"] = [os.path.abspath(args.before)]
    programs = list(commands)

    results = {(p, s): [] for p in commands for s in SETUPS}
    with Display() as display, tempfile.TemporaryDirectory(prefix="talvern-bench-") as directory:
        trial = 0
        for run in range(args.runs):
            order = programs if run % 2 == 0 else programs[::-1]
            for setup in SETUPS:
                for program in order:
                    trial += 1
                    result = run_trial(program, commands[program], display, os.path.join(directory, str(trial)), setup)
                    results[(program, setup)].append(result)
                    shown = {k: round(v * 1000) if k in TIME_KEYS else v for k, v in result.items()}
                    print(f"run {run + 1}/{args.runs}, {setup.name}, {program}: {shown}", file=sys.stderr, flush=True)
    print(f"{args.runs} runs, {os.cpu_count()} CPUs, {SUBRESOURCES} images a page")
    print_tables(results, args.runs, programs)


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        sys.exit(f"program-bench.py: {error}")
