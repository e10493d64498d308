#!/usr/bin/env python3
"""The CSV of scoreloom export read back by Python's csv module, cell for cell.

Runs the real executable (given as the first argument) in a temporary folder, with no terminal
and no TERM, as a school system's import or a spreadsheet would get the file."""

import csv
import io
import os
import subprocess
import sys
import tempfile

EXE = sys.argv[1]


def lines(*texts):
    return b"".join(t + b"\r\n" for t in texts)


CLASS = lines(
    b"ALGEBRA I", b" 4 ",
    b"ADAMS, JOHN",
    b'  O\'HARA, "RED" JO ',
    b'=HYPERLINK("a,b")',
    b"REN\x90 \x01",
    b" 2 ", b" 0 ", b"Y",
    b"09/08/88", b"HOMEWORK 1", b" 10 ",
    b"09,15,88", b"-QUIZ \"1\"", b" 20 ",
    b" 85 ", b" 92 ",
    b"-1 ", b" 78 ",
    b"-1 ", b"-1 ",
    b" 0 ", b" 100 ",
)

EXPECTED = [
    ["No.", "Student", "HOMEWORK 1 (09/08/88) x10", "'-QUIZ \"1\" (09,15,88) x20", "Average"],
    ["1", "ADAMS, JOHN", "85", "92", "89.7"],
    ["2", '  O\'HARA, "RED" JO ', "EX", "78", "78.0"],
    ["3", "'=HYPERLINK(\"a,b\")", "EX", "EX", "NO GRADES"],
    ["4", "REN\u00c9 \u263a", "0", "100", "66.7"],
]

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}:\n  got      {got!r}\n  expected {expected!r}")


def run(folder, *args, stdout=subprocess.PIPE):
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    return subprocess.run([EXE, *args], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          stdout=stdout, stderr=subprocess.PIPE, timeout=60)


def read_back(data, what):
    if not data.endswith(b"\r\n") or data.replace(b"\r\n", b"").count(b"\n"):
        failures.append(f"{what}: records are not ended by CR LF")
    text = data.decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline=""), strict=True))


with tempfile.TemporaryDirectory() as folder:
    with open(os.path.join(folder, "CLASS03.DAT"), "wb") as f:
        f.write(CLASS)

    done = run(folder, "export", "1")
    check("export 1: status", done.returncode, 0)
    check("export 1: errors", done.stderr, b"")
    check("export 1: cells", read_back(done.stdout, "export 1"), EXPECTED)

    out = os.path.join(folder, "out")
    os.mkdir(out)
    done = run(folder, "export", "--all", out)
    check("export --all: status", done.returncode, 0)
    check("export --all: names", done.stdout, b"01 ALGEBRA I.csv\n")
    check("export --all: folder", sorted(os.listdir(out)), ["01 ALGEBRA I.csv"])
    written = os.path.join(out, "01 ALGEBRA I.csv")
    if os.path.exists(written):
        with open(written, "rb") as f:
            check("export --all: cells", read_back(f.read(), "export --all"), EXPECTED)

    done = run(folder, "list")
    check("list: status", done.returncode, 0)
    check("list", done.stdout, b"No.\tSubject\tStudents\tAssignments\n1\tALGEBRA I\t4\t2\n")
    check("list: nothing renamed", sorted(os.listdir(folder)), ["CLASS03.DAT", "out"])

    if os.path.exists("/dev/full"):
        with open("/dev/full", "wb") as full:
            done = run(folder, "export", "1", stdout=full)
        check("export 1 to a full disk: status", done.returncode, 1)
        check("export 1 to a full disk: errors", done.stderr,
              b"scoreloom: export: the class could not be written to the standard output\n")

    done = run(folder, "export", "2")
    check("export 2: status", done.returncode, 1)
    check("export 2: errors", done.stderr,
          b"scoreloom: export: there is no class 2 (the folder holds 1 class)\n")
    done = run(folder, "export")
    check("export: status", done.returncode, 2)

with tempfile.TemporaryDirectory() as folder:
    done = run(folder, "--help")
    check("--help: status", done.returncode, 0)
    for command in (b"scoreloom list | export N | export --all DIR\n", b"\n  list ",
                    b"\n  export N ", b"\n  export --all DIR "):
        if command not in done.stdout:
            failures.append(f"--help does not show {command!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("the CSV reads back cell for cell")
