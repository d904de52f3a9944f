#!/usr/bin/env python3
"""Measures what animated frames of the desktop window cost, beside Debian's sgt-flood in the
same run under the same Xvfb: the CPU time of each colour tap on stage 100 (a 15 x 15 board, all
its frames until the board is still) against a click in sgt-flood on a 14 x 14 board, the
longest frame from the stage's Play button to its first tap, and the result dialog's animation
after stage 1 per frame shown.

    python3 scripts/animation_cpu.py [--build build] [--build other-build] [--runs 3] [--taps 17]

The windows of every build and the peer's are open side by side at once, and the taps are
interleaved: the first tap in each build's window, the first click in sgt-flood, the second tap
in each window, and so on, so that the load of a shared machine falls on all of them alike.
The window at the left shows one frame more in most taps, whichever build it holds, so two builds
change places from one run to the next: an even number of runs gives each the left alike.
The game runs without a sound device (the peer plays none). CPU time is read from
/proc/PID/task/*/sched (se.sum_exec_runtime, all threads) before and after each tap, click or
animation; frames shown and the longest frame (the CPU time of the showing thread from one
frame shown to the next) come from bench/present_counter.c, preloaded. A run's figure is the
median over its taps or clicks; the report gives the median of the runs, and each tap's median
over the runs. It starts itself again inside `xvfb-run` to get a display.
"""
import argparse
import os
import shutil
import statistics
import struct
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
# Room for two game windows (640 pixels wide) and the peer's beside them.
SCREEN = "2100x1280x24"
WINDOW_SPACING = 680


