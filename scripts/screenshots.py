#!/usr/bin/env python3
"""Takes a screenshot of every screen of the game, in both languages and at every window shape.

Each picture is named <screen>-<lang>-<WxH>.png. The runs start from save databases written
here, so a screen deep in the game (stage 45, no lives left, every stage cleared) is reached in
a few taps.
"""
import argparse
import os
import plistlib
import sqlite3
import subprocess
import sys
import tempfile

from demo import GREEN, BLUE, ORANGE, RED, Game, colour_button, find, nodes

PURPLE = 5
COLOURS = {"red": RED, "orange": ORANGE, "green": GREEN, "blue": BLUE, "purple": PURPLE}
EPOCH = 1_700_000_000
# Phones old and new, 3:4 tablets, a small phone, and landscape windows, which show the portrait
# game between bars as the desktop does.
WINDOWS = ("640x1136", "640x960", "768x1024", "1536x2048", "2048x2732", "1080x1920", "1080x2400", "1170x2532",
           "1440x3200", "480x800", "1136x640", "2048x1536")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class TimedGame(Game):
    """A game whose wall clock starts at EPOCH, so a stored life time can be made recent. With
    `check_drawing`, the runner also draws each shot the reference way and stops (saying where,
    on standard error) when a pixel differs."""

    def __init__(self, binary, lang, window, save_dir, check_drawing=False, assets=None):
        options = ("--epoch", str(EPOCH)) + (("--check-drawing",) if check_drawing else ())
        options += ("--assets", assets) if assets else ()
        super().__init__(binary, lang, window, save_dir, options=options,
                         stderr=None if check_drawing else subprocess.DEVNULL)


def write_save(save_dir, values):
    with sqlite3.connect(os.path.join(save_dir, "UserDefault.sqlite")) as db:
        db.execute("CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER NOT NULL)")
        db.executemany("INSERT INTO entries VALUES (?, 'int', ?)",
                       [(f"Tessolin_{key}", value) for key, value in values.items()])


def stage_tool(binary):
    """The stage tool of the build the game binary comes from (BUILD/desktop/tessolin)."""
    build = os.path.dirname(os.path.dirname(os.path.abspath(binary)))
    return os.path.join(build, "tools", "stages", "stagetool")


STAGE_TOOL = None  # set by main() from --binary


def optimal_taps(stage):
    output = subprocess.run([STAGE_TOOL, "solve", os.path.join(ROOT, "assets", "stages", f"{stage}.plist")],
                            capture_output=True, text=True, check=True).stdout
    line = next(line for line in output.splitlines() if line.startswith("taps:"))
    return [COLOURS[name] for name in line.split()[1:]]


def wasted_taps(stage, count):
    """Taps of colours the stage has no block of: each wastes a turn and changes nothing."""
    with open(os.path.join(ROOT, "assets", "stages", f"{stage}.plist"), "rb") as file:
        board = plistlib.load(file)[f"stage_{stage}"]
    present = {board[str(key)] for key in range(1, board["size"] ** 2 + 1)}
    absent = [colour for colour in (RED, ORANGE, GREEN, BLUE, PURPLE) if colour not in present]
    return [absent[i % len(absent)] for i in range(count)]


def tap_frame(game, frame):
    """Taps the first visible sprite showing the named picture, or its Japanese form."""
    names = (frame, frame.replace(".png", "_jp.png"))
    node = next(n for n in nodes(game.dump()) if n.get("frame") in names and n["visible"])
    game.tap(node)
    game.wait(1)


def open_stage(game, stage):
    game.tap(find(game.dump(), "MenuItemSprite", tag=stage, inside="SelectionLayer"))
    game.wait(1)
    tap_frame(game, "select_play.png")
    game.wait(1)


def play(game, colours):
    for colour in colours:
        game.tap(colour_button(game.dump(), colour))
        game.wait(1.5)


def clear_stage(game, stage):
    """Plays a stage from the map with the fewest taps and goes on to the map."""
    open_stage(game, stage)
    play(game, optimal_taps(stage))
    game.wait(2.5)
    tap_frame(game, "ending_next_txt.png")
    game.wait(1.5)


def first_stages(game, shot):
    game.wait(1)
    shot("map")
    game.tap(find(game.dump(), "MenuItemSprite", tag=1, inside="SelectionLayer"))
    game.wait(1)
    shot("target")
    tap_frame(game, "select_play.png")
    shot("help")
    game.wait(2)
    game.send("tap 160 300")
    game.wait(1.5)
    shot("guide")
    play(game, (GREEN, BLUE, ORANGE, RED, GREEN))
    game.wait(2.5)
    shot("result-stars")
    tap_frame(game, "ending_next_txt.png")
    game.wait(1.5)
    clear_stage(game, 2)
    clear_stage(game, 3)
    shot("map-cleared")
    tap_frame(game, "select_header_btn_setting.png")
    shot("settings-map")


def big_board(game, shot):
    game.wait(1)
    open_stage(game, 45)
    play(game, optimal_taps(45)[:5])
    shot("board")
    tap_frame(game, "select_header_btn_setting.png")
    shot("settings-stage")
    tap_frame(game, "main_pause_restart.png")
    shot("giveup")


