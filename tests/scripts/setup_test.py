"""scripts/setup on a machine whose apt-get, dpkg and id are stand-ins: what a teacher setting up
a fresh machine sees, and what apt is asked for.

The stand-in apt-get behaves as apt does at its quiet levels: without -q and with one -q it
prints a line for each list and each package it fetches (-q leaves out only the progress bars),
from -qq on nothing of that; the lines of the packages being set up come from dpkg whatever the
level. It records every call, and the packages it installs count as installed from then on.

Usage: setup_test.py PATH/TO/scripts/setup
"""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

SETUP = None

APT_GET = r'''#!/usr/bin/env python3
import os, sys
args = sys.argv[1:]
with open(os.environ["STUB_LOG"], "a") as log:
    log.write(" ".join(args) + "\n")
quiet = 0
for a in args:
    if a in ("-q", "--quiet"):
        quiet += 1
    elif a == "-qq":
        quiet += 2
    elif a.startswith("-q="):
        quiet += int(a[3:])
words = [a for a in args if not a.startswith("-")]
if words[:1] == ["update"]:
    if quiet < 2:
        print("Get:1 http://deb.example/debian bookworm InRelease [151 kB]")
        print("Reading package lists...")
elif words[:1] == ["install"]:
    packages = words[1:]
    if quiet < 2:
        for n, p in enumerate(packages, 1):
            print(f"Get:{n} http://deb.example/debian bookworm/main amd64 {p} amd64 1.0 [99 kB]")
    for p in packages:
        print(f"Setting up {p} (1.0) ...")
    with open(os.environ["STUB_INSTALLED"], "a") as done:
        done.write("".join(p + "\n" for p in packages))
else:
    sys.exit(100)
'''

DPKG = r'''#!/usr/bin/env python3
import os, sys
if sys.argv[1:2] != ["-s"]:
    sys.exit(2)
package = sys.argv[2]
with open(os.environ["STUB_INSTALLED"]) as done:
    installed = done.read().split()
missing = os.environ["STUB_MISSING"].split()
sys.exit(1 if package in missing and package not in installed else 0)
'''

ID = '''#!/bin/sh
[ "$1" = "-u" ] && echo 0
'''


def words(call):
    """The words of an apt-get call without its options."""
    return [w for w in call.split() if not w.startswith("-")]


class Setup(unittest.TestCase):
    def run_setup(self, missing, mode="test"):
        with tempfile.TemporaryDirectory() as folder:
            stubs = os.path.join(folder, "bin")
            os.mkdir(stubs)
            for name, text in (("apt-get", APT_GET), ("dpkg", DPKG), ("id", ID)):
                path = os.path.join(stubs, name)
                with open(path, "w") as f:
                    f.write(text)
                os.chmod(path, stat.S_IRWXU)
            log = os.path.join(folder, "apt.log")
            installed = os.path.join(folder, "installed")
            open(log, "w").close()
            open(installed, "w").close()
            env = dict(os.environ)
            env.update(PATH=stubs + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
                       STUB_LOG=log, STUB_INSTALLED=installed, STUB_MISSING=" ".join(missing))
            ran = subprocess.run(["bash", SETUP, mode], env=env, capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL)
            with open(log) as f:
                calls = f.read().splitlines()
            return ran, calls

    def test_nothing_missing_prints_nothing_and_runs_no_apt(self):
        ran, calls = self.run_setup([])
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertEqual(ran.stdout, "")
        self.assertEqual(ran.stderr, "")
        self.assertEqual(calls, [])

    def test_apt_shows_a_line_for_each_package_it_fetches(self):
        missing = ["tmux", "clang-format"]
        ran, calls = self.run_setup(missing)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        lines = ran.stdout.splitlines()
        self.assertEqual(lines[0], "setup: installing tmux clang-format")
        for p in missing:
            fetched = [l for l in lines if l.startswith("Get:") and f" {p} " in l]
            self.assertEqual(len(fetched), 1, (p, lines))
            self.assertIn(f"Setting up {p} (1.0) ...", lines)
        self.assertTrue(any(l.startswith("Get:1 ") and "InRelease" in l for l in lines), lines)
        # The lists first, then exactly the missing packages.
        self.assertEqual([words(c) for c in calls], [["update"], ["install"] + missing])

    def test_run_installs_only_what_running_needs(self):
        ran, calls = self.run_setup(["ninja-build", "tmux"], mode="run")
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertEqual(ran.stdout.splitlines()[0], "setup: installing ninja-build")
        self.assertIn("Setting up ninja-build (1.0) ...", ran.stdout.splitlines())
        self.assertNotIn("tmux", ran.stdout)
        self.assertEqual([words(c) for c in calls], [["update"], ["install", "ninja-build"]])

    def test_run_installs_the_libraries_that_read_a_workbook(self):
        ran, calls = self.run_setup(["libzip-dev", "libexpat1-dev", "clang"], mode="run")
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertEqual(ran.stdout.splitlines()[0], "setup: installing libzip-dev libexpat1-dev")
        self.assertEqual([words(c) for c in calls],
                         [["update"], ["install", "libzip-dev", "libexpat1-dev"]])


if __name__ == "__main__":
    SETUP = sys.argv.pop(1)
    unittest.main()
