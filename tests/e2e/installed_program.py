#!/usr/bin/env python3
"""Installs the build into a fresh prefix and runs the installed program from another folder.

Checks what `cmake --install` puts where desktops look for it (the program in bin/, its assets,
the .desktop entry, the icons at 48, 128 and 256 pixels and as SVG, the AppStream metadata, the
compressed manual page), that the installed program finds its assets from where it lies, that
a headless road from another folder runs clean (no warning on the console, the stage dialog
opened by a key, a screenshot of the right size), and that without a Japanese font the
Japanese texts give way to English ones with one line on the console.

Run it as `installed_program.py --cmake CMAKE --build BUILD_DIR --work DIR`.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree

ICON_SIZES = (48, 128, 256)
TIMEOUT = 120
METAINFO = "share/metainfo/org.tessolin.Tessolin.metainfo.xml"
DESKTOP_ENTRY = "share/applications/org.tessolin.Tessolin.desktop"
MANUAL_PAGE = "share/man/man6/tessolin.6.gz"
LATIN_FONTS = "/usr/share/fonts/truetype/liberation"
SCREENSHOTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "screenshots")


class Failure(Exception):
    pass


def png_size(path):
    with open(path, "rb") as picture:
        header = picture.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise Failure(f"{path} is not a PNG picture")
    return struct.unpack(">II", header[16:24])


def run(command, cwd=None, stdin=None):
    result = subprocess.run(command, cwd=cwd, input=stdin, capture_output=True, text=True, timeout=TIMEOUT)
    return result.returncode, result.stdout, result.stderr


def check_layout(prefix, program="bin/tessolin"):
    expected = [program, DESKTOP_ENTRY, "share/icons/hicolor/scalable/apps/tessolin.svg",
                "share/tessolin/assets/stages/1.plist", "share/tessolin/assets/stages/100.plist",
                "share/tessolin/assets/stages/selection_map.plist", "share/tessolin/assets/images/main_image.plist",
                "share/tessolin/assets/sounds/main_se_bgm.mp3", METAINFO, MANUAL_PAGE]
    expected += [f"share/icons/hicolor/{size}x{size}/apps/tessolin.png" for size in ICON_SIZES]
    missing = [path for path in expected if not os.path.isfile(os.path.join(prefix, path))]
    if missing:
        raise Failure("the install lacks " + ", ".join(missing))
    if not os.access(os.path.join(prefix, program), os.X_OK):
        raise Failure("the installed program cannot be run")
    for source_only in ("art", "fonts"):
        if os.path.exists(os.path.join(prefix, "share/tessolin/assets", source_only)):
            raise Failure(f"assets/{source_only}, which the program does not read, was installed with the assets")
    for size in ICON_SIZES:
        seen = png_size(os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/tessolin.png"))
        if seen != (size, size):
            raise Failure(f"the {size}x{size} icon is {seen[0]}x{seen[1]}")
    xml.etree.ElementTree.parse(os.path.join(prefix, "share/icons/hicolor/scalable/apps/tessolin.svg"))
    if not shutil.which("desktop-file-validate"):
        raise Failure("desktop-file-validate is missing (Debian package desktop-file-utils; scripts/setup.sh installs it)")
    status, out, errors = run(["desktop-file-validate", os.path.join(prefix, DESKTOP_ENTRY)])
    if status != 0 or out.strip() or errors.strip():
        raise Failure(f"the .desktop entry does not validate: {out}{errors}")


def check_metainfo(prefix):
    path = os.path.join(prefix, METAINFO)
    status, out, errors = run(["appstreamcli", "validate", "--no-net", "--pedantic", path])
    above_info = [line for line in out.splitlines() if re.match(r"[EW]: ", line)]
    if status != 0 or above_info:
        raise Failure(f"the AppStream metadata does not validate cleanly:\n{out}{errors}")
    component = xml.etree.ElementTree.parse(path).getroot()
    launchable = component.findtext("launchable")
    if not os.path.isfile(os.path.join(prefix, "share/applications", launchable)):
        raise Failure(f"the metadata launches {launchable}, which is not installed")
    for image in component.iter("image"):
        name = image.text.rsplit("/", 1)[-1]
        if not os.path.isfile(os.path.join(SCREENSHOTS, name)):
            raise Failure(f"the metadata shows {name}, which docs/screenshots lacks")
        size = png_size(os.path.join(SCREENSHOTS, name))
        if (image.get("width"), image.get("height")) != tuple(str(side) for side in size):
            raise Failure(f"the metadata gives {name} as {image.get('width')}x{image.get('height')}, not {size}")


def check_manual_page(prefix, program="bin/tessolin"):
    """The page renders without a warning and names every option --help lists."""
    page = os.path.join(prefix, MANUAL_PAGE)
    environment = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="")
    result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                            timeout=TIMEOUT, env=environment)
    if result.returncode != 0 or result.stderr.strip():
        raise Failure(f"man -l {page} (status {result.returncode}) warns:\n{result.stderr}")
    status, help_text, _ = run([os.path.join(prefix, program), "--help"])
    options = set(re.findall(r"^  (--[a-z-]+)", help_text, re.MULTILINE))
    if status != 0 or len(options) < 2:
        raise Failure(f"--help (status {status}) lists no options:\n{help_text}")
    shown = result.stdout.replace("\u2010", "-").replace("\u2212", "-")
    missing = sorted(option for option in options if not re.search(re.escape(option) + r"\b", shown))
    if missing:
        raise Failure("the manual page lacks " + ", ".join(missing) + f":\n{shown}")


def check_program(prefix, elsewhere, program="bin/tessolin"):
    program = os.path.join(prefix, program)
    status, out, _ = run([program, "--help"], cwd=elsewhere)
    assets = os.path.join(prefix, "share/tessolin/assets")
    if status != 0 or assets not in out:
        raise Failure(f"the installed program's --help (status {status}) does not name {assets} as its assets:\n{out}")
    dump = os.path.join(elsewhere, "scene.json")
    shot = os.path.join(elsewhere, "scene.png")
    script = f"wait 1\nkey Enter\nwait 1\ndump {dump}\nshot {shot}\nquit\n"
    status, _, errors = run([program, "--headless", "--script", "-", "--save", os.path.join(elsewhere, "save")],
                            cwd=elsewhere, stdin=script)
    if status != 0 or errors:
        raise Failure(f"the installed program ended with status {status}, console:\n{errors}")
    with open(dump) as scene:
        if '"type": "TargetLayer"' not in scene.read():
            raise Failure("Enter on the map opened no stage dialog in the installed program")
    if png_size(shot) != (640, 1136):
        raise Failure(f"the installed program's screenshot is {png_size(shot)}, not 640x1136")
    check_without_japanese_font(program, elsewhere)


def check_without_japanese_font(program, elsewhere):
    """With only the Latin fonts, --lang ja shows the English texts and says why, once."""
    folder = os.path.join(elsewhere, "latin-fonts")
    os.makedirs(folder, exist_ok=True)
    config = os.path.join(folder, "fonts.conf")
    with open(config, "w") as out:
        out.write(f'<?xml version="1.0"?>\n<fontconfig><dir>{LATIN_FONTS}</dir>'
                  f'<cachedir>{folder}/cache</cachedir></fontconfig>\n')
    dump = os.path.join(folder, "scene.json")
    script = f"wait 1\nkey Enter\nwait 1\ndump {dump}\nquit\n"
    result = subprocess.run([program, "--headless", "--lang", "ja", "--script", "-", "--save", os.path.join(folder, "save")],
                            input=script, capture_output=True, text=True, timeout=TIMEOUT,
                            env=dict(os.environ, FONTCONFIG_FILE=config))
    lines = result.stderr.splitlines()
    if result.returncode != 0 or len(lines) != 1 or "fonts-noto-cjk" not in lines[0]:
        raise Failure(f"without a Japanese font the program (status {result.returncode}) said:\n{result.stderr}")
    with open(dump) as scene:
        text = scene.read()
    if "UNTIL YOUR NEXT LIFE" not in text or "_jp.png" in text:
        raise Failure("without a Japanese font the map was not drawn with its English texts and pictures")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    arguments = parser.parse_args()
    shutil.rmtree(arguments.work, ignore_errors=True)
    prefix, elsewhere = os.path.join(arguments.work, "prefix"), os.path.join(arguments.work, "elsewhere")
    os.makedirs(elsewhere)
    try:
        status, out, errors = run([arguments.cmake, "--install", arguments.build, "--prefix", prefix])
        if status != 0:
            raise Failure(f"cmake --install failed:\n{out}{errors}")
        check_layout(prefix)
        check_metainfo(prefix)
        check_manual_page(prefix)
        check_program(prefix, elsewhere)
    except Failure as failure:
        print(f"installed program: FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"installed program: passed (installed in {prefix})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
