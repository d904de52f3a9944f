#!/usr/bin/env python3
"""Plays stage 1 in the headless runner and writes screenshots along the way.

It talks to `tessolin --headless --script -`: each `dump -` is answered with the scene as
JSON and a line `ok`, so the driver finds buttons by what they are, not by fixed coordinates.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile


class Game:
    """The game in the headless runner, conversing through `--script -`."""

    def __init__(self, binary, lang, window, save_dir, options=(), stderr=None):
        self.process = subprocess.Popen(
            [binary, "--headless", "--script", "-", "--lang", lang, "--window", window, "--save", save_dir,
             *options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr, text=True)

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def dump(self):
        self.send("dump -")
        lines = []
        for line in self.process.stdout:
            if line.strip() == "ok":
                return json.loads("".join(lines))
            lines.append(line)
        raise RuntimeError("the game stopped before answering")

    def wait(self, seconds):
        self.send(f"wait {seconds}")

    def shot(self, path):
        self.send(f"shot {path}")
        print(f"demo: wrote {path}")

    def tap(self, node):
        x, y, w, h = node["box"]
        self.send(f"tap {x + w / 2:.2f} {y + h / 2:.2f}")

    def close(self):
        self.send("quit")
        self.process.stdin.close()
        return self.process.wait(timeout=30)


def nodes(tree):
    yield tree
    for child in tree.get("children", []):
        yield from nodes(child)


def find(tree, type_name, tag=None, inside=None):
    """The first node of a type (and tag) inside the first node of type `inside`."""
    if inside is not None:
        tree = next(n for n in nodes(tree) if n["type"] == inside)
    for node in nodes(tree):
        if node["type"] == type_name and (tag is None or node["tag"] == tag):
            return node
    raise LookupError(f"no {type_name} with tag {tag} inside {inside}")


def colour_button(tree, colour):
    board = find(tree, "GameLayer")
    menu = find(board, "Menu", tag=4)
    return find(menu, "MenuItemSprite", tag=4 + colour)


GREEN, BLUE, ORANGE, RED = 3, 4, 2, 1


def play_stage_one(game, out):
    game.wait(1)
    game.shot(f"{out}/1-map.png")
    game.tap(find(game.dump(), "MenuItemSprite", tag=1, inside="SelectionLayer"))
    game.wait(1)
    game.shot(f"{out}/2-target.png")
    game.tap(find(game.dump(), "MenuItemSprite", inside="TargetLayer"))
    game.wait(1.5)
    game.shot(f"{out}/3-help.png")
    game.wait(2)
    game.send("tap 160 300")
    game.wait(1.5)
    game.shot(f"{out}/4-guide.png")
    for colour in (GREEN, BLUE, ORANGE, RED, GREEN):
        game.tap(colour_button(game.dump(), colour))
        game.wait(1.5)
    game.wait(2.5)
    game.shot(f"{out}/5-result.png")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", default=os.path.join(os.environ.get("TESSOLIN_BUILD_DIR", f"{root}/build"),
                                                         "desktop", "tessolin"))
    parser.add_argument("--lang", default="en")
    parser.add_argument("--window", default="640x1136")
    parser.add_argument("--out", default=os.path.join(root, "demo-screenshots"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as save_dir:
        game = Game(args.binary, args.lang, args.window, save_dir)
        try:
            play_stage_one(game, args.out)
        finally:
            status = game.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
