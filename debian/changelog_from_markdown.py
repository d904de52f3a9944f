#!/usr/bin/env python3
"""Writes CHANGELOG.md's released versions as a Debian changelog, the form that
/usr/share/doc/PACKAGE/changelog.gz takes: one entry per "## VERSION (YYYY-MM-DD)" section, its
items as "  * " lines, signed by the maintainer at noon UTC of the release day.

Run it as `changelog_from_markdown.py CHANGELOG.md "NAME <EMAIL>" > changelog`.
"""
import datetime
import re
import sys
import textwrap

SECTION = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)$")


def releases(markdown):
    """(version, date, [item text]) for each released section, newest first as the file has them."""
    found, items = [], None
    for line in markdown.splitlines():
        if line.startswith("## "):
            match = SECTION.match(line)
            items = [] if match else None
            if match:
                found.append((match.group(1), match.group(2), items))
        elif items is not None and line.startswith("- "):
            items.append(line[2:].strip())
        elif items is not None and line.startswith("  ") and items:
            items[-1] += " " + line.strip()
    return found


def entry(version, date, items, maintainer):
    day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(hour=12, tzinfo=datetime.timezone.utc)
    lines = [f"tessolin ({version}) unstable; urgency=medium", ""]
    for item in items:
        lines += textwrap.wrap(item.replace("`", ""), 78, initial_indent="  * ", subsequent_indent="    ")
    lines += ["", f" -- {maintainer}  {day.strftime('%a, %d %b %Y %H:%M:%S %z')}", ""]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as markdown:
        found = releases(markdown.read())
    if not found:
        sys.exit(f"{sys.argv[1]} has no released version")
    sys.stdout.write("\n".join(entry(version, date, items, sys.argv[2]) for version, date, items in found))


if __name__ == "__main__":
    main()
