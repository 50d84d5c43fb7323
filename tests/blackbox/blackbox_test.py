#!/usr/bin/env python3
"""Runs the built program as a user would and judges it only from outside.

Usage: blackbox_test.py TALVERN SERVER_PY   (DISPLAY names a running X server)

Starts the test site and the program with a fresh home, drives the program with
the mouse and keyboard through XTEST (xdotool), and checks which pages the site
serves on which host in which order, the main window's caption and what the
screen shows. The first start is kept as blackbox-first-start.png and the last
screen as blackbox-final.png in the working directory.
"""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time

CAPTION_US_ACTIVE = "Talvern - TALVERN"
QUIET_PERIOD = 2.0  # no request for this long means the program has settled
SCREEN_QUIET = 0.5  # a part of the screen unchanged this long has come to rest
REQUEST_TIMEOUT = 30.0
# Mirroring is switched on 3 s after start; this leaves half a second over.
MIRRORING_ON_AFTER = 3.5
# Anywhere on the heading, the first element of every page of the test site;
# Tab then walks the page's links in document order.
HEADING = (800, 140)
# Tab stops on the home page of tests/testsite/server.py: "Section below", News 1-3,
# then the site links to-home, to-news, ... to-slow, to-form.
TABS_HOME_TO_NEWS_1 = 2
TABS_HOME_TO_FORM = 12
TABS_HOME_TO_FOLLOWING = 16
# Tab stops on game/following/ of tests/testsite/pages/following.py, and the first
# one of its slow pages ("next") and of its single-page route ("route 1").
TABS_FOLLOWING = {"ping": 1, "list": 2, "spa": 3}
TABS_FIRST_LINK = 1
FOLLOWING = "/game/following/"
# Side by side, the Korean edition fills the left half of the window below
# the toolbar and the US edition the right half, down to the status bar.
PAGE_TOP = 90
PAGE_BOTTOM_MARGIN = 40
# The status bar: the last rows of the window.
STATUS_BAR_HEIGHT = 20
# A page's overlay scrollbar along its right edge, which fades out by itself
# for some seconds after a scroll.
SCROLLBAR_WIDTH = 16
WHEEL_STEPS = 8
# Around the heading's first word, which a double click selects.
HEADING_WORD_AREA = (40, 60)


class Failure(Exception):
    pass


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


class RequestLog:
    """The site's JSON-lines log, read from where the last look stopped."""

    def __init__(self, path, hosts):
        self._path = path
        self._names = {hosts["kr"]: "kr", hosts["us"]: "us"}
        self._seen = 0

    def all(self):
        try:
            with open(self._path, encoding="utf-8") as log:
                entries = [json.loads(line) for line in log if line.strip()]
        except FileNotFoundError:
            return []
        # Not a navigation: whatever the engine fetches on its own for the tab icon.
        return [e for e in entries if e["path"] != "/favicon.ico"]

    def new(self):
        entries = self.all()
        fresh, self._seen = entries[self._seen:], len(entries)
        return fresh

    def name(self, entry):
        return self._names.get(entry["host"], entry["host"])

    def describe(self, entries, limit=10):
        if not entries:
            return "nothing"
        shown = ", ".join(f"{self.name(e)} {e['path']} ({e['status']})" for e in entries[:limit])
        return shown + (f" and {len(entries) - limit} more" if len(entries) > limit else "")

    def settle(self, at_least=0, timeout=REQUEST_TIMEOUT):
        """New requests once at least `at_least` came and none followed for QUIET_PERIOD."""
        start = self._seen
        deadline = time.monotonic() + timeout
        last_count, last_change = start, time.monotonic()
        while True:
            count = len(self.all())
            now = time.monotonic()
            if count != last_count:
                last_count, last_change = count, now
            if count - start >= at_least and now - last_change >= QUIET_PERIOD:
                return self.new()
            if now > deadline:
                raise Failure(f"waited {timeout:.0f} s for {at_least} request(s), saw "
                              f"{self.describe(self.all()[start:])}")
            time.sleep(0.1)

    def expect(self, step, expected, at_least=None):
        got = self.settle(len(expected) if at_least is None else at_least)
        actual = [(self.name(e), e["path"]) for e in got]
        # The two editions' requests leave together, in either order.
        if sorted(actual) != sorted(expected):
            raise Failure(f"{step}: expected requests {expected or 'none'}, the site saw {self.describe(got)}")
        print(f"ok: {step}: {expected or 'no request'}", flush=True)


