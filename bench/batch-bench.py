#!/usr/bin/env python3
"""Batch comparison at the size of a whole site: the generated documentation
site (tests/testsite/docsite.py) of N page pairs compared with --jobs 1 and
--jobs 4, and the bare two-view program (bench_bare_pair --list) loading the
same pairs, each in a fresh home under its own Xvfb display.

    bench/batch-bench.py --build build --pairs 1000 [--pairs 10000] [--jobs 1 --jobs 4]

For each run: pairs a second over the whole run (start-up included), the
whole process tree's peak PSS sampled every two seconds, and its PSS when a
tenth, half and nine tenths of the pages were done, to show whether it grows
with the number of pages. Each look reads every process's smaps_rollup, which
takes the kernel tens of milliseconds and slows the processes looked at: more
often would slow the run measured, less often miss more of the peak. Prints
one Markdown table.
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

from benchsite import HERE, Display, process_tree, program_environment, start_site

SOURCE = os.path.dirname(HERE)
DOCSITE = os.path.join(SOURCE, "tests", "testsite", "docsite.py")
SAMPLE_S = 2.0


def tree_pss_kib(root):
    total = 0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def progress_count(path):
    try:
        with open(path, "rb") as err:
            return sum(1 for line in err if line.startswith(b"["))
    except OSError:
        return 0


def run_one(command, environment, stderr_path, pairs, bare):
    """Wall time, peak PSS and PSS at a tenth, half and nine tenths of the pages."""
    with open(stderr_path, "wb") as err:
        start = time.monotonic()
        process = subprocess.Popen(command, env=environment, stdout=subprocess.PIPE if bare else subprocess.DEVNULL,
                                   stderr=err)
        peak, marks, wanted = 0, {}, [pairs // 10, pairs // 2, pairs * 9 // 10]
        while process.poll() is None:
            pss = tree_pss_kib(process.pid)
            peak = max(peak, pss)
            if not bare:
                done = progress_count(stderr_path)
                for mark in wanted:
                    if mark not in marks and done >= mark:
                        marks[mark] = pss
            time.sleep(SAMPLE_S)
        took = time.monotonic() - start
    output = process.stdout.read().decode() if bare else ""
    pages = int(output.split()[1]) if bare and output.startswith("pairs") else progress_count(stderr_path)
    return {"seconds": took, "pages": pages, "peak_mib": peak / 1024,
            "marks_mib": [marks.get(mark, 0) / 1024 for mark in wanted], "status": process.returncode}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--pairs", type=int, action="append", help="site sizes (default: 1000)")
    parser.add_argument("--jobs", type=int, action="append", help="job counts (default: 1 and 4)")
    args = parser.parse_args()
    sizes = args.pairs or [1000]
    jobs = args.jobs or [1, 4]
    program = os.path.abspath(os.path.join(args.build, "talvern"))
    bare = os.path.abspath(os.path.join(args.build, "bench_bare_pair"))

    rows = []
    with Display() as display:
        for pairs in sizes:
            with tempfile.TemporaryDirectory(prefix="talvern-batch-bench-") as directory:
                server, site = start_site(directory, directory, "--docs-pages", pairs)
                try:
                    listing = os.path.join(directory, "list.txt")
                    with open(listing, "w", encoding="ascii") as out:
                        subprocess.run([sys.executable, DOCSITE, "--pages", str(pairs)], stdout=out, check=True)
                    runs = [("bare engine", [bare, f"--list={listing}"], True)]
                    runs += [(f"--jobs {count}", [program, f"--compare={listing}",
                                                  "--report", os.path.join(directory, f"report-{count}.json"),
                                                  "--jobs", str(count)], False) for count in jobs]
                    results = {}
                    for name, command, is_bare in runs:
                        home = os.path.join(directory, f"home-{len(results)}")
                        os.makedirs(os.path.join(home, "config"))
                        run_environment = program_environment(display, site, home, os.path.join(home, "config"))
                        results[name] = run_one(command, run_environment, os.path.join(directory, f"{len(results)}.err"),
                                                pairs, is_bare)
                        print(f"{pairs} pairs, {name}: {results[name]}", file=sys.stderr, flush=True)
                    bare_rate = results["bare engine"]["pages"] / results["bare engine"]["seconds"]
                    one = results.get("--jobs 1")
                    for name, result in results.items():
                        rate = result["pages"] / result["seconds"]
                        rows.append((pairs, name, result, rate, bare_rate / rate,
                                     rate / (one["pages"] / one["seconds"]) if one else None))
                finally:
                    server.send_signal(signal.SIGTERM)
                    server.wait()

    print("| Pairs | Run | Pages done | Seconds | Pairs/s | Time / bare | Rate / jobs 1 | Peak PSS | "
          "PSS at 10 / 50 / 90 % |")
    print("|---|---|---|---|---|---|---|---|---|")
    for pairs, name, result, rate, to_bare, to_one in rows:
        marks = " / ".join(f"{mib:.0f}" for mib in result["marks_mib"]) if name != "bare engine" else "-"
        print(f"| {pairs} | {name} | {result['pages']} | {result['seconds']:.1f} | {rate:.1f} | {to_bare:.2f} | "
              f"{'-' if to_one is None or name == 'bare engine' else f'{to_one:.2f}'} | "
              f"{result['peak_mib']:.0f} MiB | {marks} MiB |")


if __name__ == "__main__":
    main()
