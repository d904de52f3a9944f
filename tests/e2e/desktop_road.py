#!/usr/bin/env python3
"""Plays stage 1 in the real desktop window under Xvfb and checks what the player would see.

The same road is first played in the headless runner, which tells where every button is and
how the screen should look at each step (its dumps and frames). The window is then driven with
xdotool clicks; before each click the driver waits until the X display shows what the headless
run showed at that point, so the road holds on a slow or busy machine. At the end it checks the
result dialog's stars on a screenshot, the share text on the clipboard, a clean exit on SIGTERM
and the save database.

Run it as `desktop_road.py --binary PATH/tessolin --work DIR`; it starts itself again inside
`xvfb-run` to get a display.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from demo import Game  # noqa: E402  (the headless conversation driver)
import xvfb  # noqa: E402

WINDOW = (640, 1136)
SCALE = 2  # pixels per design point at this window size
DESIGN_HEIGHT = WINDOW[1] / SCALE
# The window is resized to a landscape shape: the game keeps its portrait frame, scaled to the
# window's height and centred, with white bars at the sides.
RESIZED = (700, 560)
LETTERBOX = (255, 255, 255)
SCREEN = "800x1280x24"
GREEN, BLUE, ORANGE, RED = 3, 4, 2, 1
GUIDED_COLOURS = (GREEN, BLUE, ORANGE, RED, GREEN)
SHARE_TEXT = "ベストスコア1 Android アプリゲーム「テソリン」 #テソリン"
# Longest wait for one step of the road; a step normally takes well under two seconds.
STEP_TIMEOUT = 60
# Mean difference per channel (0 to 255) under which a screen region counts as the one expected.
REGION_TOLERANCE = 12
# Largest difference per channel allowed in the final pixel checks.
PIXEL_TOLERANCE = 6
TOOLS = ("xvfb-run", "xdotool", "import", "convert", "sqlite3")


class Failure(Exception):
    pass


# Pictures ------------------------------------------------------------------------------------

class Picture:
    """An RGB picture read through ImageMagick as a binary PPM."""

    def __init__(self, ppm):
        fields = []
        position = 0
        while len(fields) < 4:
            while ppm[position:position + 1].isspace():
                position += 1
            end = position
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[position:end])
            position = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure("unexpected picture format from ImageMagick")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[position + 1:]

    @staticmethod
    def read(path):
        return Picture(subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout)

    def pixel(self, x, y):
        x, y = int(round(x)), int(round(y))
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise Failure(f"pixel ({x}, {y}) lies outside the {self.width}x{self.height} picture")
        offset = 3 * (y * self.width + x)
        return tuple(self.data[offset:offset + 3])


def difference(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


class View:
    """Where design points (y up) fall in a picture whose game area's top left corner is at
    `origin`, drawn at `scale` pixels per point."""

    def __init__(self, picture, origin=(0, 0), scale=SCALE):
        self.picture = picture
        self.origin = origin
        self.scale = scale

    def pixel_of(self, x, y):
        return self.origin[0] + self.scale * x, self.origin[1] + self.scale * (DESIGN_HEIGHT - y)

    def at(self, x, y):
        return self.picture.pixel(*self.pixel_of(x, y))


def centre(box):
    x, y, w, h = box
    return x + w / 2, y + h / 2


def region_difference(screen, reference, box):
    """Mean difference per channel over a grid of points in the inner part of a design box."""
    x, y, w, h = box
    points = [(x + w * (0.2 + 0.6 * i / 7), y + h * (0.2 + 0.6 * j / 7)) for i in range(8) for j in range(8)]
    total = sum(sum(abs(p - q) for p, q in zip(screen.at(*point), reference.at(*point))) for point in points)
    return total / (3 * len(points))


# The headless road ---------------------------------------------------------------------------

def nodes(tree):
    yield tree
    for child in tree.get("children", []):
        yield from nodes(child)


def find(tree, type_name, tag=None, frame=None):
    for node in nodes(tree):
        if node["type"] == type_name and tag in (None, node["tag"]) and frame in (None, node.get("frame")):
            return node
    raise Failure(f"the headless run shows no {type_name} (tag {tag}, frame {frame})")


def item_showing(tree, frame):
    """The menu item whose picture is the sprite frame `frame`."""
    for node in nodes(tree):
        if node["type"] == "MenuItemSprite" and any(child.get("frame") == frame for child in node["children"]):
            return node
    raise Failure(f"the headless run shows no button with the picture {frame}")


class Headless(Game):
    """The game in the headless runner: the reference for every step of the window road."""

    def __init__(self, binary, save_dir, shots_dir):
        super().__init__(binary, "en", "%dx%d" % WINDOW, save_dir, stderr=subprocess.DEVNULL)
        self.shots_dir = shots_dir

    def dump(self):
        try:
            return super().dump()
        except RuntimeError as error:
            raise Failure(f"the headless run: {error}")

    def shot(self, name):
        path = os.path.join(self.shots_dir, name + ".png")
        self.send(f"shot {path}")
        self.dump()  # answered only after the shot is written
        return View(Picture.read(path))

    def tap(self, box):
        self.send("tap %.2f %.2f" % centre(box))

    def close(self):
        self.send("quit")
        self.process.stdin.close()
        if self.process.wait(timeout=STEP_TIMEOUT) != 0:
            raise Failure("the headless run ended with status %d" % self.process.returncode)


class Step:
    """A click of the window road: where to click, and the screen region that must match the
    headless frame before the click is made."""

    def __init__(self, name, click, probe, reference):
        self.name, self.click, self.probe, self.reference = name, click, probe, reference


def play_headless(game):
    """Plays stage 1 and returns the steps of the road and what the result dialog shows."""
    steps = []
    game.send("wait 1")
    pin = find(find(game.dump(), "SelectionLayer"), "MenuItemSprite", tag=1)["box"]
    steps.append(Step("the stage map", pin, pin, game.shot("map")))
    game.tap(pin)
    game.send("wait 1")
    play = find(find(game.dump(), "TargetLayer"), "MenuItemSprite")["box"]
    steps.append(Step("the stage 1 dialog", play, play, game.shot("target")))
    game.tap(play)
    game.send("wait 1.5")
    help_picture = find(game.dump(), "Sprite", frame="help_en.png")["box"]
    steps.append(Step("the help overlay", (160, 300, 0, 0), help_picture, game.shot("help")))
    game.send("wait 2")
    game.tap((160, 300, 0, 0))
    game.send("wait 1.5")
    for number, colour in enumerate(GUIDED_COLOURS, 1):
        tree = game.dump()
        button = find(find(find(tree, "GameLayer"), "Menu", tag=4), "MenuItemSprite", tag=4 + colour)["box"]
        sign = find(tree, "Sprite", frame="TAP.png")["box"]
        steps.append(Step(f"guided move {number}", button, sign, game.shot(f"guide-{number}")))
        game.tap(button)
        game.send("wait 1.5")
    game.send("wait 2.5")
    tree = game.dump()
    dialog = find(tree, "ClearLayer")
    next_button = item_showing(dialog, "ending_back.png")["box"]
    filled = [node["box"] for node in nodes(dialog) if node.get("frame") == "select_bigstar_2.png"]
    slots = [node["box"] for node in nodes(dialog) if node.get("frame") == "select_bigstar_1.png"]
    result = {
        "filled": filled,
        "empty": [box for box in slots if box not in filled],
        "step": Step("the result dialog", next_button, next_button, game.shot("result")),
    }
    game.tap(next_button)
    game.send("wait 2")
    settings = find(find(find(game.dump(), "GameScene"), "Menu", tag=6), "MenuItemSprite")["box"]
    steps_after = [Step("the stage map after the clear", settings, settings, game.shot("map-after"))]
    game.tap(settings)
    game.send("wait 1")
    popup = game.dump()
    share = item_showing(popup, "select_setting_twitter.png")["box"]
    steps_after.append(Step("the settings popup", share, share, game.shot("settings")))
    # Where a phone would open its own screens, the desktop shows a note.
    steps_after.append(item_showing(popup, "select_setting_moreapps.png")["box"])
    steps_after.append(item_showing(popup, "setting_gamecenter.png")["box"])
    key_steps = play_keys_headless(game, share)
    game.close()
    return steps, result, steps_after, key_steps


class KeyStep:
    """A key press of the window road, and the screen region that must then match the
    headless frame."""

    def __init__(self, name, key, probe, reference):
        self.name, self.key, self.probe, self.reference = name, key, probe, reference


def play_keys_headless(game, popup_box):
    """Esc, Enter, Enter and 1 to 5 after the road: the keys and what each must show."""
    steps = []
    game.send("key Escape")
    game.send("wait 1")
    steps.append(KeyStep("Esc closing the settings popup", "Escape", popup_box, game.shot("keys-map")))
    game.send("key Enter")
    game.send("wait 1")
    play = find(find(game.dump(), "TargetLayer"), "MenuItemSprite")["box"]
    steps.append(KeyStep("Enter opening stage 2's dialog", "Return", play, game.shot("keys-target")))
    game.send("key Enter")
    game.send("wait 1.5")
    buttons = find(find(game.dump(), "GameLayer"), "Menu", tag=4)
    first_button = find(buttons, "MenuItemSprite", tag=5)["box"]
    steps.append(KeyStep("Enter starting stage 2", "Return", first_button, game.shot("keys-board")))
    for turn in range(1, 6):
        game.send(f"key {turn}")
        game.send("wait 0.5")
        tree = game.dump()
        counter = find(find(tree, "GameScene"), "Label", tag=12)
        if counter["text"] != str(turn):
            raise Failure(f"the headless run counts {counter['text']} turns after key {turn}")
        steps.append(KeyStep(f"key {turn} counting turn {turn}", str(turn), counter["box"], game.shot(f"keys-{turn}")))
    blocks = [node["box"] for node in nodes(find(tree, "GameLayer")) if node["type"] == "BlockSprite"]
    steps[-1].board = (min(b[0] for b in blocks), min(b[1] for b in blocks),
                       max(b[0] + b[2] for b in blocks) - min(b[0] for b in blocks),
                       max(b[1] + b[3] for b in blocks) - min(b[1] for b in blocks))
    return steps


# The window road -----------------------------------------------------------------------------

def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=STEP_TIMEOUT).stdout


class Window:
    """The game in a real window on the X display."""

    def __init__(self, binary, save_dir, log_path, shots_dir, size=WINDOW):
        """`size` None: the window takes the size it remembers."""
        self.shots_dir = shots_dir
        self.log_path = log_path
        environment = dict(os.environ, SDL_AUDIODRIVER="dummy")
        size_option = ["--window", "%dx%d" % size] if size else []
        with open(log_path, "w") as log:
            self.process = subprocess.Popen([binary, "--verbose", "--lang", "en", *size_option, "--save", save_dir],
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                            env=environment)
        try:
            self.id = run(["xdotool", "search", "--sync", "--name", "^Tessolin$"]).split()[0]
            self.origin, self.size = self.geometry()
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure(f"no window named Tessolin appeared within {STEP_TIMEOUT} s") from None
        if size and self.size != size:
            raise Failure(f"the window is {self.size[0]}x{self.size[1]}, not {size[0]}x{size[1]}")

    def geometry(self):
        """The client area's top left corner and its size."""
        geometry = run(["xdotool", "getwindowgeometry", self.id])
        x, y = geometry.split("Position:")[1].split()[0].split(",")
        width, height = geometry.split("Geometry:")[1].split()[0].split("x")
        return (int(x), int(y)), (int(width), int(height))

    def press(self, key):
        run(["xdotool", "key", "--window", self.id, key])

    def resize(self, size):
        run(["xdotool", "windowsize", "--sync", self.id, str(size[0]), str(size[1])])
        self.origin, self.size = self.geometry()

    def screenshot(self, name="screen"):
        path = os.path.join(self.shots_dir, name + ".png")
        run(["import", "-window", "root", path])
        return View(Picture.read(path), self.origin)

    def click(self, point):
        x, y = point
        pixel = (self.origin[0] + SCALE * x, self.origin[1] + WINDOW[1] - SCALE * y)
        run(["xdotool", "mousemove", "--sync", "%d" % round(pixel[0]), "%d" % round(pixel[1]), "click", "1"])

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def check_running(self):
        if self.process.poll() is not None:
            raise Failure(f"the game ended with status {self.process.returncode} during the road")

    def wait_for(self, step, also=None):
        """Waits until the step's region matches its headless frame, calling `also` (if given)
        after each look that did not match."""
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            self.check_running()
            mismatch = region_difference(self.screenshot(), step.reference, step.probe)
            if mismatch < REGION_TOLERANCE:
                print(f"desktop road: {step.name} showed (mean difference {mismatch:.1f})", flush=True)
                return
            if time.monotonic() > deadline:
                self.screenshot("timeout")
                raise Failure(f"{step.name} did not show within {STEP_TIMEOUT} s (mean difference {mismatch:.1f}); "
                              f"see {self.shots_dir}/timeout.png")
            if also:
                also()
            time.sleep(0.2)

    def wait_for_log(self, line):
        deadline = time.monotonic() + STEP_TIMEOUT
        while line not in self.log():
            self.check_running()
            if time.monotonic() > deadline:
                raise Failure(f"the game did not log '{line}' within {STEP_TIMEOUT} s")
            time.sleep(0.1)

    def terminate(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure(f"the game did not end within {STEP_TIMEOUT} s of SIGTERM") from None
        if status != 0:
            raise Failure(f"the game ended with status {status} after SIGTERM")


def help_clicker(window, help_step):
    """Clicks the help overlay once its 2 s lock is over, and again while it stays open (the
    lock runs on the game's clock, which a busy machine slows down)."""
    window.wait_for(help_step)
    time.sleep(2)
    window.click(centre(help_step.click))
    last_click = time.monotonic()

    def click_again():
        nonlocal last_click
        still_open = region_difference(window.screenshot(), help_step.reference, help_step.probe) < REGION_TOLERANCE
        if still_open and time.monotonic() - last_click > 2:
            window.click(centre(help_step.click))
            last_click = time.monotonic()
    return click_again


def check_result(window, result):
    screen = window.screenshot("result")
    reference = result["step"].reference
    problems = []
    for kind, boxes in (("filled star", result["filled"]), ("empty star", result["empty"])):
        for box in boxes:
            seen, expected = screen.at(*centre(box)), reference.at(*centre(box))
            if difference(seen, expected) > PIXEL_TOLERANCE:
                problems.append(f"{kind} at {centre(box)}: {seen}, expected {expected}")
    if problems:
        raise Failure("the result dialog's stars differ (see %s/result.png):\n  %s"
                      % (window.shots_dir, "\n  ".join(problems)))


def clipboard_text():
    try:
        import tkinter
    except ImportError:
        raise Failure("Python's tkinter is missing (Debian package python3-tk): it reads the clipboard") from None
    root = tkinter.Tk()
    root.withdraw()
    try:
        return root.clipboard_get()
    finally:
        root.destroy()


NOTE = (0, 24, 320, 28)  # design box of the host's notes


def check_note(window, settings_step, name):
    """A dark note over the bottom of the window, as the share note is. The frame that draws it
    may come a little after the log line (a slow build takes longer): look for up to a second of
    the note's two."""
    deadline = time.monotonic() + 1.0
    darker = region_difference(window.screenshot(name), settings_step.reference, NOTE)
    while darker < 3 * REGION_TOLERANCE and time.monotonic() < deadline:
        time.sleep(0.1)
        darker = region_difference(window.screenshot(name), settings_step.reference, NOTE)
    if darker < 3 * REGION_TOLERANCE:
        raise Failure(f"no note over the bottom of the window (mean difference {darker:.1f}); "
                      f"see {window.shots_dir}/{name}.png")


def check_note_gone(window, settings_step):
    """The note fades after its two seconds and the popup shows as before."""
    window.wait_for(Step("the popup without the note", None, NOTE, settings_step.reference))


def check_phone_screens(window, settings_step, more_apps, ranking):
    """More apps and Ranking say in a note what a phone would open."""
    for name, box, line in (("more-apps", more_apps, "host: showApplipromotion()"),
                            ("ranking", ranking, "host: showLeaderboard()")):
        check_note_gone(window, settings_step)
        window.click(centre(box))
        window.wait_for_log(line)
        check_note(window, settings_step, name)


def check_share(window, settings_step):
    """The share button logs the text, puts it on the clipboard and shows a dark note at the bottom."""
    window.click(centre(settings_step.click))
    window.wait_for_log(f"host: launchTwitter({SHARE_TEXT})")
    # The note stays for 2 s: look at it before reading the clipboard.
    check_note(window, settings_step, "note")
    text = clipboard_text()
    if text != SHARE_TEXT:
        raise Failure(f"the clipboard holds {text!r}, not {SHARE_TEXT!r}")


def wait_for_turn(window, step, others):
    """Waits until the turn counter looks more like its own headless frame than like the frame
    of any other count (a digit is small: renderers' edges alone differ by about the tolerance)."""
    deadline = time.monotonic() + STEP_TIMEOUT
    while True:
        window.check_running()
        screen = window.screenshot()
        own = region_difference(screen, step.reference, step.probe)
        nearest_other = min(region_difference(screen, other.reference, step.probe) for other in others)
        if own < 2 * REGION_TOLERANCE and own < nearest_other:
            print(f"desktop road: {step.name} showed (mean difference {own:.1f}, to other counts "
                  f"{nearest_other:.1f})", flush=True)
            return
        if time.monotonic() > deadline:
            window.screenshot("timeout")
            raise Failure(f"{step.name} did not show within {STEP_TIMEOUT} s (mean difference {own:.1f}, to "
                          f"other counts {nearest_other:.1f}); see {window.shots_dir}/timeout.png")
        time.sleep(0.2)


def play_keys(window, key_steps):
    counted = [step for step in key_steps if step.key.isdigit()]
    # The board before the first key shows the count 0.
    zero = key_steps[key_steps.index(counted[0]) - 1]
    for step in key_steps:
        window.press(step.key)
        if step in counted:
            wait_for_turn(window, step, [zero] + [other for other in counted if other is not step])
        else:
            window.wait_for(step)


def non_white_span(screen, points):
    """First and last of the points whose pixel is clearly not the white board background."""
    marked = [i for i, point in enumerate(points) if difference(screen.pixel(*point), LETTERBOX) > 40]
    if not marked:
        raise Failure("no board found on the resized window")
    return marked[0], marked[-1]


def check_resized(window, last_step):
    """A landscape window keeps the portrait game at its height, centred, with white bars; the
    board stays square and where the headless frame has it, scaled."""
    window.resize(RESIZED)
    scale = window.size[1] / DESIGN_HEIGHT
    width = round(WINDOW[0] / SCALE * scale)
    left = (window.size[0] - width) // 2
    origin = (window.origin[0] + left, window.origin[1])
    board = last_step.board
    deadline = time.monotonic() + STEP_TIMEOUT
    while True:
        window.check_running()
        path = os.path.join(window.shots_dir, "resized.png")
        run(["import", "-window", "root", path])
        screen = View(Picture.read(path), origin, scale)
        mismatch = region_difference(screen, last_step.reference, board)
        if mismatch < REGION_TOLERANCE:
            break
        if time.monotonic() > deadline:
            raise Failure(f"the resized window does not show the board scaled into its centre (mean difference "
                          f"{mismatch:.1f}); see {path}")
        time.sleep(0.2)
    for x in (window.origin[0] + 2, window.origin[0] + left - 3, window.origin[0] + left + width + 2,
              window.origin[0] + window.size[0] - 3):
        seen = screen.picture.pixel(x, window.origin[1] + window.size[1] / 2)
        if difference(seen, LETTERBOX) > PIXEL_TOLERANCE:
            raise Failure(f"the letterbox at x = {x} is {seen}, not white; see {path}")
    # The board's extent measured on the screen, across and down its middle.
    bx, by, bw, bh = board
    margin = 3  # points around the board still inside its white background
    across = [screen.pixel_of(bx - margin + (bw + 2 * margin) * i / 400, by + bh / 2) for i in range(401)]
    down = [screen.pixel_of(bx + bw / 2, by - margin + (bh + 2 * margin) * i / 400) for i in range(401)]
    first, last = non_white_span(screen.picture, across)
    measured_width = across[last][0] - across[first][0]
    top, bottom = non_white_span(screen.picture, down)
    measured_height = abs(down[top][1] - down[bottom][1])
    centre_x = (across[first][0] + across[last][0]) / 2
    window_centre = window.origin[0] + window.size[0] / 2
    print(f"desktop road: resized to {RESIZED[0]}x{RESIZED[1]}: board {measured_width:.1f} x {measured_height:.1f} "
          f"pixels, centre {centre_x - window_centre:+.1f} from the window's centre", flush=True)
    if abs(measured_width - measured_height) > 3 or abs(measured_width - bw * scale) > 4:
        raise Failure(f"the board measures {measured_width:.1f} x {measured_height:.1f} pixels, expected a square "
                      f"of {bw * scale:.1f}; see {path}")
    if abs(centre_x - window_centre) > 3:
        raise Failure(f"the board's centre is {centre_x - window_centre:+.1f} pixels from the window's; see {path}")


def play_window(window, steps, result, steps_after, key_steps):
    map_step, target_step, help_step, first_guide = steps[:4]
    for step in (map_step, target_step):
        window.wait_for(step)
        window.click(centre(step.click))
    window.wait_for(first_guide, also=help_clicker(window, help_step))
    window.click(centre(first_guide.click))
    for step in steps[4:]:
        window.wait_for(step)
        window.click(centre(step.click))
    window.wait_for(result["step"])
    window.wait_for_log("host: showIconAd(2)")
    check_result(window, result)
    window.click(centre(result["step"].click))
    map_again, settings_step, more_apps, ranking = steps_after
    window.wait_for(map_again)
    window.click(centre(map_again.click))
    window.wait_for(settings_step)
    check_share(window, settings_step)
    check_phone_screens(window, settings_step, more_apps, ranking)
    play_keys(window, key_steps)
    check_resized(window, key_steps[-1])


# The save database ---------------------------------------------------------------------------

def check_save(save_dir):
    database = os.path.join(save_dir, "UserDefault.sqlite")
    if not os.path.exists(database):
        raise Failure(f"no save database at {database}")
    expected = {"Tessolin_BestStage": "1", "Tessolin_StarWithStage1": "3", "Tessolin_CurrentStage": "2"}
    for key, value in expected.items():
        stored = run(["sqlite3", database, f"SELECT value FROM entries WHERE key = '{key}'"]).strip()
        if stored != value:
            raise Failure(f"the save database holds {key} = {stored or 'nothing'}, expected {value}")


def check_remembered_size(binary, save_dir, log_path, shots_dir):
    """A launch without --window comes back at the size the window had when it closed."""
    again = Window(binary, save_dir, log_path, shots_dir, size=None)
    try:
        if again.size != RESIZED:
            raise Failure(f"the next launch opened a {again.size[0]}x{again.size[1]} window, not the "
                          f"{RESIZED[0]}x{RESIZED[1]} it closed at")
    except BaseException:
        again.process.kill()
        raise
    again.terminate()


# Entry points --------------------------------------------------------------------------------

def inside_display(binary, work):
    folders = {name: os.path.join(work, name) for name in ("headless-save", "headless-frames", "window-save", "window-shots")}
    for folder in folders.values():
        os.makedirs(folder)
    steps, result, steps_after, key_steps = play_headless(
        Headless(binary, folders["headless-save"], folders["headless-frames"]))
    window = Window(binary, folders["window-save"], os.path.join(work, "game.log"), folders["window-shots"])
    try:
        play_window(window, steps, result, steps_after, key_steps)
    except BaseException:
        window.process.kill()
        raise
    window.terminate()
    check_save(folders["window-save"])
    check_remembered_size(binary, folders["window-save"], os.path.join(work, "game-again.log"), folders["window-shots"])
    print(f"desktop road: passed (screenshots in {folders['window-shots']})")


def start_display(arguments):
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        raise Failure("missing %s: install the Debian packages xvfb, xdotool, imagemagick and sqlite3 "
                      "(scripts/setup.sh does)" % ", ".join(missing))
    return xvfb.run_again_inside(__file__, SCREEN, ["--binary", arguments.binary, "--work", arguments.work])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--work", required=True, help="folder for save data, screenshots and the game's log")
    parser.add_argument("--inside-display", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    try:
        if not arguments.inside_display:
            shutil.rmtree(arguments.work, ignore_errors=True)
            os.makedirs(arguments.work)
            return start_display(arguments)
        inside_display(arguments.binary, arguments.work)
        return 0
    except Failure as failure:
        print(f"desktop road: FAILED: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
