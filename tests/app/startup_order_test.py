"""The release program's start-up code lies together, as app/startup.order lays it out.

The kernel maps a program's code 64 KiB at a time: code that a start runs, spread over the
whole binary, made the start slower and kept more of the program in memory. The functions that
app/startup.order names must still be (nearly all) the program's own, else the order is stale
(scripts/startup-order makes it again), and they must lie side by side in the binary: between
the first and the last of them no more than as much again as their own size (the linker moves
whole sections, and the terminal library's files each hold one with other functions in it).

    startup_order_test.py PROGRAM ORDER
"""
import subprocess
import sys
import unittest

PROGRAM = ORDER = ""


def listed(order):
    names = (line.split("#", 1)[0].strip() for line in open(order))
    return [n for n in names if n]


def functions(program):
    nm = subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True,
                        text=True, check=True).stdout
    where = {}
    for line in nm.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "tTwWi":
            where.setdefault(parts[3], (int(parts[0], 16), int(parts[1], 16)))
    return where


class StartupOrder(unittest.TestCase):
    def test_lays_the_start_together(self):
        names = listed(ORDER)
        where = functions(PROGRAM)
        found = [where[n] for n in names if n in where]
        stale = [n for n in names if n not in where]
        self.assertGreater(len(names), 100, "the order names too few functions")
        self.assertLessEqual(len(stale), len(names) // 10,
                             f"{len(stale)} of {len(names)} names are gone (first: {stale[:5]}): "
                             "run scripts/startup-order")
        low = min(start for start, _ in found)
        high = max(start + size for start, size in found)
        own = sum(size for _, size in found)
        self.assertLessEqual(high - low, 2 * own,
                             f"the start's {own} bytes of code are spread over {high - low}")


if __name__ == "__main__":
    PROGRAM, ORDER = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
