#!/usr/bin/env python3
"""The desktop window under a real window manager (openbox on Xvfb): full screen with F11 and
Alt+Enter, the letterbox around the portrait game, and the place and size it comes back at.

Run it as `window_manager.py --binary PATH/tessolin --work DIR`; it starts itself again inside
`xvfb-run` with openbox to get a managed display.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_road import LETTERBOX, PIXEL_TOLERANCE, Failure, Picture, difference, run  # noqa: E402
import xvfb  # noqa: E402

SCREEN = (1280, 1024)
REMEMBERED = "100 120 500 700"  # x y width height: the frame's corner and the inside's size
TIMEOUT = 60
TOOLS = ("xvfb-run", "xdotool", "import", "convert", "openbox")


def game_window():
    """The game's window on screen (SDL may replace the first one it makes when it sets up drawing)."""
    return run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tessolin$"]).split()[0]


def geometry():
    text = run(["xdotool", "getwindowgeometry", game_window()])
    width, height = text.split("Geometry:")[1].split()[0].split("x")
    return int(width), int(height)


def wait_for_size(process, size, what):
    deadline = time.monotonic() + TIMEOUT
    while geometry() != size:
        if process.poll() is not None:
            raise Failure(f"the game ended with status {process.returncode}")
        if time.monotonic() > deadline:
            raise Failure(f"{what}: the window stayed {geometry()}, not {size}")
        time.sleep(0.1)


def press(key):
    run(["xdotool", "key", key])


def check_letterbox(work, process, windowed):
    """Full screen on a landscape screen: the game keeps the shape of the window it was laid out
    for, in the middle, white at the sides."""
    path = os.path.join(work, "full-screen.png")
    game_width = round(SCREEN[1] * windowed[0] / windowed[1])
    left = (SCREEN[0] - game_width) // 2
    deadline = time.monotonic() + TIMEOUT
    while True:
        run(["import", "-window", "root", path])
        picture = Picture.read(path)
        bars = [picture.pixel(x, y) for x in (5, left - 3, left + game_width + 2, SCREEN[0] - 5) for y in (100, 900)]
        inside = [picture.pixel(x, 500) for x in (left + 3, SCREEN[0] // 2, left + game_width - 4)]
        if all(difference(p, LETTERBOX) <= PIXEL_TOLERANCE for p in bars) and \
                all(difference(p, LETTERBOX) > 40 for p in inside):
            return
        if process.poll() is not None or time.monotonic() > deadline:
            raise Failure(f"no white bars around a {game_width} pixel wide game; see {path}")
        time.sleep(0.2)


def inside_display(binary, work):
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)  # a window that comes before the manager is managed late, and moves
    save = os.path.join(work, "save")
    os.makedirs(save)
    remembered = os.path.join(save, "window.txt")
    with open(remembered, "w") as file:
        file.write(REMEMBERED + "\n")
    game = subprocess.Popen([binary, "--save", save], stdin=subprocess.DEVNULL,
                            stdout=open(os.path.join(work, "game.log"), "w"), stderr=subprocess.STDOUT,
                            env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    try:
        windowed = tuple(int(n) for n in REMEMBERED.split()[2:])
        wait_for_size(game, windowed, "the remembered size")
        # Keys go to the focused window, as a player's would; the game needs a moment to start.
        run(["xdotool", "windowactivate", "--sync", game_window()])
        time.sleep(1)
        press("F11")
        wait_for_size(game, SCREEN, "F11")
        check_letterbox(work, game, windowed)
        press("alt+Return")
        wait_for_size(game, windowed, "Alt+Enter back from full screen")
        # Ended while full screen, it keeps the windowed place and size for the next launch.
        press("F11")
        wait_for_size(game, SCREEN, "F11 again")
        game.send_signal(signal.SIGTERM)
        if game.wait(timeout=TIMEOUT) != 0:
            raise Failure(f"the game ended with status {game.returncode}")
    finally:
        if game.poll() is None:
            game.kill()
        manager.terminate()
    with open(remembered) as file:
        kept = file.read().strip()
    if kept != REMEMBERED:
        raise Failure(f"window.txt holds '{kept}' after the run, not '{REMEMBERED}' (the window would move)")
    print("window manager: passed")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--inside-display", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    try:
        if arguments.inside_display:
            inside_display(arguments.binary, arguments.work)
            return 0
        missing = [tool for tool in TOOLS if not shutil.which(tool)]
        if missing:
            raise Failure("missing %s: install the Debian packages xvfb, xdotool, imagemagick and openbox "
                          "(scripts/setup.sh does)" % ", ".join(missing))
        shutil.rmtree(arguments.work, ignore_errors=True)
        os.makedirs(arguments.work)
        return xvfb.run_again_inside(__file__, "%dx%dx24" % SCREEN,
                                     ["--binary", arguments.binary, "--work", arguments.work])
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"window manager: FAILED: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
