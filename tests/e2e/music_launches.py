#!/usr/bin/env python3
"""The desktop game launched many times in a row under Xvfb, on SDL's dummy and disk audio
drivers: every launch must load the music. The music is decoded on a thread of its own while
the effects load; when both used SDL_mixer's decoders at once, some launches in twenty came
up without music ("Audio: cannot load music ..." with an empty reason).

Run it as `music_launches.py --binary BINARY --work DIR [--launches N]`; it starts itself
again inside `xvfb-run` to get a display.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import xvfb  # noqa: E402

SCREEN = "1280x1024x24"
# Long enough for the first scene to start the music, which waits for its decoding.
SECONDS_PER_LAUNCH = 1.5


def launch(binary, work, number, driver):
    environment = dict(os.environ, SDL_AUDIODRIVER=driver, SDL_DISKAUDIOFILE=os.path.join(work, "audio.raw"))
    save = os.path.join(work, f"save{number}")
    game = subprocess.Popen([binary, "--save", save], env=environment, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    time.sleep(SECONDS_PER_LAUNCH)
    game.send_signal(signal.SIGTERM)
    try:
        _, errors = game.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        game.kill()
        _, errors = game.communicate()
    shutil.rmtree(save, ignore_errors=True)
    return [line for line in errors.splitlines() if line.startswith("Audio:")]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--launches", type=int, default=60)
    parser.add_argument("--inside-display", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if not arguments.inside_display:
        shutil.rmtree(arguments.work, ignore_errors=True)
        os.makedirs(arguments.work)
        return xvfb.run_again_inside(__file__, SCREEN, ["--binary", arguments.binary, "--work", arguments.work,
                                                        "--launches", str(arguments.launches)])
    failures = []
    for number in range(arguments.launches):
        driver = "dummy" if number % 2 == 0 else "disk"
        failures += [f"launch {number + 1} ({driver}): {line}" for line in launch(arguments.binary, arguments.work,
                                                                                   number, driver)]
    print(f"music launches: {len(failures)} audio failures in {arguments.launches} launches", flush=True)
    for failure in failures:
        print(failure, flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
