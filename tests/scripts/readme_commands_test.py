"""The commands README gives work where a teacher types them: in the folder of the class files,
far from the program's own folder.

Every command of README's code blocks names the program's files by their full path
(/path/to/scoreloom/...), never relative to the program's folder, and each such path is there
(the release build folder being the one scripts/run builds). The install command itself is run
from an empty folder, with this repository for /path/to/scoreloom and this test's build for the
release build, into a staging root (DESTDIR), and must install scoreloom.

Usage: readme_commands_test.py REPOSITORY BUILD_FOLDER
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

REPO = None
BUILD = None
PREFIX = "/path/to/scoreloom/"


def readme():
    with open(os.path.join(REPO, "README.md"), encoding="utf-8") as f:
        return f.read()


def code_block_lines(text):
    """The lines of the indented code blocks, a shell prompt and a comment taken off."""
    lines = []
    for line in text.splitlines():
        if not line.startswith("    ") or line.lstrip().startswith("- "):
            continue
        command = line.strip()
        if command.startswith("$ "):
            command = command[2:]
        lines.append(command.split(" #")[0].strip())
    return lines


def commands_with(text, program):
    """Every command that begins with the program, in a code block or an inline code span (whose
    text may run over a line end)."""
    spans = [" ".join(s.split()) for s in re.findall(r"`([^`]+)`", text)]
    return [c for c in code_block_lines(text) + spans if c.startswith(program + " ")]


def release_folder():
    """The folder under the repository that scripts/run builds."""
    with open(os.path.join(REPO, "scripts", "run")) as f:
        return re.search(r'^build="\$repo/([^"]+)"$', f.read(), re.M).group(1)


class ReadmeCommands(unittest.TestCase):
    def test_the_program_s_files_are_named_by_their_full_path(self):
        top = set(os.listdir(REPO)) | {release_folder()}
        for line in code_block_lines(readme()):
            for word in line.split():
                if word.startswith(PREFIX):
                    rest = word[len(PREFIX):]
                    if rest != release_folder():
                        self.assertTrue(os.path.exists(os.path.join(REPO, rest)), word)
                else:
                    first = word.split("/")[0]
                    self.assertNotIn(first, top, f"{word!r} in {line!r}")

    def test_the_install_command_works_from_the_class_folder(self):
        commands = commands_with(readme(), "cmake --install")
        self.assertEqual(len(commands), 1, commands)
        command = commands[0]
        release = PREFIX + release_folder()
        self.assertIn(release, command)
        command = command.replace(release, BUILD).replace(PREFIX, REPO + "/")
        with tempfile.TemporaryDirectory() as folder:
            class_folder = os.path.join(folder, "classes")
            root = os.path.join(folder, "root")
            os.mkdir(class_folder)
            ran = subprocess.run(command, shell=True, cwd=class_folder, capture_output=True,
                                 text=True, env=dict(os.environ, DESTDIR=root),
                                 stdin=subprocess.DEVNULL)
            self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
            installed = [os.path.join(d, f) for d, _, files in os.walk(root) for f in files]
            self.assertEqual([os.path.relpath(p, root).split(os.sep)[-2:] for p in installed],
                             [["bin", "scoreloom"]])
            self.assertTrue(os.access(installed[0], os.X_OK))
            self.assertEqual(os.listdir(class_folder), [])


if __name__ == "__main__":
    REPO = os.path.abspath(sys.argv.pop(1))
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
