#!/usr/bin/env python3
"""The workbook of scoreloom export --xlsx read back by openpyxl, a library that did not write it.

Runs the real executable (given as the first argument) in a temporary folder, with no terminal
and no TERM, and checks every cell with its type (numbers as numbers, everything else as text,
as it is), the averages and their format, the band table and its chart, the sheet names, the
frozen header, the bold header and the widths; and the command's errors with their status."""

import csv
import io
import os
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.utils.cell import get_column_letter, range_boundaries

EXE = sys.argv[1]


def lines(*texts):
    return b"".join(t + b"\r\n" for t in texts)


def class_file(subject, names):
    return lines(subject, b" %d " % len(names), *names, b" 0 ")


ALGEBRA = lines(
    b"ALGEBRA I", b" 5 ",
    b"ADAMS, JOHN",
    b'  O\'HARA, "RED" JO ',
    b'=HYPERLINK("a,b")',
    b"REN\x90 \x01",
    b"=1+1",
    b" 2 ", b" 0 ", b"Y",
    b"09/08/88", b"HOMEWORK 1", b" 10 ",
    b"09,15,88", b"-QUIZ \"1\"", b" 20 ",
    b" 85 ", b" 92 ",
    b"-1 ", b" 78 ",
    b"-1 ", b"-1 ",
    b" 0 ", b" 100 ",
    b" 1000 ", b" 1001 ",
)

# What each cell of the sheet holds: an int or a float is a number, a str is text.
ALGEBRA_CELLS = [
    ["No.", "Student", "HOMEWORK 1 (09/08/88) x10", "-QUIZ \"1\" (09,15,88) x20", "Average"],
    [1, "ADAMS, JOHN", 85, 92, 89.7],
    [2, '  O\'HARA, "RED" JO ', "EX", 78, 78.0],
    [3, '=HYPERLINK("a,b")', "EX", "EX", "NO GRADES"],
    [4, "REN\u00c9 \u263a", 0, 100, 66.7],
    [5, "=1+1", 1000, 1001, 1000.7],
]

# Two assignments weighted 1 and 9: each student's average sits on an edge of a band.
EDGES = [(59, 60, "59.9"), (0, 0, "0.0"), (60, 60, "60.0"), (69, 70, "69.9"), (70, 70, "70.0"),
         (79, 80, "79.9"), (89, 90, "89.9"), (90, 90, "90.0"), (100, 100, "100.0"),
         (101, 100, "100.1"), (-1, -1, "NO GRADES")]
BANDS = lines(
    b"BANDS", b" %d " % len(EDGES),
    *[b"STUDENT %d" % k for k in range(1, len(EDGES) + 1)],
    b" 2 ", b" 0 ", b"Y", b"10/01/88", b"ONE", b" 1 ", b"10/02/88", b"NINE", b" 9 ",
    *[g for a, b, _ in EDGES for g in (b" %d " % a if a >= 0 else b"-1 ",
                                      b" %d " % b if b >= 0 else b"-1 ")],
)
BAND_NAMES = ["below 60", "60\u201369", "70\u201379", "80\u201389", "90\u2013100", "above 100",
              "no grades"]
BAND_COUNTS = [2, 2, 2, 1, 2, 1, 1]

