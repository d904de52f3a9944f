#!/usr/bin/env python3
"""Builds the Debian package with CPack, checks it as a Debian packager would, installs it.

Checks the package's name and version, that its Depends names the package of every shared
library the program links (computed by dpkg-shlibdeps, so none is missed or made up) and not
liblog, that the Japanese fonts are only recommended, that everything lies under /usr, that
the menu entry's command is the program in /usr/games, that lintian finds nothing (not even
pedantic or informational tags), that the program has no RUNPATH and names no build folder,
and that a second cpack a few seconds later gives the same bytes. Then, unpacked with
`dpkg -x`, the same layout, metadata, manual page and headless road as an install with
`cmake --install`; and last, the package installed with apt, run from /usr/games and removed.

Run it as `debian_package.py --cpack CPACK --build BUILD_DIR --source SOURCE_DIR --version VERSION --work DIR`.
"""
import argparse
import glob
import os
import re
import fcntl
import shutil
import subprocess
import sys
import time

import installed_program
from installed_program import Failure, run


def build_package(cpack, build, work):
    status, out, errors = run([cpack, "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                               "-B", work])
    if status != 0:
        raise Failure(f"cpack failed:\n{out}{errors}")
    packages = glob.glob(os.path.join(work, "*.deb"))
    if len(packages) != 1:
        raise Failure(f"cpack made {packages}, not one package")
    return packages[0]


def field(package, name):
    status, out, errors = run(["dpkg-deb", "--field", package, name])
    if status != 0:
        raise Failure(f"dpkg-deb --field {name} failed: {errors}")
    return out.strip()


def linked_libraries(program):
    status, out, errors = run(["readelf", "--dynamic", program])
    if status != 0:
        raise Failure(f"readelf failed: {errors}")
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def package_of(library):
    """The installed Debian package that ships `library`, as the dynamic loader finds it."""
    status, out, _ = run(["dpkg", "--search", f"*/{library}"])
    owners = {line.split(":", 1)[0] for line in out.splitlines() if ":" in line}
    if status != 0 or not owners:
        raise Failure(f"no installed package ships {library}")
    return owners


PROGRAM = "usr/games/tessolin"
# apt installs the package system-wide: runs of this test on one machine take turns.
APT_LOCK = "/tmp/tessolin-package-test.lock"
APT_TIMEOUT = 600


def check_control(package, version, root):
    name = os.path.basename(package)
    if not re.fullmatch(rf"tessolin_{re.escape(version)}_[a-z0-9]+\.deb", name):
        raise Failure(f"the package is called {name}, not tessolin_{version}_ARCH.deb")
    if field(package, "Version") != version or field(package, "Package") != "tessolin":
        raise Failure(f"the package says {field(package, 'Package')} {field(package, 'Version')}")
    depends = {re.split(r"[ (]", entry.strip())[0].split(":")[0] for entry in field(package, "Depends").split(",")}
    for library in linked_libraries(os.path.join(root, PROGRAM)):
        owners = {owner.split(":")[0] for owner in package_of(library)}
        if not owners & depends:
            raise Failure(f"Depends ({sorted(depends)}) lacks the package of {library} ({sorted(owners)})")
    for dependency in depends:
        status, out, _ = run(["dpkg-query", "--show", "--showformat=${Status}", dependency])
        if status != 0 or "install ok installed" not in out:
            raise Failure(f"Depends names {dependency}, which is not a package on this machine")
    if "android-liblog" in depends:
        raise Failure("the package depends on android-liblog, which only the Android-facing library links")
    if field(package, "Recommends") != "fonts-noto-cjk" or "fonts-noto-cjk" in depends:
        raise Failure(f"the Japanese fonts should be recommended only: Recommends {field(package, 'Recommends')!r}")


def check_under_usr(root):
    outside = [entry for entry in os.listdir(root) if entry != "usr"]
    if outside:
        raise Failure(f"the package puts files outside /usr: {outside}")


def check_menu_entry(root):
    with open(os.path.join(root, "usr", installed_program.DESKTOP_ENTRY)) as entry:
        command = re.search(r"^Exec=(\S+)", entry.read(), re.MULTILINE).group(1)
    if command != "tessolin" or not os.access(os.path.join(root, PROGRAM), os.X_OK):
        raise Failure(f"the menu entry runs {command}, not the package's /{PROGRAM}")


def check_lintian(package):
    """lintian, pedantic and informational tags included, finds nothing to say."""
    status, out, errors = run(["lintian", "--pedantic", "--display-info", "--fail-on", "error,warning,info,pedantic",
                               package])
    tags = [line for line in out.splitlines() if re.match(r"[EWIPX]: ", line)]
    if status != 0 or tags:
        raise Failure(f"lintian (status {status}) says:\n{out}{errors}")


def check_program_binary(root, folders):
    """No RUNPATH, and none of the folders it was built in."""
    program = os.path.join(root, PROGRAM)
    status, out, errors = run(["readelf", "--dynamic", program])
    if status != 0 or re.search(r"\((RUNPATH|RPATH)\)", out):
        raise Failure(f"the program carries a library search path:\n{out}{errors}")
    with open(program, "rb") as binary:
        content = binary.read()
    for folder in folders:
        if os.path.realpath(folder).encode() in content:
            raise Failure(f"the program names the folder it was built in, {folder}")


def check_reproducible(cpack, build, package, work):
    """A second package of the same build, made later, has the same bytes."""
    time.sleep(2)
    again = build_package(cpack, build, os.path.join(work, "package-again"))
    with open(package, "rb") as first, open(again, "rb") as second:
        if first.read() != second.read():
            raise Failure(f"two cpack runs of one build differ: {package} and {again}")


def check_with_apt(package, elsewhere):
    """apt installs the package with its dependencies, the installed program runs, apt removes it."""
    environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    apt = ["apt-get", "-o", "DPkg::Lock::Timeout=300", "-y", "-q"]
    with open(APT_LOCK, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            install = subprocess.run(apt + ["install", os.path.abspath(package)], capture_output=True, text=True,
                                     timeout=APT_TIMEOUT, env=environment)
            if install.returncode != 0:
                raise Failure(f"apt-get install failed:\n{install.stdout}{install.stderr}")
            dump = os.path.join(elsewhere, "apt-scene.json")
            script = f"wait 1\nkey Enter\nwait 1\ndump {dump}\nquit\n"
            status, _, errors = run(["/" + PROGRAM, "--headless", "--script", "-", "--save", os.path.join(elsewhere, "apt")],
                                    cwd=elsewhere, stdin=script)
            if status != 0 or errors or not os.path.isfile(dump):
                raise Failure(f"/{PROGRAM} installed by apt ended with {status}:\n{errors}")
        finally:
            remove = subprocess.run(apt + ["remove", "tessolin"], capture_output=True, text=True, timeout=APT_TIMEOUT,
                                    env=environment)
        if remove.returncode != 0 or os.path.exists("/" + PROGRAM):
            raise Failure(f"apt-get remove failed:\n{remove.stdout}{remove.stderr}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--work", required=True)
    arguments = parser.parse_args()
    shutil.rmtree(arguments.work, ignore_errors=True)
    root, elsewhere = os.path.join(arguments.work, "root"), os.path.join(arguments.work, "elsewhere")
    os.makedirs(elsewhere)
    try:
        package = build_package(arguments.cpack, arguments.build, os.path.join(arguments.work, "package"))
        status, _, errors = run(["dpkg-deb", "-x", package, root])
        if status != 0:
            raise Failure(f"dpkg-deb -x failed: {errors}")
        check_control(package, arguments.version, root)
        check_under_usr(root)
        check_menu_entry(root)
        check_lintian(package)
        check_program_binary(root, [arguments.source, arguments.build])
        check_reproducible(arguments.cpack, arguments.build, package, arguments.work)
        prefix = os.path.join(root, "usr")
        program = os.path.relpath(os.path.join(root, PROGRAM), prefix)
        installed_program.check_layout(prefix, program)
        installed_program.check_metainfo(prefix)
        installed_program.check_manual_page(prefix, program)
        installed_program.check_program(prefix, elsewhere, program)
        check_with_apt(package, elsewhere)
    except Failure as failure:
        print(f"debian package: FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"debian package: passed ({package})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
