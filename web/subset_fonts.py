#!/usr/bin/env python3
"""Reduces the game's two fonts to the characters it can show, for the browser's download.

The characters are every printable ASCII character and every other character that appears in
the given source files (the texts the game and engine draw are string literals there). The
fonts are found as the desktop finds them, through fontconfig: "Arial" (Liberation Sans) and
"Noto Sans CJK JP". The page's SDL_ttf is built without a shaper: it draws each character's
glyph from the character map and never reads the layout tables (substitutions, positioning)
or the vertical metrics, so they are left out, and with them the alternate glyphs that the
substitutions would reach (two thirds of the Japanese font's glyphs).
"""
import argparse
import logging
import pathlib
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FONTS = {
    "LiberationSans-Regular.ttf": "Arial",
    "NotoSansCJKjp-Regular.otf": "Noto Sans CJK JP",
}

UNREAD_TABLES = ["GSUB", "GPOS", "GDEF", "BASE", "vhea", "vmtx", "VORG"]


def font_file(family):
    found = subprocess.run(["fc-match", "-f", "%{file}:%{index}", family],
                           check=True, capture_output=True, text=True).stdout
    path, _, index = found.rpartition(":")
    return path, int(index or 0)


def characters(sources):
    text = {chr(code) for code in range(0x20, 0x7F)}
    for source in sources:
        text.update(c for c in pathlib.Path(source).read_text(encoding="utf-8") if ord(c) > 0x7E)
    text.discard("\ufeff")
    return "".join(sorted(text))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder for the reduced fonts")
    parser.add_argument("sources", nargs="+", help="source files whose characters are kept")
    args = parser.parse_args()
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops, by design
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    text = characters(args.sources)
    for name, family in FONTS.items():
        path, index = font_file(family)
        font = TTFont(path, fontNumber=index, lazy=False)
        options = subset.Options()
        options.layout_features = []
        options.drop_tables += UNREAD_TABLES
        options.name_IDs = ["*"]
        options.notdef_outline = True
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=text)
        subsetter.subset(font)
        font.save(out / name)
        print(f"subset_fonts: {name} from {path}: {len(text)} characters, "
              f"{(out / name).stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
