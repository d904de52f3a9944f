#!/usr/bin/env python3
"""Measures what animated frames of the desktop window cost, beside Debian's sgt-flood in the
same run under the same Xvfb: the CPU time of a colour tap on stage 100 (a 15 x 15 board, all
its frames until the board is still), of a click in sgt-flood on a 14 x 14 board, and of the
result dialog's animation after stage 1 per frame shown; with the share of the audio thread.

    python3 scripts/animation_cpu.py [--build build] [--taps 10] [--no-peer]

CPU time is read from /proc/PID/task/*/sched (se.sum_exec_runtime) (all threads; the audio thread apart, by its name)
before and after each tap, click or animation; frames shown are counted by
bench/present_counter.c, preloaded. Figures are medians over the taps and clicks. The game
plays its music through SDL's dummy audio driver, which runs the mixer as a real device does.
It starts itself again inside `xvfb-run` to get a display.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import demo
import idle_cpu
import xvfb
from screenshots import write_save

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER = "/usr/games/sgt-flood"
PEER_BOARD = "14x14c6m5"
AFTER_TAP_SECONDS = 1.5
DIALOG_SECONDS = 4.0


def board_road(game):
    """Stage 100's board, and the boxes of its colour buttons."""
    road = idle_cpu.board_road(game)
    tree = game.dump()
    colours = [demo.colour_button(tree, colour)["box"] for colour in range(1, 6)]
    return road, colours


def stage_one_road(game):
    """Stage 1 of a new player up to its last turn: the clicks, and the last colour's box."""
    clicks = []
    game.wait(1)
    clicks.append(demo.find(game.dump(), "MenuItemSprite", tag=1, inside="SelectionLayer")["box"])
    game.tap({"box": clicks[-1]})
    game.wait(1)
    clicks.append(demo.find(game.dump(), "MenuItemSprite", inside="TargetLayer")["box"])
    game.tap({"box": clicks[-1]})
    game.wait(3.5)
    clicks.append((159.5, 299.5, 1, 1))
    game.tap({"box": clicks[-1]})
    game.wait(1.5)
    for colour in (demo.GREEN, demo.BLUE, demo.ORANGE, demo.RED, demo.GREEN):
        clicks.append(demo.colour_button(game.dump(), colour)["box"])
        game.tap({"box": clicks[-1]})
        game.wait(1.5)
    return clicks[:-1], clicks[-1]


def headless(binary, save, road):
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(save, work, dirs_exist_ok=True)
        game = demo.Game(binary, "en", "%dx%d" % idle_cpu.WINDOW, work, stderr=subprocess.DEVNULL)
        try:
            return road(game)
        finally:
            game.close()


class Window:
    """A window of the game or of the peer, with the present counter preloaded."""

    def __init__(self, command, title, counter_library, counter_file, log):
        self.counter_file = counter_file
        environment = dict(os.environ, SDL_AUDIODRIVER="dummy", LD_PRELOAD=counter_library,
                           PRESENT_COUNTER_FILE=counter_file)
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                        env=environment)
        self.id = idle_cpu.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title]).split()[0]
        geometry = idle_cpu.run(["xdotool", "getwindowgeometry", self.id])
        self.origin = [int(v) for v in geometry.split("Position:")[1].split()[0].split(",")]
        self.size = [int(v) for v in geometry.split("Geometry:")[1].split()[0].split("x")]
        time.sleep(2)

    def click_pixel(self, x, y):
        idle_cpu.run(["xdotool", "mousemove", "--sync", "%d" % round(self.origin[0] + x),
                      "%d" % round(self.origin[1] + y), "click", "1"])

    def click_box(self, box):
        x, y = idle_cpu.centre(box)
        self.click_pixel(idle_cpu.SCALE * x, idle_cpu.WINDOW[1] - idle_cpu.SCALE * y)

    def sample(self):
        total, audio = idle_cpu.thread_cpu(self.process.pid)
        shown = idle_cpu.presents(self.counter_file) if os.path.exists(self.counter_file) else 0
        return total, audio, shown

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=60)


def costs_of(window, action, seconds):
    """CPU milliseconds (all threads, audio thread) and frames shown over `seconds` after action."""
    before = window.sample()
    action()
    time.sleep(seconds)
    after = window.sample()
    return (after[0] - before[0]) * 1000, (after[1] - before[1]) * 1000, after[2] - before[2]