LONG = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD"
# The class files of the folder for --all, and the sheet name each class gets.
ALL = [
    (ALGEBRA, "ALGEBRA I"),
    (class_file(b"algebra i", [b"ONE"]), "algebra i (2)"),
    (class_file(LONG, [b"ONE"]), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"),
    (class_file(LONG, [b"ONE"]), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0 (2)"),
    (class_file(b"[Q1]: A/B*C?D\\E", [b"ONE"]), "_Q1__ A_B_C_D_E"),
    (class_file(b"'QUOTED'", [b"ONE"]), "_QUOTED_"),
    (class_file(b"O'BRIEN'S CLASS", [b"ONE"]), "O'BRIEN'S CLASS"),
    (class_file(b"X" * 30 + b"'TAIL", [b"ONE"]), "X" * 30 + "_"),
    (class_file(b"", [b"ONE"]), "Class 9"),
    (class_file(b"ESPA\xa5OL", [b"ONE"]), "ESPA\u00d1OL"),
    (class_file(b"espa\xa4ol", [b"ONE"]), "espa\u00f1ol (2)"),
    (class_file(b"Algebra I", [b"ONE"]), "Algebra I (3)"),
    (class_file(b"ALGEBRA I (2)", [b"ONE"]), "ALGEBRA I (2) (2)"),
    (class_file(b"History", [b"ONE"]), "History_"),
    (BANDS, "BANDS"),
]

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}:\n  got      {got!r}\n  expected {expected!r}")


def run(folder, *args):
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    return subprocess.run([EXE, *args], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)


def put(folder, files):
    for k, data in enumerate(files, 1):
        with open(os.path.join(folder, "CLASS%02d.DAT" % k), "wb") as f:
            f.write(data)


def values(ws, what):
    """The cells of the grades (the columns from A to the one headed Average, the rows down to the
    last student's, where the band table may go on) as Python values, each checked to be of the
    type it claims: a number or a text."""
    header = [c.value for c in ws[1]]
    last = header.index("Average")
    students = 0
    while ws.cell(row=students + 2, column=1).value is not None:
        students += 1
    rows = []
    for row in ws.iter_rows(min_col=1, max_col=last + 1, max_row=students + 1):
        got = []
        for c in row:
            if c.data_type == "n":
                if not isinstance(c.value, (int, float)) or isinstance(c.value, bool):
                    failures.append(f"{what} {c.coordinate}: {c.value!r} is no number")
            elif c.data_type != "s":
                failures.append(f"{what} {c.coordinate}: type {c.data_type} ({c.value!r})")
            got.append(c.value)
        rows.append(got)
    return rows, last


def typed(rows):
    """Rows with each value's kind, so that 92 and "92" differ and 78 equals 78.0."""
    return [[(type(v) is str, v if type(v) is str else float(v)) for v in row] for row in rows]


def shown(value, average):
    """A cell as the CSV and the screen show it."""
    if isinstance(value, str):
        return value
    return "%.1f" % value if average else "%d" % value


def reference(formula):
    """A reference such as 'O''BRIEN'!$A$2:$A$8 as the sheet it names and its range (min col, min
    row, max col, max row)."""
    sheet, _, cells = formula.rpartition("!")
    if sheet.startswith("'") and sheet.endswith("'"):
        sheet = sheet[1:-1].replace("''", "'")
    return sheet, range_boundaries(cells.replace("$", ""))


def band_of(text):
    """The band of an average as shown, by the edges the workbook states."""
    if text == "NO GRADES":
        return 6
    tenths = round(float(text) * 10)
    for band, below in enumerate((600, 700, 800, 900)):
        if tenths < below:
            return band
    return 4 if tenths <= 1000 else 5


def check_sheet(ws, what, csv_text=None):
    """Everything a sheet shows beside its cells: the averages' format, the header, the widths,
    the band table and its chart. With csv_text, the cells row for row against export N."""
    rows, last = values(ws, what)
    check(f"{what}: frozen pane", ws.freeze_panes, "C2")
    for row in ws.iter_rows(min_col=1, max_col=last + 1, max_row=len(rows)):
        for c in row:
            if c.row == 1:
                check(f"{what} {c.coordinate}: bold", bool(c.font.b), True)
            else:
                check(f"{what} {c.coordinate}: bold", bool(c.font.b), False)
                if c.column == last + 1 and c.data_type == "n":
                    check(f"{what} {c.coordinate}: format", c.number_format, "0.0")
    for col in range(last + 1):
        longest = max(len(shown(r[col], col == last)) for r in rows)
        width = ws.column_dimensions[get_column_letter(col + 1)].width
        if not longest + 2 <= width < longest + 3:
            failures.append(f"{what}: column {col + 1} is {width} wide for {longest} characters")

    if csv_text is not None:
        records = list(csv.reader(io.StringIO(csv_text.decode("utf-8"), newline="")))
        check(f"{what}: rows against the CSV", len(rows), len(records))
        for r, (row, record) in enumerate(zip(rows, records), 1):
            check(f"{what}: row {r} width against the CSV", len(row), len(record))
            for c, (value, field) in enumerate(zip(row, record)):
                text = shown(value, c == last)
                if isinstance(value, str) and text[:1] in ("=", "+", "-", "@"):
                    text = "'" + text  # the guard the CSV alone has
                check(f"{what}: row {r} column {c + 1} against the CSV", text, field)

    # The band table, one empty column after the grades.
    first = last + 2
    table = [[ws.cell(row=r, column=first + c + 1).value for c in range(2)] for r in range(1, 9)]
    check(f"{what}: empty column before the bands",
          [ws.cell(row=r, column=first).value for r in range(1, 9)], [None] * 8)
    check(f"{what}: band header", table[0], ["Average", "Students"])
    check(f"{what}: band names", [t[0] for t in table[1:]], BAND_NAMES)
    for r in range(1, 9):
        c = ws.cell(row=r, column=first + 2)
        check(f"{what} {c.coordinate}: type", c.data_type, "s" if r == 1 else "n")
        check(f"{what} {c.coordinate}: bold", bool(c.font.b), r == 1)
    averages = [shown(r[last], True) if not isinstance(r[last], str) else r[last]
                for r in rows[1:]]
    counts = [0] * 7
    for a in averages:
        counts[band_of(a)] += 1
    check(f"{what}: band counts against the averages", [t[1] for t in table[1:]], counts)

    # The column chart of the band table.
    check(f"{what}: charts", len(ws._charts), 1)
    if ws._charts:
        chart = ws._charts[0]
        check(f"{what}: chart kind", (chart.tagname, chart.type), ("barChart", "col"))
        check(f"{what}: chart series", len(chart.series), 1)
        series = chart.series[0]
        cat = series.cat.strRef or series.cat.numRef
        # Each reference as the sheet it names and its range (min col, min row, max col, max row).
        check(f"{what}: chart categories", reference(cat.f),
              (ws.title, (first + 1, 2, first + 1, 8)))
        check(f"{what}: chart values", reference(series.val.numRef.f),
              (ws.title, (first + 2, 2, first + 2, 8)))
        if max(counts) <= 10:
            check(f"{what}: chart steps of one student", chart.y_axis.majorUnit, 1)
        anchor = chart.anchor._from
        check(f"{what}: chart beside the grades", (anchor.col, anchor.row), (first, 9))
    return rows, table


with tempfile.TemporaryDirectory() as folder:
    put(folder, [ALGEBRA, BANDS])
    done = run(folder, "export", "1")
    check("export 1: status", done.returncode, 0)
    algebra_csv = done.stdout

    # One class, one sheet.
    done = run(folder, "export", "1", "--xlsx", "algebra.xlsx")
    check("export 1 --xlsx: status", done.returncode, 0)
    check("export 1 --xlsx: output", done.stdout, b"")
    check("export 1 --xlsx: errors", done.stderr, b"")
    check("export 1 --xlsx: folder", sorted(os.listdir(folder)),
          ["CLASS01.DAT", "CLASS02.DAT", "algebra.xlsx"])
    wb = openpyxl.load_workbook(os.path.join(folder, "algebra.xlsx"))
    check("export 1 --xlsx: sheets", wb.sheetnames, ["ALGEBRA I"])
    rows, _ = check_sheet(wb.worksheets[0], "ALGEBRA I", algebra_csv)
    check("ALGEBRA I: cells", typed(rows), typed(ALGEBRA_CELLS))

    done = run(folder, "export", "2")
    bands_csv = done.stdout
    done = run(folder, "export", "2", "--xlsx", "bands.xlsx")
    check("export 2 --xlsx: status", done.returncode, 0)
    wb = openpyxl.load_workbook(os.path.join(folder, "bands.xlsx"))
    rows, table = check_sheet(wb.worksheets[0], "BANDS", bands_csv)
    check("BANDS: averages", [shown(r[-1], True) if type(r[-1]) is not str else r[-1]
                              for r in rows[1:]], [e[2] for e in EDGES])
    check("BANDS: counts", [t[1] for t in table[1:]], BAND_COUNTS)

    # An export that fails leaves the workbook before it as it was.
    with open(os.path.join(folder, "algebra.xlsx"), "rb") as f:
        before = f.read()
    with open(os.path.join(folder, "CLASS03.DAT"), "wb") as f:
        f.write(lines(b"BROKEN", b" 2 ", b"ONE"))
    done = run(folder, "export", "--all", "--xlsx", "algebra.xlsx")
    check("a class that cannot be read: status", done.returncode, 1)
    check("a class that cannot be read: errors", done.stderr,
          b"scoreloom: export: class 3 cannot be read: CLASS03.DAT: the file ends after line 3, "
          b"before the class does; nothing was written to algebra.xlsx\n")
    with open(os.path.join(folder, "algebra.xlsx"), "rb") as f:
        check("a class that cannot be read: the workbook", f.read() == before, True)
    done = run(folder, "export", "3", "--xlsx", "broken.xlsx")
    check("export 3 --xlsx: status", done.returncode, 1)
    check("export 3 --xlsx: no file", os.path.exists(os.path.join(folder, "broken.xlsx")), False)
    check("no temporary file", sorted(os.listdir(folder)),
          ["CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "algebra.xlsx", "bands.xlsx"])

    # The errors of the command line and of FILE.
    os.mkdir(os.path.join(folder, "sub"))
    for args, status, err in [
        (["export", "4", "--xlsx", "x.xlsx"], 1,
         b"scoreloom: export: there is no class 4 (the folder holds 3 classes)\n"),
        (["export", "1", "--xlsx", "missing/x.xlsx"], 1,
         b"scoreloom: export: there is no folder missing\n"),
        (["export", "1", "--xlsx", "CLASS01.DAT/x.xlsx"], 1,
         b"scoreloom: export: CLASS01.DAT is not a folder\n"),
        (["export", "1", "--xlsx", "sub"], 1, b"scoreloom: export: sub is a folder\n"),
        (["export", "1", "--xlsx", "sub/"], 1, b"scoreloom: export: sub/ is a folder\n"),
        (["export", "one", "--xlsx", "x.xlsx"], 2, None),
        (["export", "--all", "--xlsx"], 2, None),
        (["export", "1", "--xlsx", ""], 2, None),
        (["export", "1", "--xlsx", "x.xlsx", "y.xlsx"], 2, None),
        (["export", "--xlsx", "x.xlsx", "1"], 2, None),
    ]:
        done = run(folder, *args)
        check(f"{args}: status", done.returncode, status)
        check(f"{args}: output", done.stdout, b"")
        check(f"{args}: one line of error", done.stderr.count(b"\n"), 1)
        if err is not None:
            check(f"{args}: error", done.stderr, err)
        elif not done.stderr.startswith(b"scoreloom: export: "):
            failures.append(f"{args}: error {done.stderr!r}")
    check("errors: nothing written", sorted(os.listdir(folder)),
          ["CLASS01.DAT", "CLASS02.DAT", "CLASS03.DAT", "algebra.xlsx", "bands.xlsx", "sub"])

with tempfile.TemporaryDirectory() as folder:
    done = run(folder, "export", "--all", "--xlsx", "all.xlsx")
    check("an empty folder: status", done.returncode, 1)
    check("an empty folder: errors", done.stderr,
          b"scoreloom: export: the folder holds no class; nothing was written to all.xlsx\n")
    check("an empty folder: nothing written", os.listdir(folder), [])

    # Every class, a sheet each in class order.
    put(folder, [data for data, _ in ALL])
    out = os.path.join(folder, "out")
    os.mkdir(out)
    done = run(folder, "export", "--all", "--xlsx", "out/all.xlsx")
    check("export --all --xlsx: status", done.returncode, 0)
    check("export --all --xlsx: output", done.stdout, b"")
    check("export --all --xlsx: errors", done.stderr, b"")
    check("export --all --xlsx: folder", os.listdir(out), ["all.xlsx"])
    wb = openpyxl.load_workbook(os.path.join(out, "all.xlsx"))
    check("export --all --xlsx: sheet names", wb.sheetnames, [name for _, name in ALL])
    for k, ws in enumerate(wb.worksheets, 1):
        check_sheet(ws, ws.title, run(folder, "export", str(k)).stdout)
    check("export --all --xlsx: the first sheet", typed(values(wb.worksheets[0], "first")[0]),
          typed(ALGEBRA_CELLS))

with tempfile.TemporaryDirectory() as folder:
    done = run(folder, "--help")
    check("--help: status", done.returncode, 0)
    for line in (b"       scoreloom export N --xlsx FILE | export --all --xlsx FILE\n",
                 b"\n  export N --xlsx FILE\n", b"\n  export --all --xlsx FILE\n"):
        if line not in done.stdout:
            failures.append(f"--help does not show {line!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("the workbook reads back cell for cell")
