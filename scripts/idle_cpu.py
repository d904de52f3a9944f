#!/usr/bin/env python3
"""Measures what the desktop window costs while the player only looks: CPU time as a share of one
core, frames shown per second and the window's peak resident memory, for the stage map and for a
still 15 x 15 board.

Each scene runs the real `tessolin` window under Xvfb with bench/present_counter.c preloaded (it
counts SDL_RenderPresent calls in a shared file). The window is led to the scene with xdotool
clicks at points that a headless run of the same save data finds; after a pause for the scene to
settle, the CPU time of the process (all its threads, from /proc/PID/stat), the audio thread's
apart (by its name, from its /proc/PID/task/*/sched) and the presents are sampled over the
measuring window.

    python3 scripts/idle_cpu.py [--build build] [--seconds 20] [--scene map --scene board] [--lang ja]

It starts itself again inside `xvfb-run` to get a display.
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from demo import Game, find, nodes
from screenshots import write_save
import xvfb

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINDOW = (640, 1136)
SCALE = 2  # pixels per design point at this window size
SCREEN = "800x1280x24"
SETTLE_SECONDS = 4
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024
TOOLS = ("xvfb-run", "xdotool")


def map_road(game):
    """The stage map of a new player: no clicks."""
    game.wait(1)
    return []


def board_road(game):
    """Stage 100, a 15 x 15 board: its pin on the map, then the target dialog's play button."""
    game.wait(1)
    pin = find(game.dump(), "MenuItemSprite", tag=100, inside="SelectionLayer")["box"]
    game.send("tap %.2f %.2f" % centre(pin))
    game.wait(1)
    play = next(n for n in nodes(game.dump())
                if n.get("frame") in ("select_play.png", "select_play_jp.png") and n["visible"])["box"]
    game.send("tap %.2f %.2f" % centre(play))
    game.wait(2)
    find(game.dump(), "GameLayer")
    return [pin, play]


SCENES = {
    "map": ({}, map_road),
    "board": ({"BestStage": 99, "CurrentLife": 5}, board_road),
}


def centre(box):
    x, y, w, h = box
    return x + w / 2, y + h / 2


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=60).stdout


def clicks_for(binary, lang, save, road):
    """Plays the road headless on a copy of the save data; returns the design points to click."""
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(save, work, dirs_exist_ok=True)
        game = Game(binary, lang, "%dx%d" % WINDOW, work, stderr=subprocess.DEVNULL)
        try:
            return [centre(box) for box in road(game)]
        finally:
            game.close()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND  # utime, stime


def thread_cpu(pid):
    """CPU seconds of the process's threads to the nanosecond (the scheduler's sum_exec_runtime,
    in milliseconds): (all, audio)."""
    total = audio = 0.0
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(os.path.join(task, "sched")) as sched:
                line = next(line for line in sched if line.startswith("se.sum_exec_runtime"))
            with open(os.path.join(task, "comm")) as comm:
                name = comm.read()
        except (OSError, StopIteration):
            continue
        seconds = float(line.split(":")[1]) / 1000
        total += seconds
        if name.startswith("SDLAudio"):
            audio += seconds
    return total, audio


def peak_resident_megabytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def presents(counter_file):
    with open(counter_file, "rb") as counter:
        data = counter.read(8)
    return struct.unpack("<Q", data)[0] if len(data) == 8 else 0


class SceneWindow:
    """The desktop window led to a scene and settled, with the present counter preloaded."""

    def __init__(self, binary, counter_library, name, lang, work):
        values, road = SCENES[name]
        save = os.path.join(work, name + "-save")
        os.makedirs(save)
        if values:
            write_save(save, values)
        clicks = clicks_for(binary, lang, save, road)
        self.counter_file = os.path.join(work, name + "-presents")
        environment = dict(os.environ, SDL_AUDIODRIVER="dummy", LD_PRELOAD=counter_library,
                           PRESENT_COUNTER_FILE=self.counter_file)
        with open(os.path.join(work, name + ".log"), "w") as log:
            self.process = subprocess.Popen([binary, "--lang", lang, "--window", "%dx%d" % WINDOW, "--save", save],
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                            env=environment)
        try:
            self.id = run(["xdotool", "search", "--sync", "--name", "^Tessolin$"]).split()[0]
            position = run(["xdotool", "getwindowgeometry", self.id]).split("Position:")[1].split()[0]
            origin = [int(value) for value in position.split(",")]
            time.sleep(2)
            for x, y in clicks:
                pixel = (origin[0] + SCALE * x, origin[1] + WINDOW[1] - SCALE * y)
                run(["xdotool", "mousemove", "--sync", "%d" % round(pixel[0]), "%d" % round(pixel[1]), "click", "1"])
                time.sleep(1.5)
            time.sleep(SETTLE_SECONDS)
        except BaseException:
            self.close()
            raise

    def presents(self):
        return presents(self.counter_file)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=60)


def measure(binary, counter_library, name, lang, seconds, work):
    window = SceneWindow(binary, counter_library, name, lang, work)
    try:
        pid = window.process.pid
        cpu_before, presents_before, start = cpu_seconds(pid), window.presents(), time.monotonic()
        audio_before = thread_cpu(pid)[1]
        time.sleep(seconds)
        cpu_after, presents_after, elapsed = cpu_seconds(pid), window.presents(), time.monotonic() - start
        audio = (thread_cpu(pid)[1] - audio_before) * 1000 / elapsed
        peak = peak_resident_megabytes(pid)
        run(["import", "-window", "root", os.path.join(work, name + ".png")])
    finally:
        window.close()
    print(f"{name} ({lang}): {(cpu_after - cpu_before) / elapsed:.3f} of a core (audio thread {audio:.2f} ms a second), "
          f"{(presents_after - presents_before) / elapsed:.1f} presents/s, peak RSS {peak:.0f} MB "
          f"(over {elapsed:.1f} s)", flush=True)


def built_programs(build, script):
    """The game and the frame counter of a build; exits naming what is missing."""
    binary = os.path.join(build, "desktop", "tessolin")
    counter = os.path.join(build, "bench", "libpresent_counter.so")
    for path in (binary, counter):
        if not os.path.exists(path):
            sys.exit(f"{script}: {path} is missing: build the project first (scripts/build.sh)")
    return binary, counter


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the CMake build folder")
    parser.add_argument("--seconds", type=float, default=20, help="length of the measuring window")
    parser.add_argument("--scene", action="append", choices=sorted(SCENES), help="scenes to measure (default: all)")
    parser.add_argument("--lang", choices=("en", "ja"), default="en", help="the game's language (default: en)")
    parser.add_argument("--work", help="folder for save data, logs and screenshots (default: a temporary one)")
    parser.add_argument("--inside-display", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    binary, counter = built_programs(arguments.build, "idle_cpu")
    if not arguments.inside_display:
        missing = [tool for tool in TOOLS if not shutil.which(tool)]
        if missing:
            sys.exit("idle_cpu: missing %s (scripts/setup.sh installs them)" % ", ".join(missing))
        return xvfb.run_again_inside(__file__, SCREEN, sys.argv[1:])
    work = arguments.work or tempfile.mkdtemp(prefix="idle_cpu-")
    os.makedirs(work, exist_ok=True)
    for name in arguments.scene or sorted(SCENES, reverse=True):
        measure(binary, counter, name, arguments.lang, arguments.seconds, work)
    print(f"idle_cpu: screenshots and logs in {work}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
