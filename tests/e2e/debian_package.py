#!/usr/bin/env python3
"""Builds the Debian package with CPack, unpacks it into a throwaway root and runs it.

Checks the package's name and version, that its Depends names the package of every shared
library the program links (computed by dpkg-shlibdeps, so none is missed or made up), that
everything lies under /usr as Debian expects, that the menu entry's command is the installed
program, and then, unpacked with `dpkg -x`, the same layout, metadata, manual page and
headless road as an install with `cmake --install`.

Run it as `debian_package.py --cpack CPACK --build BUILD_DIR --version VERSION --work DIR`.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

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


def check_control(package, version, root):
    name = os.path.basename(package)
    if not re.fullmatch(rf"tessolin_{re.escape(version)}_[a-z0-9]+\.deb", name):
        raise Failure(f"the package is called {name}, not tessolin_{version}_ARCH.deb")
    if field(package, "Version") != version or field(package, "Package") != "tessolin":
        raise Failure(f"the package says {field(package, 'Package')} {field(package, 'Version')}")
    depends = {re.split(r"[ (]", entry.strip())[0].split(":")[0] for entry in field(package, "Depends").split(",")}
    for library in linked_libraries(os.path.join(root, "usr/bin/tessolin")):
        owners = {owner.split(":")[0] for owner in package_of(library)}
        if not owners & depends:
            raise Failure(f"Depends ({sorted(depends)}) lacks the package of {library} ({sorted(owners)})")
    for dependency in depends:
        status, out, _ = run(["dpkg-query", "--show", "--showformat=${Status}", dependency])
        if status != 0 or "install ok installed" not in out:
            raise Failure(f"Depends names {dependency}, which is not a package on this machine")


def check_under_usr(root):
    outside = [entry for entry in os.listdir(root) if entry != "usr"]
    if outside:
        raise Failure(f"the package puts files outside /usr: {outside}")


def check_menu_entry(root):
    with open(os.path.join(root, "usr/share/applications/tessolin.desktop")) as entry:
        command = re.search(r"^Exec=(\S+)", entry.read(), re.MULTILINE).group(1)
    if not os.access(os.path.join(root, "usr/bin", command), os.X_OK):
        raise Failure(f"the menu entry runs {command}, which the package does not put in /usr/bin")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--build", required=True)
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
        prefix = os.path.join(root, "usr")
        installed_program.check_layout(prefix)
        installed_program.check_metainfo(prefix)
        installed_program.check_manual_page(prefix)
        installed_program.check_program(prefix, elsewhere)
    except Failure as failure:
        print(f"debian package: FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"debian package: passed ({package})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