def results(game, shot):
    """Stage 4 with one and two wasted turns (two stars, one star) and three (a failure)."""
    for wasted, screen in ((1, "result-2-stars"), (2, "result-1-star"), (3, "result-failure")):
        game.wait(1)
        open_stage(game, 4)
        play(game, wasted_taps(4, wasted) + optimal_taps(4))
        game.wait(2.5)
        shot(screen)
        tap_frame(game, "ending_back.png" if wasted < 3 else "ending_bg_3.png")
        game.wait(2)


def refill(game, shot):
    game.wait(1.5)
    shot("refill")
    tap_frame(game, "Inapps_btn_heart.png")
    shot("video")
    game.wait(5)
    shot("video-watched")


def video_skipped(game, shot):
    game.wait(1.5)
    tap_frame(game, "Inapps_btn_heart.png")
    skip = next(n for n in nodes(game.dump()) if n.get("text") in ("Skip", "スキップ") and n["visible"])
    game.tap(skip)
    game.wait(0.5)
    shot("video-skipped")


def last_stage(game, shot):
    game.wait(1)
    clear_stage(game, 100)
    shot("after-100")
    game.wait(2)
    shot("after-100-settled")


def best_line(game, shot):
    """Stage 8 cleared with one star: its target dialog, and its best line half played."""
    game.wait(1)
    game.tap(find(game.dump(), "MenuItemSprite", tag=8, inside="SelectionLayer"))
    game.wait(1)
    shot("target-best-line")
    tap_frame(game, "select_bestline.png")
    game.wait(2.75)  # the third tap of the line has just been played
    shot("best-line")


def line_assets(folder, stage):
    """An asset root whose stage file carries its best line (key "line"), from the stage tool's
    solver when the shipped file has none; the other folders and stages link to the real ones."""
    assets = os.path.join(folder, "assets")
    os.makedirs(os.path.join(assets, "stages"), exist_ok=True)
    for name in ("images", "sounds", "fonts"):
        os.symlink(os.path.join(ROOT, "assets", name), os.path.join(assets, name))
    real = os.path.join(ROOT, "assets", "stages")
    for name in os.listdir(real):
        if name != f"{stage}.plist":
            os.symlink(os.path.join(real, name), os.path.join(assets, "stages", name))
    with open(os.path.join(real, f"{stage}.plist")) as source:
        text = source.read()
    if "<key>line</key>" not in text:
        taps = "".join(f"<integer>{colour}</integer>" for colour in optimal_taps(stage))
        end = text.rindex("</dict>", 0, text.rindex("</dict>"))
        text = text[:end] + f"<key>line</key><array>{taps}</array>\n" + text[end:]
    with open(os.path.join(assets, "stages", f"{stage}.plist"), "w") as target:
        target.write(text)
    return assets


RUNS = [
    (first_stages, {}),
    (big_board, {"BestStage": 44, "CurrentStage": 45}),
    (results, {"BestStage": 3, "CurrentStage": 4}),
    (refill, {"CurrentLife": 0, "LifeTime": EPOCH - 95}),
    (video_skipped, {"CurrentLife": 0, "LifeTime": EPOCH - 95}),
    (last_stage, {"BestStage": 99, "CurrentStage": 100}),
    (best_line, {"BestStage": 10, "CurrentStage": 8, "StarWithStage8": 1, "BestTurnsWithStage8": 7}),
]
# Runs that need a stage file with its best line, and the stage.
LINE_STAGES = {best_line: 8}


def take(binary, out, lang, window, runs, check_drawing):
    """Runs each run on its save data; returns the names of the runs that did not end well."""
    failed = []
    for run, save in runs:
        with tempfile.TemporaryDirectory() as save_dir:
            write_save(save_dir, save)
            assets = line_assets(save_dir, LINE_STAGES[run]) if run in LINE_STAGES else None
            game = TimedGame(binary, lang, window, save_dir, check_drawing, assets)
            try:
                run(game, lambda screen: game.shot(f"{out}/{screen}-{lang}-{window}.png"))
            except (RuntimeError, BrokenPipeError, StopIteration) as error:
                print(f"screenshots: {run.__name__} ({lang}, {window}) stopped: {error!r}", file=sys.stderr)
            finally:
                try:
                    status = game.close()
                except BrokenPipeError:
                    status = game.process.wait(timeout=30)
            if status != 0:
                failed.append(f"{run.__name__} ({lang}, {window})")
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    build = os.environ.get("TESSOLIN_BUILD_DIR", os.path.join(ROOT, "build"))
    parser.add_argument("--binary", default=os.path.join(build, "desktop", "tessolin"))
    parser.add_argument("--out", default=os.path.join(build, "screenshots"))
    parser.add_argument("--windows", nargs="+", default=WINDOWS, help="window sizes in pixels, WxH")
    parser.add_argument("--langs", nargs="+", default=("en", "ja"))
    parser.add_argument("--runs", nargs="+", choices=[run.__name__ for run, _ in RUNS],
                        help="only these runs (all when not given)")
    parser.add_argument("--check-drawing", action="store_true",
                        help="also draw every shot the reference way; fail when a pixel differs")
    args = parser.parse_args()
    global STAGE_TOOL
    STAGE_TOOL = stage_tool(args.binary)
    runs = [(run, save) for run, save in RUNS if not args.runs or run.__name__ in args.runs]
    os.makedirs(args.out, exist_ok=True)
    failed = []
    for lang in args.langs:
        for window in args.windows:
            failed += take(args.binary, args.out, lang, window, runs, args.check_drawing)
    if failed:
        print("screenshots: FAILED: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
