#!/usr/bin/env python3
"""Pages per second of a whole-site crawl of the test site, with --jobs 1 and --jobs 4.

Usage: bench/crawl-bench.py [--talvern build/talvern] [--runs 3] [--jobs 1 4] [--delay MS]

Each run starts a fresh test site (tests/testsite/server.py, --delay MS added to
every answer, 0 by default) and a fresh home, then `talvern --crawl --report
OUT --jobs N` under the display in DISPLAY or an Xvfb of its own, and waits for
it to end. A page is one visit of the crawl record (the page found and its
counterpart, loaded and compared); the time runs from the program's start to
its end, robots.txt and the sitemaps included. Prints, for each job count, the
median pages per second over the runs, its minimum and maximum, and the pages
visited and requests the site answered in the median run.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from benchsite import HERE, BenchError, Display, program_environment, start_site


def run_crawl(talvern, display, jobs, delay_ms):
    with tempfile.TemporaryDirectory(prefix="talvern-crawl-bench-") as directory:
        site_process, site = start_site(directory, os.path.join(directory, "site"), "--delay", delay_ms)
        try:
            home = os.path.join(directory, "home")
            os.makedirs(os.path.join(home, ".config"))
            environment = program_environment(
                display, site, home, os.path.join(home, ".config"),
                base={k: v for k, v in os.environ.items() if not k.startswith("TALVERN_")})
            report = os.path.join(directory, "out", "site.json")
            start = time.monotonic()
            status = subprocess.run([talvern, "--crawl", "--report", report, "--jobs", str(jobs)], env=environment,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800).returncode
            elapsed = time.monotonic() - start
            if status not in (0, 1):
                raise BenchError(f"talvern --crawl ended with status {status}")
            with open(os.path.join(directory, "out", "site.crawl.json"), encoding="utf-8") as record:
                pages = len(json.load(record)["pages"])
            with open(site["log"], encoding="utf-8") as log:
                requests = sum(1 for _ in log)
            return {"pages": pages, "seconds": elapsed, "rate": pages / elapsed, "requests": requests}
        finally:
            site_process.terminate()
            site_process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--talvern", default=os.path.join(HERE, "..", "build", "talvern"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--jobs", type=int, nargs="+", default=[1, 4])
    parser.add_argument("--delay", type=int, default=0, metavar="MS")
    args = parser.parse_args()
    results = {jobs: [] for jobs in args.jobs}
    with Display() as display:
        for run in range(args.runs):
            # Job counts take turns, so that a busy spell of the machine falls on each alike.
            for jobs in args.jobs if run % 2 == 0 else reversed(args.jobs):
                results[jobs].append(run_crawl(args.talvern, display, jobs, args.delay))
    print(f"crawl of the test site, {args.runs} runs, {args.delay} ms added to every answer")
    print(f"{'jobs':>5} {'pages/s':>8} {'min':>6} {'max':>6} {'pages':>6} {'seconds':>8} {'requests':>9}")
    for jobs, runs in results.items():
        rates = [r["rate"] for r in runs]
        median = sorted(runs, key=lambda r: r["rate"])[len(runs) // 2]
        print(f"{jobs:>5} {statistics.median(rates):>8.2f} {min(rates):>6.2f} {max(rates):>6.2f} "
              f"{median['pages']:>6} {median['seconds']:>8.1f} {median['requests']:>9}")


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        sys.exit(f"crawl-bench.py: {error}")
