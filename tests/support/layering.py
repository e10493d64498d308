#!/usr/bin/env python3
"""Checks the layers against what the compiler actually read.

Ninja keeps, for every object it built, the list of files the compiler opened for it (the
dependency files of g++ and clang). This reads that record (`ninja -t deps`) and checks every
object compiled from `src/`: a file of folder F may include files of the folders that F stands
on, and no others; only the terminal backend may include curses. A layer break therefore fails
the test command whether the include is quoted, bracketed or reached through another header.

    layering.py BUILD_DIR SOURCE_DIR
"""

import os
import re
import subprocess
import sys

# Each folder of src/ and the folders its files may include besides their own. A screen folder
# stands on ui, the record and the platform alone; app, the run loop that calls every screen,
# stands on all of them and on the subcommands.
SCREENS = ["classes", "grading", "examine", "reports", "maintenance"]
BELOW = {
    "platform": [],
    "record": ["platform"],
    "ui": ["record", "platform"],
    **{screen: ["ui", "record", "platform"] for screen in SCREENS},
    "app": SCREENS + ["ui", "record", "platform", "cli"],
    "cli": ["record", "platform"],
}

# The terminal backend: the only sources that may include curses.
CURSES_ALLOWED = {"platform/ncurses_terminal.cpp"}
CURSES = re.compile(r"/(ncursesw?|curses|term)\.h$|/ncursesw?/")


def objects(build_dir):
    """Yields (object, [dependency paths]) for every object ninja recorded."""
    out = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], check=True,
                         capture_output=True, text=True).stdout
    current, deps = None, []
    for line in out.splitlines():
        if line and not line[0].isspace():
            if current is not None:
                yield current, deps
            current, deps = line.split(":", 1)[0], []
        elif line.strip():
            path = line.strip()
            if not os.path.isabs(path):
                path = os.path.join(build_dir, path)
            deps.append(os.path.realpath(path))
    if current is not None:
        yield current, deps


def folder_of(relative):
    """The layer folder of a path relative to src/: its first component, or "" at the top."""
    return relative.split("/", 1)[0] if "/" in relative else ""


def main():
    build_dir, source_dir = sys.argv[1], os.path.realpath(sys.argv[2])
    prefix = source_dir + os.sep
    broken, checked = [], 0
    for obj, deps in objects(build_dir):
        # The source compiled: the first C++ file the compiler read (clang names the
        # sanitizers' ignore list before it).
        compiled = next((d for d in deps if d.endswith(".cpp")), None)
        if compiled is None or not compiled.startswith(prefix):
            continue  # an object of the tests or the benchmarks
        source = os.path.relpath(compiled, source_dir)
        layer = folder_of(source)
        if layer not in BELOW:
            broken.append(f"{source}: folder '{layer}' has no place in the layers")
            continue
        allowed = set(BELOW[layer]) | {layer}
        checked += 1
        for dep in deps:
            if dep.startswith(prefix):
                included = os.path.relpath(dep, source_dir)
                if folder_of(included) not in allowed:
                    broken.append(f"{source} includes {included}")
            elif CURSES.search(dep) and source not in CURSES_ALLOWED:
                broken.append(f"{source} includes {dep}, and only the terminal backend may")
    if checked == 0:
        print("no object of src/ in the build's record; build first", file=sys.stderr)
        return 1
    for line in broken:
        print(line, file=sys.stderr)
    print(f"{checked} objects of src/ checked, {len(broken)} includes across the layers")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
