#!/usr/bin/env python3
"""Whole-program figures of TALVERN next to a bare two-view program, measured from outside.

Usage: bench/program-bench.py [--talvern build/talvern] [--bare build/bench_bare_pair] [--runs 7]
                              [--before OTHER-BUILD/talvern]

The bare program (bench/BarePair.cpp) is the least a program can do to show the
two editions with this engine: two wxWebViews, the same engine settings and web
process sandbox, the Korean home at once, the US home 500 ms later, and from the
third second on each finished page sends the other view to its counterpart.

One interleaved run: for each of the N runs, each of the four set-ups (0 ms or
40 ms added to every answer of the test site, the views as two tabs of one group
or side by side) starts TALVERN and the bare program in turn (the order swapped
every run), each time with a fresh test site (tests/testsite/server.py with
--subresources 15, so every page loads 15 images and then reports its load with
one more request) and a fresh home, under the display in DISPLAY or an Xvfb of
its own. Everything is judged from the site's request log (each answer stamped
as it starts, to the millisecond), the window (xdotool) and /proc:

- start-up: process start to the Korean home's first request, to the Korean
  home loaded (its load report), and to both homes loaded.
- a pair: once following is on, a link is followed in the US view (a click
  into the page, Tab to "News 1", Enter). L runs from the US page's request to
  its load report, P from the US page's request to the load report of the
  Korean counterpart.
- memory with both homes loaded and the site quiet: resident (RSS) and
  proportional (PSS) set size summed over the program and every process it
  started, and the tree's distinct physical pages (from /proc/PID/pagemap, as
  root): each page the tree maps, once, as if it ran alone.

Prints the table of medians with the ratio TALVERN / bare taken per run (the
median of those ratios), then every figure with its minimum and maximum. With
--before, a second build of TALVERN (an earlier commit, say) takes its turn in
every set-up of the same run, and the table gains its column and ratios.
"""

import argparse
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVER = os.path.join(REPO, "tests", "testsite", "server.py")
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


class BenchError(Exception):
    pass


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


def start_site(directory, delay_ms):
    ready = os.path.join(directory, "ready.json")
    process = subprocess.Popen([sys.executable, SERVER, os.path.join(directory, "site"), "--ready-file", ready,
                                "--parent", str(os.getpid()), "--delay", str(delay_ms),
                                "--subresources", str(SUBRESOURCES)], stdout=subprocess.DEVNULL)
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
        if process.poll() is not None:
            raise BenchError(f"the program ended with status {process.returncode} before showing a window")
        time.sleep(0.05)
    raise BenchError("no window of the program showed up")


def follow_link(display, window, layout):
    xdotool(display, "mousemove", "--window", window, CLICK_X[layout], CLICK_Y, "click", "1")
    time.sleep(0.3)
    xdotool(display, "key", "--delay", "60", *["Tab"] * TABS_TO_NEWS_1)
    time.sleep(0.3)
    xdotool(display, "key", "Return")


def run_trial(program, command, display, directory, delay_ms, layout):
    site_process, site, log = start_site(directory, delay_ms)
    home_dir = os.path.join(directory, "home")
    config = os.path.join(home_dir, ".config")
    os.makedirs(config)
    # The program's choice of layout, as its settings store keeps it.
    with open(os.path.join(config, "TALVERN.conf"), "w", encoding="utf-8") as settings:
        settings.write(f"[View]\nSideBySide={int(layout == 'side by side')}\n")
    env = dict(os.environ, DISPLAY=display, HOME=home_dir, XDG_CONFIG_HOME=config,
               TALVERN_KR_HOST=site["kr"], TALVERN_US_HOST=site["us"], TALVERN_EXTRA_CERTIFICATE=site["cert"],
               WEBKIT_DISABLE_COMPOSITING_MODE="1", NO_AT_BRIDGE="1")
    if program == "bare" and layout == "side by side":
        command = [*command, "--side-by-side"]
    errors_path = os.path.join(directory, "program.err")
    started = time.time()
    with open(errors_path, "wb") as errors:
        process = subprocess.Popen(command, env=env, cwd=directory, stdout=subprocess.DEVNULL, stderr=errors)
    try:
        try:
            window = main_window(display, process)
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
        pair = [("us", page("en-us", LINK_PATH)), ("us", loaded("en-us", LINK_PATH)),
                ("kr", page("ko-kr", LINK_PATH)), ("kr", loaded("ko-kr", LINK_PATH))]
        after, _ = log.wait_for("link", pair)
        us_requested = after[pair[0]]
        return {
            "start_kr_requested": times[homes[0]] - started,
            "start_kr_loaded": times[homes[2]] - started,
            "start_both_loaded": max(times[homes[2]], times[homes[3]]) - started,
            "L": after[pair[1]] - us_requested,
            "P": after[pair[3]] - us_requested,
            **memory,
        }
    finally:
        stop_tree(process)
        site_process.terminate()
        site_process.wait()


