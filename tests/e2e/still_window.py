#!/usr/bin/env python3
"""The desktop window on a still board shows no frame while nothing changes, and shows its
picture again when it is exposed.

The window runs under Xvfb with bench/present_counter.c preloaded, led to stage 100's board as
scripts/idle_cpu.py leads it. Run it as `still_window.py --build BUILD --work DIR`; it starts
itself again inside `xvfb-run` to get a display.
"""
import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from idle_cpu import SCREEN, SceneWindow, run  # noqa: E402
import xvfb  # noqa: E402

QUIET_SECONDS = 3


class Failure(Exception):
    pass


def presents_over(window, action, seconds=1.0):
    before = window.presents()
    action()
    time.sleep(seconds)
    return window.presents() - before


def check(window):
    still = presents_over(window, lambda: None, QUIET_SECONDS)
    if still != 0:
        raise Failure(f"the still board showed {still} frames in {QUIET_SECONDS} s")
    # Unmapped and mapped again, the window is exposed and must show its picture once.
    exposed = presents_over(window, lambda: (run(["xdotool", "windowunmap", "--sync", window.id]),
                                             run(["xdotool", "windowmap", "--sync", window.id])))
    if exposed < 1:
        raise Failure("the exposed window showed no frame")
    again = presents_over(window, lambda: None, QUIET_SECONDS)
    if again != 0:
        raise Failure(f"after the expose, the still board showed {again} frames in {QUIET_SECONDS} s")
    print(f"still window: 0 frames while still, {exposed} after an expose", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--inside-display", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if not arguments.inside_display:
        shutil.rmtree(arguments.work, ignore_errors=True)
        os.makedirs(arguments.work)
        return xvfb.run_again_inside(__file__, SCREEN, ["--build", arguments.build, "--work", arguments.work])
    window = SceneWindow(os.path.join(arguments.build, "desktop", "tessolin"),
                         os.path.join(arguments.build, "bench", "libpresent_counter.so"), "board", "en",
                         arguments.work)
    try:
        check(window)
    except Failure as failure:
        print(f"still window: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        window.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