def report(name, costs):
    print(f"{name}: median {statistics.median(c[0] for c in costs):.1f} ms of CPU "
          f"(audio thread {statistics.median(c[1] for c in costs):.1f} ms), "
          f"{statistics.median(c[2] for c in costs):.0f} frames shown; all: "
          + ", ".join(f"{c[0]:.0f}" for c in costs), flush=True)
    return statistics.median(c[0] for c in costs)


def game_window(binary, counter, save, work, name):
    """The game's window on the save, its log and presents counted in work under name."""
    with open(os.path.join(work, name + ".log"), "w") as log:
        return Window([binary, "--lang", "en", "--window", "%dx%d" % idle_cpu.WINDOW, "--save", save],
                      "^Tessolin$", counter, os.path.join(work, name + "-presents"), log)


def measure_taps(binary, counter, taps, work):
    save = os.path.join(work, "board-save")
    os.makedirs(save)
    write_save(save, {"BestStage": 99, "CurrentLife": 5})
    road, colours = headless(binary, save, board_road)
    window = game_window(binary, counter, save, work, "board")
    try:
        for box in road:
            window.click_box(box)
            time.sleep(1.5)
        time.sleep(idle_cpu.SETTLE_SECONDS)
        idle = costs_of(window, lambda: None, 10)
        costs = [costs_of(window, lambda box=colours[i % len(colours)]: window.click_box(box), AFTER_TAP_SECONDS)
                 for i in range(taps)]
    finally:
        window.close()
    print(f"still board: {idle[0] / 10:.1f} ms of CPU a second (audio thread {idle[1] / 10:.1f}), "
          f"{idle[2] / 10:.1f} frames shown a second")
    return report("colour tap on stage 100", costs)


def measure_dialog(binary, counter, work):
    save = os.path.join(work, "new-save")
    os.makedirs(save)
    clicks, last = headless(binary, save, stage_one_road)
    window = game_window(binary, counter, save, work, "dialog")
    try:
        for box in clicks:
            window.click_box(box)
            time.sleep(3.5 if box is clicks[1] else 1.5)
        total, audio, frames = costs_of(window, lambda: window.click_box(last), DIALOG_SECONDS)
        idle_cpu.run(["import", "-window", "root", os.path.join(work, "dialog.png")])
    finally:
        window.close()
    print(f"last tap of stage 1 and the result dialog: {total:.0f} ms of CPU (audio thread {audio:.0f} ms) over "
          f"{frames} frames shown: {total / max(frames, 1):.2f} ms a frame "
          f"({(total - audio) / max(frames, 1):.2f} ms without the audio thread)", flush=True)


def measure_peer(counter, clicks, work):
    with open(os.path.join(work, "peer.log"), "w") as log:
        window = Window([PEER, PEER_BOARD], "Flood", counter, os.path.join(work, "peer-presents"), log)
    try:
        width, height = window.size
        # Cells along a diagonal of the grid, away from the corner being flooded.
        points = [(width * (0.3 + 0.06 * i), height * (0.35 + 0.05 * (i % 8))) for i in range(clicks)]
        costs = [costs_of(window, lambda p=point: window.click_pixel(*p), AFTER_TAP_SECONDS) for point in points]
        idle_cpu.run(["import", "-window", "root", os.path.join(work, "peer.png")])
    finally:
        window.close()
    return report(f"click in sgt-flood {PEER_BOARD}", costs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the CMake build folder")
    parser.add_argument("--taps", type=int, default=10, help="taps and clicks to measure")
    parser.add_argument("--no-peer", action="store_true", help="do not run sgt-flood")
    parser.add_argument("--work", help="folder for save data, logs and screenshots (default: a temporary one)")
    parser.add_argument("--inside-display", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    binary, counter = idle_cpu.built_programs(arguments.build, "animation_cpu")
    if not arguments.inside_display:
        missing = [tool for tool in idle_cpu.TOOLS if not shutil.which(tool)]
        if not arguments.no_peer and not os.path.exists(PEER):
            missing.append(PEER + " (apt package sgt-puzzles)")
        if missing:
            sys.exit("animation_cpu: missing %s" % ", ".join(missing))
        return xvfb.run_again_inside(__file__, idle_cpu.SCREEN, sys.argv[1:])
    work = arguments.work or tempfile.mkdtemp(prefix="animation_cpu-")
    os.makedirs(work, exist_ok=True)
    tap = measure_taps(binary, counter, arguments.taps, work)
    measure_dialog(binary, counter, work)
    if not arguments.no_peer:
        click = measure_peer(counter, arguments.taps, work)
        print(f"a colour tap costs {tap / click:.1f} times a click in sgt-flood")
    print(f"animation_cpu: screenshots and logs in {work}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
