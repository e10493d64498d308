#!/usr/bin/env python3
"""Checks the names of every test of a build, as ctest lists them.

A name must read the same on every build, so that two builds can be compared test by test. A
parameterized case without a name of its own is listed by its index, or, where ctest shows the
case's value, by the bytes of that value in memory, which change from build to build. So every
name is a suite and a test, each optionally after or before a slash and a case name, of letters,
digits and underscores only; a case is never named by a bare index; and no name is listed twice.

    test_names.py CTEST BUILD_DIR
"""

import re
import subprocess
import sys

WORD = r"[A-Za-z0-9_]+"
NAME = re.compile(rf"^(?:{WORD}/)?{WORD}\.{WORD}(?:/(?P<case>{WORD}))?$")
LISTED = re.compile(r"^\s*Test\s+#\d+: (.*)$")


def problems(names):
    """What is wrong with each name that breaks the rules, one line each."""
    found = []
    seen = set()
    for name in names:
        match = NAME.match(name)
        if match is None:
            found.append(f"not a plain name (varies between builds?): {name!r}")
        elif match.group("case") is not None and match.group("case").isdigit():
            found.append(f"a case named by its index (give it a name generator): {name!r}")
        if name in seen:
            found.append(f"listed twice: {name!r}")
        seen.add(name)
    return found


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "-N", "--test-dir", build], capture_output=True, text=True,
                             check=True).stdout
    names = [m.group(1) for line in listing.splitlines() if (m := LISTED.match(line))]
    if not names:
        print("ctest listed no tests:\n" + listing)
        return 1
    found = problems(names)
    for line in found:
        print(line)
    print(f"{len(names)} names, {len(found)} problems")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
