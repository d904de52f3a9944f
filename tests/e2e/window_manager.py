#!/usr/bin/env python3
"""The desktop window with no window manager (F11 full screen and back) and under a real one
(openbox on Xvfb): full screen with F11 and Alt+Enter, the letterbox around the portrait game,
the smallest size it can be shrunk to, the place and size it comes back at, and hostile window
files and sizes (far off screen, huge, a pipe, an endless device) that must neither block the
start nor give a window larger than the screen. The window carries the packaged icon
(_NET_WM_ICON), and the sound system's probing leaves at most one line of the game's own on the
console (one where there is no sound card).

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
# The smallest window of a 500 x 700 frame: 320 points in 240 pixels, of the frame's shape.
SMALLEST = (240, 336)
TIMEOUT = 60
TOOLS = ("xvfb-run", "xdotool", "xprop", "import", "convert", "openbox")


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


def wait_for_manager():
    """Until openbox manages the display: a window that comes before it is managed late, and moves."""
    deadline = time.monotonic() + TIMEOUT
    while "window id #" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                              capture_output=True, text=True).stdout:
        if time.monotonic() > deadline:
            raise Failure("openbox did not take the display")
        time.sleep(0.1)


def wait_for_drawing(work):
    """Until the game's window shows a drawn picture (more than one colour): its loop is running."""
    path = os.path.join(work, "started.png")
    deadline = time.monotonic() + TIMEOUT
    while True:
        run(["import", "-window", game_window(), path])
        picture = Picture.read(path)
        corners = {picture.pixel(x, y) for x in (0, picture.width // 2, picture.width - 1)
                   for y in (0, picture.height // 2, picture.height - 1)}
        if len(corners) > 1:
            return
        if time.monotonic() > deadline:
            raise Failure(f"the window showed one colour for {TIMEOUT} s; see {path}")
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


def no_manager(binary, work):
    """Before openbox starts: F11 with no window manager to carry it out covers the screen with
    the letterboxed game all the same, and F11 again brings the window back."""
    save = os.path.join(work, "no-manager")
    os.makedirs(save)
    windowed = (500, 700)
    game = start_game(binary, work, ["--save", save, "--window", f"{windowed[0]}x{windowed[1]}"])
    try:
        wait_for_size(game, windowed, "the asked-for size")
        run(["xdotool", "windowfocus", "--sync", game_window()])
        wait_for_drawing(work)
        press("F11")
        wait_for_size(game, SCREEN, "F11 with no window manager")
        check_letterbox(work, game, windowed)
        press("F11")
        wait_for_size(game, windowed, "F11 back with no window manager")
        wait_for_drawing(work)
        end_game(game)
    finally:
        if game.poll() is None:
            game.kill()


def inside_display(binary, work):
    no_manager(binary, work)
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for_manager()
        remembered_place(binary, work)
        hostile_geometry(binary, work)
        icon_and_sound_lines(binary, work)
    finally:
        manager.terminate()
    print("window manager: passed")


def start_game(binary, work, arguments):
    return subprocess.Popen([binary] + arguments, stdin=subprocess.DEVNULL,
                            stdout=open(os.path.join(work, "game.log"), "a"), stderr=subprocess.STDOUT,
                            env=dict(os.environ, SDL_AUDIODRIVER="dummy"))


def end_game(game):
    game.send_signal(signal.SIGTERM)
    if game.wait(timeout=TIMEOUT) != 0:
        raise Failure(f"the game ended with status {game.returncode}")


def window_icon():
    """(width, height, pixels) of the game window's first _NET_WM_ICON picture."""
    # As numbers: xprop draws icons as text pictures by default.
    text = run(["xprop", "-id", game_window(), "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+\n", "_NET_WM_ICON"])
    if "=" not in text or "not found" in text:
        raise Failure(f"the window has no icon: {text.strip()}")
    values = [int(value) for value in text.split("=", 1)[1].replace(",", " ").split()]
    width, height = values[0], values[1]
    return width, height, values[2:2 + width * height]


def packaged_icon(binary):
    """(width, height, ARGB pixels) of the 128-pixel icon beside the program, as the build lays it out."""
    icon = os.path.join(os.path.dirname(binary), "..", "share/icons/hicolor/128x128/apps/tessolin.png")
    rgba = subprocess.run(["convert", icon, "rgba:-"], capture_output=True, check=True, timeout=TIMEOUT).stdout
    pixels = [(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in zip(*[iter(rgba)] * 4)]
    return 128, 128, pixels


def icon_and_sound_lines(binary, work):
    log = os.path.join(work, "sound.log")
    # The sound system as the player's machine has it, not the dummy driver of the other runs.
    environment = {name: value for name, value in os.environ.items() if name != "SDL_AUDIODRIVER"}
    game = subprocess.Popen([binary, "--save", os.path.join(work, "sound-save")], stdin=subprocess.DEVNULL,
                            stdout=open(log, "w"), stderr=subprocess.STDOUT, env=environment)
    try:
        game_window()
        width, height, pixels = window_icon()
        if (width, height, pixels) != packaged_icon(binary):
            raise Failure(f"the window's icon ({width}x{height}) is not the packaged 128-pixel one")
    finally:
        end_game(game)
    with open(log) as console:
        lines = [line for line in console.read().splitlines() if "no GPU here" not in line]
    sound_lines = [line for line in lines if "ALSA" in line or "sound" in line.lower() or "audio" in line.lower()]
    expected = 0 if os.path.exists("/dev/snd") else 1
    if len(sound_lines) != expected or any(line.startswith("ALSA lib") for line in lines):
        raise Failure(f"the console says about the sound {sound_lines}, not {expected} line of the game's own")


def remembered_place(binary, work):
    save = os.path.join(work, "save")
    os.makedirs(save)
    remembered = os.path.join(save, "window.txt")
    with open(remembered, "w") as file:
        file.write(REMEMBERED + "\n")
    game = start_game(binary, work, ["--save", save])
    try:
        windowed = tuple(int(n) for n in REMEMBERED.split()[2:])
        wait_for_size(game, windowed, "the remembered size")
        # Keys go to the focused window, as a player's would; the game needs a moment to start.
        run(["xdotool", "windowactivate", "--sync", game_window()])
        wait_for_drawing(work)
        press("F11")
        wait_for_size(game, SCREEN, "F11")
        check_letterbox(work, game, windowed)
        press("alt+Return")
        wait_for_size(game, windowed, "Alt+Enter back from full screen")
        # Shrunk by the player, it stops where the game's smallest text is still readable.
        run(["xdotool", "windowsize", game_window(), "30", "30"])
        wait_for_size(game, SMALLEST, "shrunk to 30x30")
        run(["xdotool", "windowsize", game_window(), str(windowed[0]), str(windowed[1])])
        wait_for_size(game, windowed, "back to its size")
        # Ended while full screen, it keeps the windowed place and size for the next launch.
        press("F11")
        wait_for_size(game, SCREEN, "F11 again")
        end_game(game)
    finally:
        if game.poll() is None:
            game.kill()
    with open(remembered) as file:
        kept = file.read().strip()
    if kept != REMEMBERED:
        raise Failure(f"window.txt holds '{kept}' after the run, not '{REMEMBERED}' (the window would move)")


def hostile_geometry(binary, work):
    """Each start must show a window that fits the screen, whatever window.txt is or --window asks."""
    def text(content):
        return lambda path: open(path, "w").write(content)
    cases = [
        ("a place at the end of an int", text("2147483647 2147483647 14000 14000\n"), []),
        ("a pipe", os.mkfifo, []),
        ("a link to an endless device", lambda path: os.symlink("/dev/zero", path), []),
        ("--window 14000x14000", text(REMEMBERED + "\n"), ["--window", "14000x14000"]),
    ]
    for number, (what, make, arguments) in enumerate(cases):
        save = os.path.join(work, f"hostile-{number}")
        os.makedirs(save)
        make(os.path.join(save, "window.txt"))
        game = start_game(binary, work, ["--save", save] + arguments)
        try:
            deadline = time.monotonic() + TIMEOUT
            while not subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tessolin$"],
                                     capture_output=True).stdout:
                if game.poll() is not None:
                    raise Failure(f"{what}: the game ended with status {game.returncode}")
                if time.monotonic() > deadline:
                    raise Failure(f"{what}: no window within {TIMEOUT} s")
                time.sleep(0.1)
            width, height = geometry()
            if width > SCREEN[0] or height > SCREEN[1]:
                raise Failure(f"{what}: a window of {width}x{height} on a {SCREEN[0]}x{SCREEN[1]} screen")
            end_game(game)
        finally:
            if game.poll() is None:
                game.kill()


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
            raise Failure("missing %s: install the Debian packages xvfb, xdotool, x11-utils, imagemagick and openbox "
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
