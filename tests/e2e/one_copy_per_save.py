#!/usr/bin/env python3
"""One copy of the game per save folder: while a headless runner plays on a folder, a second
runner, a desktop launch and `--reset` on that folder each say in one line that the game is
already running there and exit non-zero, changing nothing; a run without `--save` needs no lock.
Once the first copy has quit, the folder is free again.

Run it as `one_copy_per_save.py --binary build/desktop/tessolin --work DIR`.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys


class Failure(Exception):
    pass


def save_files(save):
    """The save's files and a digest of each: what a refused launch must leave as it was."""
    files = {}
    for name in sorted(os.listdir(save)):
        with open(os.path.join(save, name), "rb") as f:
            files[name] = hashlib.sha256(f.read()).hexdigest()
    return files


def refused(binary, save, args, env=None):
    before = save_files(save)
    result = subprocess.run([binary, *args], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            timeout=60, env=env)
    said = f"the game is already running on the save in {save}"
    if result.returncode == 0 or said not in result.stderr:
        raise Failure(f"{args}: exit {result.returncode}, said {result.stderr.strip()!r}; wanted a refusal")
    if save_files(save) != before:
        raise Failure(f"{args}: the refused launch changed the save")
    return result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    save = os.path.join(options.work, "save")
    binary = options.binary

    first = subprocess.Popen([binary, "--headless", "--save", save, "--script", "-"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        # The first copy has launched and stored something once it answers.
        first.stdin.write("wait 1\ndump -\n")
        first.stdin.flush()
        for line in first.stdout:
            if line.strip() == "ok":
                break
        refused(binary, save, ["--headless", "--save", save, "--script", "/dev/null"])
        # A desktop launch stops before any window: without a display it would fail otherwise.
        no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        refused(binary, save, ["--save", save], env=no_display)
        said = refused(binary, save, ["--headless", "--save", save, "--reset"])
        if "nothing was reset" not in said:
            raise Failure(f"--reset while the game runs: said {said.strip()!r}")
        elsewhere = subprocess.run([binary, "--headless", "--script", "/dev/null"], capture_output=True, timeout=60)
        if elsewhere.returncode != 0:
            raise Failure(f"a run without --save failed beside the first copy: exit {elsewhere.returncode}")
    finally:
        first.stdin.close()
        first.wait(timeout=60)

    again = subprocess.run([binary, "--headless", "--save", save, "--reset"], stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=60)
    if again.returncode != 0 or "fresh game" not in again.stderr:
        raise Failure(f"--reset after the first copy quit: exit {again.returncode}, said {again.stderr.strip()!r}")
    print("one copy per save: a second runner, a desktop launch and --reset were refused while a copy ran")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