def board_road(game):
    """Stage 100's map pin and Play button, and the boxes of its colour buttons."""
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
    """A window of the game or of the peer, moved to `left`, with the present counter preloaded."""

    def __init__(self, command, title, left, counter_library, counter_file, log):
        self.counter_file = counter_file
        # No such audio driver: the game opens no sound device, as the peer plays no sound.
        environment = dict(os.environ, SDL_AUDIODRIVER="none", LD_PRELOAD=counter_library,
                           PRESENT_COUNTER_FILE=counter_file)
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                        env=environment)
        self.id = idle_cpu.run(["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                                "--name", title]).split()[0]
        time.sleep(2)
        for _ in range(3):
            geometry = idle_cpu.run(["xdotool", "getwindowgeometry", self.id])
            self.origin = [int(v) for v in geometry.split("Position:")[1].split()[0].split(",")]
            self.size = [int(v) for v in geometry.split("Geometry:")[1].split()[0].split("x")]
            if self.origin[0] == left:
                break
            idle_cpu.run(["xdotool", "windowmove", "--sync", self.id, str(left), "0"])
            time.sleep(1)
        if self.origin[0] != left:
            self.close()
            sys.exit(f"animation_cpu: {command[0]}'s window is at x {self.origin[0]}, not {left}")

    def click_pixel(self, x, y):
        idle_cpu.run(["xdotool", "mousemove", "--sync", "%d" % round(self.origin[0] + x),
                      "%d" % round(self.origin[1] + y), "click", "1"])

    def click_box(self, box):
        x, y = idle_cpu.centre(box)
        self.click_pixel(idle_cpu.SCALE * x, idle_cpu.WINDOW[1] - idle_cpu.SCALE * y)

    def sample(self):
        total, _ = idle_cpu.thread_cpu(self.process.pid)
        shown = idle_cpu.presents(self.counter_file) if os.path.exists(self.counter_file) else 0
        return total, shown

    def reset_longest_frame(self):
        with open(self.counter_file, "r+b") as counter:
            counter.seek(8)
            counter.write(struct.pack("<Q", 0))

    def longest_frame_ms(self):
        with open(self.counter_file, "rb") as counter:
            data = counter.read(16)
        return struct.unpack("<Q", data[8:16])[0] / 1e6 if len(data) == 16 else 0.0

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=60)


def cost_of(window, action, seconds):
    """CPU milliseconds (all threads) and frames shown over `seconds` after the action."""
    before = window.sample()
    action()
    time.sleep(seconds)
    after = window.sample()
    return (after[0] - before[0]) * 1000, after[1] - before[1]


def game_window(binary, counter, save, work, name, left):
    """The game's window at x `left`, where the save says the window was."""
    with open(os.path.join(save, "window.txt"), "w") as geometry:
        geometry.write("%d 0 %d %d\n" % (left, *idle_cpu.WINDOW))
    with open(os.path.join(work, name + ".log"), "w") as log:
        return Window([binary, "--lang", "en", "--save", save], "^Tessolin$", left, counter,
                      os.path.join(work, name + "-presents"), log)


def peer_points(window, clicks):
    """Cells along a diagonal of the peer's grid, away from the corner being flooded."""
    width, height = window.size
    return [(width * (0.3 + 0.06 * (i % 8)), height * (0.35 + 0.05 * (i % 8))) for i in range(clicks)]


def measure_taps(builds, counter, taps, work, peer, swapped):
    """One run: every build's window led to stage 100, then taps interleaved with the peer's
    clicks; `swapped`: the builds' windows in the other order from the left. Per build: the tap
    costs and the longest frame from Play to the first tap; and the click costs (empty without
    the peer)."""
    windows, longest = [], []
    try:
        for index, build in enumerate(builds):
            save = os.path.join(work, f"board-save-{index}")
            os.makedirs(save)
            write_save(save, {"BestStage": 99, "CurrentLife": 5})
            (pin, play), colours = headless(build.binary, save, board_road)
            place = len(builds) - 1 - index if swapped else index
            windows.append(game_window(build.binary, counter, save, work, f"board-{index}", place * WINDOW_SPACING))
        for window in windows:
            window.click_box(pin)
            time.sleep(1.5)
        for window in windows:
            window.reset_longest_frame()
            window.click_box(play)
        time.sleep(1.5 + idle_cpu.SETTLE_SECONDS)
        longest = [window.longest_frame_ms() for window in windows]
        if peer:
            with open(os.path.join(work, "peer.log"), "w") as log:
                windows.append(Window([PEER, PEER_BOARD], "Flood", len(builds) * WINDOW_SPACING, counter,
                                      os.path.join(work, "peer-presents"), log))
            points = peer_points(windows[-1], taps)
        costs = [[] for _ in windows]
        for tap in range(taps):
            for index, window in enumerate(windows):
                if peer and index == len(builds):
                    action = lambda window=window, point=points[tap]: window.click_pixel(*point)
                else:
                    action = lambda window=window, box=colours[tap % len(colours)]: window.click_box(box)
                costs[index].append(cost_of(window, action, AFTER_TAP_SECONDS))
        idle_cpu.run(["import", "-window", "root", os.path.join(work, "taps.png")])
    finally:
        for window in windows:
            window.close()
    return costs[:len(builds)], longest, costs[len(builds)] if peer else []


def measure_dialog(binary, counter, work, name):
    """CPU a frame shown of the last tap of stage 1 and its result dialog, and its longest frame."""
    save = os.path.join(work, name + "-save")
    os.makedirs(save)
    write_save(save, {})
    clicks, last = headless(binary, save, stage_one_road)
    window = game_window(binary, counter, save, work, name, 0)
    try:
        for box in clicks:
            window.click_box(box)
            time.sleep(3.5 if box is clicks[1] else 1.5)
        window.reset_longest_frame()
        total, frames = cost_of(window, lambda: window.click_box(last), DIALOG_SECONDS)
        return total / max(frames, 1), window.longest_frame_ms()
    finally:
        window.close()


class Build:
    def __init__(self, folder):
        self.folder = folder
        self.binary, self.counter = idle_cpu.built_programs(folder, "animation_cpu")
        self.taps = []  # per run, the tap costs
        self.opening = []  # per run, the longest frame from Play to the first tap
        self.dialog = []  # per run, (ms a frame, longest frame)


def median_of_runs(runs):
    return statistics.median(statistics.median(cost for cost, _ in run) for run in runs)


def report(build, clicks):
    tap = median_of_runs(build.taps)
    print(f"{build.folder}: colour tap on stage 100: {tap:.2f} ms (median of {len(build.taps)} runs' medians: "
          + ", ".join(f"{statistics.median(c for c, _ in run):.2f}" for run in build.taps) + ")")
    per_tap = [statistics.median(run[i][0] for run in build.taps) for i in range(len(build.taps[0]))]
    frames = [statistics.median(run[i][1] for run in build.taps) for i in range(len(build.taps[0]))]
    print("  each tap, median over the runs (ms, frames shown): "
          + ", ".join(f"{i + 1}: {cost:.2f} ({count:.0f})" for i, (cost, count) in enumerate(zip(per_tap, frames))))
    print(f"  longest frame from Play to the first tap: " + ", ".join(f"{ms:.1f}" for ms in build.opening) + " ms")
    print(f"  result dialog: " + ", ".join(f"{ms:.2f} ms a frame (longest {longest:.1f} ms)"
                                          for ms, longest in build.dialog))
    if clicks:
        click = median_of_runs(clicks)
        print(f"  tap / click in sgt-flood: {tap / click:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a CMake build folder (again for another build)")
    parser.add_argument("--runs", type=int, default=3, help="runs, whose medians are reported")
    parser.add_argument("--taps", type=int, default=17, help="taps and clicks in a run")
    parser.add_argument("--no-peer", action="store_true", help="do not run sgt-flood")
    parser.add_argument("--work", help="folder for save data, logs and screenshots (default: a temporary one)")
    parser.add_argument("--inside-display", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    builds = [Build(folder) for folder in arguments.build or [os.path.join(ROOT, "build")]]
    if len(builds) > 2:
        sys.exit("animation_cpu: at most two builds side by side")
    if not arguments.inside_display:
        missing = [tool for tool in idle_cpu.TOOLS if not shutil.which(tool)]
        if not arguments.no_peer and not os.path.exists(PEER):
            missing.append(PEER + " (apt package sgt-puzzles)")
        if missing:
            sys.exit("animation_cpu: missing %s" % ", ".join(missing))
        return xvfb.run_again_inside(__file__, SCREEN, sys.argv[1:])
    work = arguments.work or tempfile.mkdtemp(prefix="animation_cpu-")
    clicks = []
    for run in range(arguments.runs):
        run_work = os.path.join(work, f"run-{run + 1}")
        os.makedirs(run_work, exist_ok=True)
        swapped = run % 2 == 1
        taps, longest, peer = measure_taps(builds, builds[0].counter, arguments.taps, run_work, not arguments.no_peer,
                                           swapped)
        for build, costs, frame in zip(builds, taps, longest):
            build.taps.append(costs)
            build.opening.append(frame)
        if peer:
            clicks.append(peer)
            left = builds[-1 if swapped else 0].folder
            print(f"run {run + 1} ({left} at the left): click in sgt-flood {PEER_BOARD}: "
                  f"{statistics.median(c for c, _ in peer):.2f} ms; "
                  + "; ".join(f"tap {statistics.median(c for c, _ in costs):.2f} ms" for costs in taps), flush=True)
        for index, build in enumerate(builds):
            build.dialog.append(measure_dialog(build.binary, builds[0].counter, run_work, f"dialog-{index}"))
    if clicks:
        print(f"click in sgt-flood {PEER_BOARD}: {median_of_runs(clicks):.2f} ms (median of {len(clicks)} runs' "
              "medians: " + ", ".join(f"{statistics.median(c for c, _ in run):.2f}" for run in clicks) + ")")
    for build in builds:
        report(build, clicks)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}; animation_cpu: screenshots and logs in {work}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