def start_site(server, directory):
    ready = os.path.join(directory, "ready.json")
    process = subprocess.Popen(
        [sys.executable, server, os.path.join(directory, "site"), "--ready-file", ready, "--parent", str(os.getpid())],
        stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while not os.path.exists(ready):
        if process.poll() is not None or time.monotonic() > deadline:
            raise Failure("the test site did not start")
        time.sleep(0.05)
    with open(ready, encoding="utf-8") as line:
        return process, json.load(line)


def start_program(talvern, directory, site):
    home = os.path.join(directory, "home")
    config = os.path.join(home, ".config")
    os.makedirs(config)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, TALVERN_KR_HOST=site["kr"],
               TALVERN_US_HOST=site["us"], TALVERN_EXTRA_CERTIFICATE=site["cert"])
    env.setdefault("WEBKIT_DISABLE_COMPOSITING_MODE", "1")
    env.setdefault("NO_AT_BRIDGE", "1")
    output = open(os.path.join(directory, "talvern.log"), "w", encoding="utf-8")
    return subprocess.Popen([talvern], env=env, cwd=directory, stdout=output, stderr=subprocess.STDOUT)


def main_window(program):
    deadline = time.monotonic() + REQUEST_TIMEOUT
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise Failure(f"the program ended with status {program.returncode}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "TALVERN"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise Failure("no window of the program showed up")


def expect_caption(window, step):
    caption = xdotool("getwindowname", window).strip()
    if caption != CAPTION_US_ACTIVE:
        raise Failure(f"{step}: caption is {caption!r}, expected {CAPTION_US_ACTIVE!r}")
    print(f"ok: {step}: caption {caption!r}", flush=True)


def grab(window):
    """Width, height and RGB bytes of the window as it is on screen."""
    data = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    magic, width, height, maximum, pixels = data.split(maxsplit=4)
    if magic != b"P6" or maximum != b"255":
        raise Failure("unexpected screenshot format")
    return int(width), int(height), pixels


def toolbar_buttons(window):
    """Centres of Home, Back and Forward: the first row of coloured icons below the grey menu bar.

    Home and Back must be enabled; Forward, which may be greyed, is the next
    button at the same spacing."""
    width, height, pixels = grab(window)

    def coloured(x, y):
        r, g, b = pixels[3 * (y * width + x):3 * (y * width + x) + 3]
        return max(r, g, b) - min(r, g, b) > 60

    left = range(min(width, 400))
    band = []
    for y in range(min(height, 160)):
        if any(coloured(x, y) for x in left):
            band.append(y)
        elif band:
            break
    columns = [x for x in left if any(coloured(x, y) for y in band)]
    icons = []
    for x in columns:
        if icons and x - icons[-1][1] <= 4:
            icons[-1][1] = x
        else:
            icons.append([x, x])
    if len(icons) < 2:
        raise Failure(f"expected Home and Back among the toolbar icons, found {len(icons)} coloured groups")
    middle = (band[0] + band[-1]) // 2
    home, back = ((first + last) // 2 for first, last in icons[:2])
    return [(home, middle), (back, middle), (2 * back - home, middle)]


def page_areas(window):
    """The Korean and the US page areas of the window as (left, top, right, bottom)."""
    width, height, _ = grab(window)
    middle = width // 2
    bottom = height - PAGE_BOTTOM_MARGIN
    return (4, PAGE_TOP, middle - 8, bottom), (middle + 8, PAGE_TOP, width - 4, bottom)


def dark_pixels(shot, area):
    width, _, pixels = shot
    left, top, right, bottom = area
    count = 0
    for y in range(top, bottom, 2):
        row = pixels[3 * (y * width + left):3 * (y * width + right)]
        count += sum(1 for x in range(0, len(row), 6) if sum(row[x:x + 3]) < 300)
    return count


def area_bytes(shot, area):
    width, _, pixels = shot
    left, top, right, bottom = area
    return b"".join(pixels[3 * (y * width + left):3 * (y * width + right)] for y in range(top, bottom))


def status_bar_area(window):
    width, height, _ = grab(window)
    return 0, height - STATUS_BAR_HEIGHT, width, height


def grab_at_rest(window, before, areas, timeout=REQUEST_TIMEOUT):
    """The window once each of `areas` differs from the shot `before` and has stayed
    as it is for SCREEN_QUIET; as it is when the time is up otherwise."""
    shot, last_change = grab(window), time.monotonic()
    deadline = last_change + timeout
    while time.monotonic() < deadline:
        time.sleep(0.1)
        latest, now = grab(window), time.monotonic()
        if any(area_bytes(latest, area) != area_bytes(shot, area) for area in areas):
            shot, last_change = latest, now
        elif now - last_change >= SCREEN_QUIET and \
                all(area_bytes(shot, area) != area_bytes(before, area) for area in areas):
            return shot
    return shot


def check_side_by_side(window):
    """Both home pages show at once, the Korean one on the left; the screen is kept."""
    subprocess.run(["import", "-window", window, os.path.abspath("blackbox-first-start.png")], check=True)
    shot = grab(window)
    for name, area in zip(("Korean", "US"), page_areas(window)):
        if dark_pixels(shot, area) < 50:
            raise Failure(f"first start: the {name} half of the window shows no page")
    print("ok: first start: both editions side by side (blackbox-first-start.png)", flush=True)


def check_scroll_together(window, log):
    """The wheel over the US page scrolls it, and the Korean page follows; neither moves afterwards."""
    korean, us = ((left, top, right - SCROLLBAR_WIDTH, bottom) for left, top, right, bottom in page_areas(window))
    before = grab(window)
    xdotool("mousemove", "--window", window, (us[0] + us[2]) // 2, (us[1] + us[3]) // 2)
    xdotool("click", "--repeat", WHEEL_STEPS, "--delay", "40", "5")
    scrolled = grab_at_rest(window, before, (us, korean))
    for name, area in (("US", us), ("Korean", korean)):
        if area_bytes(before, area) == area_bytes(scrolled, area):
            raise Failure(f"scroll together: the {name} page did not move")
    # Both pages at rest: one moving on by itself, or scrolled back, would move within this.
    time.sleep(1.0)
    if area_bytes(scrolled, korean) != area_bytes(grab(window), korean) or \
            area_bytes(scrolled, us) != area_bytes(grab(window), us):
        raise Failure("scroll together: a page moved on after scrolling")
    xdotool("click", "--repeat", WHEEL_STEPS * 3, "--delay", "20", "4")
    back = grab_at_rest(window, scrolled, (us, korean))
    if area_bytes(scrolled, korean) == area_bytes(back, korean) or area_bytes(scrolled, us) == area_bytes(back, us):
        raise Failure("scroll together: the pages did not scroll back up together")
    log.expect("scrolling together", [], at_least=0)


def check_following_toggle(window, log):
    """Ctrl+Shift+F pauses following: a link in the US tab leaves the Korean one; again, and it catches up."""
    # A key of the window: the keyboard is in it since the toolbar's clicks.
    status = status_bar_area(window)
    before = grab(window)
    xdotool("key", "ctrl+shift+f")
    if area_bytes(grab_at_rest(window, before, (status,)), status) == area_bytes(before, status):
        raise Failure("Ctrl+Shift+F: the status bar shows no change of following")
    follow_link(window, TABS_HOME_TO_NEWS_1)
    log.expect("link in the US tab with following off", [("us", "/en-us/game/news/1?tab=a")])
    xdotool("key", "ctrl+shift+f")
    log.expect("following on again", [("kr", "/ko-kr/game/news/1?tab=a")])


def click(window, position):
    xdotool("mousemove", "--window", window, *position, "click", "1")


def select_heading_word(window):
    """A double click on the heading: its word shows selected once the page has
    taken the click, so the keys that follow start from there. The engine takes
    the pointer's events and the keys in queues of their own."""
    x, y = HEADING
    area = (x - HEADING_WORD_AREA[0], y - HEADING_WORD_AREA[1] // 2,
            x + HEADING_WORD_AREA[0], y + HEADING_WORD_AREA[1] // 2)
    before = grab(window)
    xdotool("mousemove", "--window", window, x, y, "click", "--repeat", "2", "--delay", "80", "1")
    if area_bytes(grab_at_rest(window, before, (area,)), area) == area_bytes(before, area):
        raise Failure("a double click on the US page's heading selected nothing")


def follow_link(window, tabs):
    """Keyboard focus onto the page at its heading, Tab to the link, Enter."""
    select_heading_word(window)
    us = page_areas(window)[1]
    before = grab(window)
    xdotool("key", "--delay", "60", *["Tab"] * tabs)
    # The link shows the focus once the keys have reached the page.
    if area_bytes(grab_at_rest(window, before, (us,)), us) == area_bytes(before, us):
        raise Failure(f"{tabs} Tab key(s) on the US page showed no focus moving")
    xdotool("key", "Return")


def check_startup(log, started):
    # Real time must pass: the start-up's requests are all in once mirroring is on, which nothing outside shows.
    time.sleep(max(0.0, started + MIRRORING_ON_AFTER - time.time()))
    requests = log.settle(at_least=2)
    first, second = requests[0], requests[1]
    actual = [(log.name(e), e["path"]) for e in requests[:2]]
    if actual != [("kr", "/ko-kr/game/"), ("us", "/en-us/game/")]:
        raise Failure(f"start-up: expected the Korean home, then the US home; the site saw {log.describe(requests)}")
    # The US edition opens on a 500 ms timer: not together with the Korean
    # one, and not many seconds later either.
    gap = second["time"] - first["time"]
    if not 0.1 <= gap <= 5.0:
        raise Failure(f"start-up: the US home came {gap:.3f} s after the Korean one")
    print(f"ok: start-up: Korean home, then US home {gap:.3f} s later "
          f"(first request {first['time'] - started:.3f} s after start)", flush=True)
    # A US home that completes after mirroring is on sends the Korean view home again.
    extra = [(log.name(e), e["path"]) for e in requests[2:]]
    if extra not in ([], [("kr", "/ko-kr/game/")]):
        raise Failure(f"start-up: unexpected requests {log.describe(requests[2:])}")


def check_following(window, log, home):
    """Pages sending each other on, quick clicks against a slow Korean edition,
    and a single-page route, all from the US tab."""
    def paths(entries, host, part):
        return [e["path"] for e in entries if log.name(e) == host and part in e["path"]]

    def to_following_page(link):
        click(window, home)
        log.settle(at_least=1)
        follow_link(window, TABS_HOME_TO_FOLLOWING)
        log.settle(at_least=2)
        follow_link(window, TABS_FOLLOWING[link])

    to_following_page("ping")
    got = log.settle(at_least=2)
    kr, us = paths(got, "kr", "/ping/"), paths(got, "us", "/ping/")
    # The click, then at most a few hops of each page before following stops.
    if len(kr) > 6 or len(us) > 6:
        raise Failure(f"ping-pong not stopped: {log.describe(got)}")
    print(f"ok: pages sending each other on: {len(kr)} Korean and {len(us)} US requests, then quiet", flush=True)

    to_following_page("list")
    log.settle(at_least=2)
    for _ in range(5):
        follow_link(window, TABS_FIRST_LINK)
    # The Korean pages are answered late, the last one after a quiet while.
    last = f"/ko-kr{FOLLOWING}slow/5?krms=3000"
    got = log.settle(at_least=5)
    deadline = time.monotonic() + REQUEST_TIMEOUT
    while last not in paths(got, "kr", "/slow/") and time.monotonic() < deadline:
        got += log.settle()
    us = paths(got, "us", "/slow/")
    kr = paths(got, "kr", "/slow/")
    expected = [f"/en-us{FOLLOWING}slow/{n}?krms=3000" for n in range(1, 6)]
    if us != expected or not kr or kr[-1] != last:
        raise Failure(f"quick clicks against a slow edition: {log.describe(got, limit=20)}")
    print(f"ok: five quick clicks, the Korean edition slow: the last one shown in both, "
          f"no US page asked for again ({len(kr)} Korean requests)", flush=True)

    to_following_page("spa")
    log.settle(at_least=2)
    follow_link(window, TABS_FIRST_LINK)
    got = log.settle(at_least=1)
    reported = paths(got, "kr", "report?spa=route-1")
    reloaded = paths(got, "kr", "/spa/")
    if not reported or reloaded:
        raise Failure(f"pushState route: {log.describe(got)}")
    print("ok: a pushState route in the US tab shown by the Korean page within its document", flush=True)


def run(talvern, server, directory):
    site_process, site = start_site(server, directory)
    log = RequestLog(site["log"], site)
    started = time.time()
    program = start_program(talvern, directory, site)
    window = None
    try:
        window = main_window(program)
        check_startup(log, started)
        expect_caption(window, "after start-up")
        check_side_by_side(window)
        check_scroll_together(window, log)

        follow_link(window, TABS_HOME_TO_NEWS_1)
        log.expect("link in the US tab", [("us", "/en-us/game/news/1?tab=a"), ("kr", "/ko-kr/game/news/1?tab=a")])

        home, back, forward = toolbar_buttons(window)
        click(window, home)
        log.expect("toolbar Home", [("us", "/en-us/game/"), ("kr", "/ko-kr/game/")])
        click(window, back)
        log.expect("toolbar Back", [("us", "/en-us/game/news/1?tab=a"), ("kr", "/ko-kr/game/news/1?tab=a")])
        click(window, forward)
        log.expect("toolbar Forward", [("us", "/en-us/game/"), ("kr", "/ko-kr/game/")])

        check_following_toggle(window, log)
        click(window, home)
        log.expect("toolbar Home", [("us", "/en-us/game/"), ("kr", "/ko-kr/game/")])

        follow_link(window, TABS_HOME_TO_FORM)
        log.expect("form link in the US tab", [("us", "/en-us/game/form/"), ("kr", "/ko-kr/game/form/")])
        # The field has the focus (autofocus); H, B and F are text here, not commands.
        xdotool("type", "--delay", "120", "hbf")
        log.expect("typing hbf into the form field", [], at_least=0)
        check_following(window, log, home)
        expect_caption(window, "at the end")
        if program.poll() is not None:
            raise Failure(f"the program ended with status {program.returncode}")
    finally:
        screenshot = os.path.abspath("blackbox-final.png")
        subprocess.run(["import", "-window", window or "root", screenshot], check=False)
        print(f"screenshot: {screenshot}", flush=True)
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        site_process.terminate()
        site_process.wait(timeout=10)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY"):
        sys.exit("blackbox_test.py: DISPLAY is not set; run it under Xvfb")
    talvern, server = map(os.path.abspath, sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="talvern-blackbox-") as directory:
        try:
            run(talvern, server, directory)
        except Failure as failure:
            output = os.path.join(directory, "talvern.log")
            if os.path.exists(output):
                with open(output, encoding="utf-8", errors="replace") as text:
                    sys.stderr.write(f"program output:\n{text.read()}")
            sys.exit(f"FAILED: {failure}")
    print("PASSED", flush=True)


if __name__ == "__main__":
    main()