FIGURES = (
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
NO_RATIO = ("P/L",)


PROGRAM_NAMES = {"talvern": "TALVERN", "bare": "bare", "before": "TALVERN before"}


def values(results, program, delay, layout, key):
    runs = results[(program, delay, layout)]
    if key == "P/L":
        return [r["P"] / r["L"] for r in runs]
    return [r[key] for r in runs]


def number(value, unit):
    if unit == "ms":
        return f"{value:.0f}"
    if unit == "MiB":
        return f"{value:.0f}"
    return f"{value:.2f}"


def ratios_per_run(results, program, layout, key):
    """The median over runs of program / bare, for each delay."""
    return " / ".join(
        f"{statistics.median(p / b for p, b in zip(values(results, program, d, layout, key), values(results, 'bare', d, layout, key))):.2f}"
        for d in DELAYS_MS)


def print_tables(results, runs, programs):
    others = [p for p in programs if p not in ("talvern", "bare")]
    for layout in LAYOUTS:
        print(f"\n{layout}, {runs} runs per program and set-up, medians; ratio to bare per run, median\n")
        header = ["TALVERN", "bare", "ratio per run"]
        for other in others:
            header += [PROGRAM_NAMES[other], f"{PROGRAM_NAMES[other]} / bare"]
        print(f"| figure ({' / '.join(f'{d} ms' for d in DELAYS_MS)} added) | " + " | ".join(header) + " |")
        print("|---" * (len(header) + 1) + "|")
        for label, key, scale, unit in FIGURES:
            if any(v is None for d in DELAYS_MS for p in programs for v in values(results, p, d, layout, key)):
                continue

            def medians(program):
                got = [statistics.median(values(results, program, d, layout, key)) * scale for d in DELAYS_MS]
                return " / ".join(number(m, unit) for m in got) + (f" {unit}" if unit else "")

            def ratios(program):
                return "" if key in NO_RATIO else ratios_per_run(results, program, layout, key)

            cells = [medians("talvern"), medians("bare"), ratios("talvern")]
            for other in others:
                cells += [medians(other), ratios(other)]
            print(f"| {label} | " + " | ".join(cells) + " |")
    print("\nevery figure: median [min–max]\n")
    for layout in LAYOUTS:
        for delay in DELAYS_MS:
            for label, key, scale, unit in FIGURES:
                for program in programs:
                    got = values(results, program, delay, layout, key)
                    if None in got:
                        continue
                    scaled = [v * scale for v in got]
                    print(f"{layout:12} {delay:2} ms  {PROGRAM_NAMES[program]:14}  {label:50} {number(statistics.median(scaled), unit):>6} "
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

    results = {(p, d, l): [] for p in commands for d in DELAYS_MS for l in LAYOUTS}
    with Display() as display, tempfile.TemporaryDirectory(prefix="talvern-bench-") as directory:
        trial = 0
        for run in range(args.runs):
            order = programs if run % 2 == 0 else programs[::-1]
            for delay in DELAYS_MS:
                for layout in LAYOUTS:
                    for program in order:
                        trial += 1
                        result = run_trial(program, commands[program], display, os.path.join(directory, str(trial)),
                                           delay, layout)
                        results[(program, delay, layout)].append(result)
                        shown = {k: round(v * 1000) if k in ("L", "P") or k.startswith("start") else v
                                 for k, v in result.items()}
                        print(f"run {run + 1}/{args.runs}, {delay} ms, {layout}, {program}: {shown}",
                              file=sys.stderr, flush=True)
    print(f"{args.runs} runs, {os.cpu_count()} CPUs, {SUBRESOURCES} images a page")
    print_tables(results, args.runs, programs)


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        sys.exit(f"program-bench.py: {error}")
