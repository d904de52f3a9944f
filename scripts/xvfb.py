"""Gives a script a display of its own: it runs again inside `xvfb-run`, told so by
--inside-display."""
import os
import subprocess
import sys


def run_again_inside(script, screen, arguments):
    """Runs `script` again under xvfb-run on one screen of `screen` ("WxHxD") with `arguments`
    and --inside-display; returns its exit status."""
    command = ["xvfb-run", "-a", "-s", f"-screen 0 {screen}", sys.executable, os.path.abspath(script),
               *arguments, "--inside-display"]
    return subprocess.run(command, stdin=subprocess.DEVNULL).returncode
