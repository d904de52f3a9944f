#!/usr/bin/env python3
"""Long monkey runs: the suite's monkey test over a range of seeds, in parallel.

Every seed runs from each of the three saves (fresh, no lives, far into the map), so
`--seeds 1-68` is 204 runs. At random moments (--relaunch, percent per action) the game is
ended as a kill ends it and launched again on its save: the play in progress must come back
as it was, or the map with none, and no life may go. A failing run leaves its script and starting save under --out
and prints the command that replays it. Prints the counts and exits non-zero on a failure.

    python3 scripts/monkey.py --seeds 1-68 --actions 2000 --jobs 6
"""
import argparse
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUMMARY = re.compile(r"^monkey: save=(\S+) seed=(\d+) actions=(\d+) commands=(\d+) plays=(\d+) clears=(\d+) "
                     r"lives_spent=(\d+) best_lines=(\d+) relaunches=(\d+) result=(\w+)$")


def seed_range(text):
    first, _, last = text.partition("-")
    first, last = int(first), int(last or first)
    if first > last:
        raise argparse.ArgumentTypeError(f"empty seed range {text}")
    return first, last


def chunks(first, last, jobs):
    size = max(1, (last - first + 1 + jobs - 1) // jobs)
    for start in range(first, last + 1, size):
        yield start, min(last, start + size - 1)


def run_chunk(binary, first, last, actions, relaunch, out):
    env = dict(os.environ, TESSOLIN_MONKEY_SEEDS=f"{first}-{last}", TESSOLIN_MONKEY_ACTIONS=str(actions),
               TESSOLIN_MONKEY_RELAUNCH=str(relaunch), TESSOLIN_MONKEY_OUT=out)
    done = subprocess.run([binary], env=env, capture_output=True, text=True)
    return done.stdout.splitlines()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seeds", type=seed_range, default=(1, 68), help="FIRST-LAST (default 1-68)")
    parser.add_argument("--actions", type=int, default=2000, help="actions per run (default 2000)")
    parser.add_argument("--relaunch", type=float, default=0.5,
                        help="percent chance per action that the game is ended as by a kill and launched again "
                             "on its save (default 0.5; 0: never)")
    parser.add_argument("--jobs", type=int, default=6, help="runs in parallel (default 6)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder (default build/)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "monkey"), help="where failing runs are left")
    args = parser.parse_args()

    binary = os.path.join(args.build, "tests", "game_flow_monkey_test")
    if not os.access(binary, os.X_OK):
        sys.exit(f"monkey: {binary} is missing; build the tests first")
    first, last = args.seeds
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        outputs = pool.map(lambda chunk: run_chunk(binary, *chunk, args.actions, args.relaunch, args.out),
                           chunks(first, last, args.jobs))
        lines = [line for output in outputs for line in output]

    runs = [SUMMARY.match(line).groups() for line in lines if SUMMARY.match(line)]
    failures = [line for line in lines if line.startswith(("seed ", "replay: "))]
    totals = {"runs": len(runs), "failed": sum(run[9] != "ok" for run in runs)}
    for index, name in ((3, "commands"), (4, "plays"), (5, "clears"), (6, "lives_spent"), (7, "best_lines"),
                        (8, "relaunches")):
        totals[name] = sum(int(run[index]) for run in runs)
    per_save = {}
    for run in runs:
        per_save[run[0]] = per_save.get(run[0], 0) + 1
    expected = 3 * (last - first + 1)
    print(f"monkey: seeds {first}-{last}, {args.actions} actions each, runs by save {per_save}")
    print("monkey: " + " ".join(f"{key}={value}" for key, value in totals.items()))
    for line in failures:
        print(line)
    if totals["runs"] != expected:
        print(f"monkey: {expected - totals['runs']} runs gave no result (a crash?)")
    sys.exit(0 if totals["failed"] == 0 and totals["runs"] == expected else 1)


if __name__ == "__main__":
    main()
