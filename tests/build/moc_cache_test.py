#!/usr/bin/env python3
"""The moc cache with a stand-in moc that logs its runs: an answer is shared between build folders
with their own paths, and a changed input, header or argument runs moc again."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.path.join(HERE, "..", "..", "cmake", "moc_cache.py")

# Writes what a real moc writes: the output, which includes its input by a relative path and
# records every header the input includes, and a dependency file with absolute paths.
FAKE_MOC = r'''#!/usr/bin/python3
import os, re, sys
args = sys.argv[1:]
out = args[args.index("-o") + 1]
src = [a for a in args if not a.startswith("-") and a != out and not a.endswith("predefs.h")][-1]
with open(os.environ["FAKE_MOC_LOG"], "a") as log:
    log.write(src + "\n")
text = open(src).read()
deps = [src] + [os.path.join(os.path.dirname(src), h) for h in re.findall(r'#include "(.*)"', text)]
body = "".join(open(d).read() for d in deps)
with open(out, "w") as f:
    f.write('#include "%s"\n%s' % (os.path.relpath(src, os.path.dirname(out)), body))
if "--output-dep-file" in args:
    with open(out + ".d", "w") as f:
        f.write(out + ": " + " \\\n  ".join(deps) + "\n")
sys.stderr.write("note from moc\n")
'''


class MocCache(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = self.tmp.name
        self.src = os.path.join(root, "src")
        os.makedirs(self.src)
        self.moc = os.path.join(root, "moc")
        with open(self.moc, "w") as f:
            f.write(FAKE_MOC)
        os.chmod(self.moc, 0o755)
        self.log = os.path.join(root, "runs.log")
        open(self.log, "w").close()
        self.env = dict(os.environ, FAKE_MOC_LOG=self.log, KV_MOC_CACHE_DIR=os.path.join(root, "cache"))
        self.write("Card.h", '#include "Base.h"\nclass Card {};\n')
        self.write("Base.h", "class Base {};\n")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, text):
        with open(os.path.join(self.src, name), "w") as f:
            f.write(text)

    def runs(self):
        with open(self.log) as f:
            return len(f.read().splitlines())

    def moc_in(self, build, extra=()):
        out_dir = os.path.join(self.tmp.name, build, "gen")
        os.makedirs(out_dir, exist_ok=True)
        out = os.path.join(out_dir, "moc_Card.cpp")
        done = subprocess.run(
            [sys.executable, CACHE, self.moc, self.tmp.name, os.path.join(self.tmp.name, build),
             "-DQT_CORE_LIB", *extra, "-o", out, os.path.join(self.src, "Card.h"), "--output-dep-file"],
            env=self.env, capture_output=True, text=True, check=True)
        with open(out) as f, open(out + ".d") as d:
            return f.read(), d.read(), done.stderr

    def test_a_second_build_folder_gets_the_answer_with_its_own_paths(self):
        first, first_deps, _ = self.moc_in("build")
        second, second_deps, note = self.moc_in("build-asan")
        self.assertEqual(self.runs(), 1)
        self.assertEqual(second, first)
        self.assertIn(os.path.join(self.tmp.name, "build-asan", "gen", "moc_Card.cpp") + ":", second_deps)
        self.assertNotIn(os.path.join(self.tmp.name, "build", "gen"), second_deps)
        self.assertEqual(second_deps.replace("build-asan", "build"), first_deps)
        self.assertIn("note from moc", note)

    def test_the_compilers_own_header_folder_does_not_change_the_answer(self):
        first, _, _ = self.moc_in("build", ("-I/usr/lib/gcc/x86_64-linux-gnu/12/include",))
        second, _, _ = self.moc_in("build-asan", ("-I/usr/lib/llvm-14/lib/clang/14.0.6/include",))
        self.assertEqual(self.runs(), 1)
        self.assertEqual(second, first)
        self.moc_in("build-asan", ("-I/usr/lib/llvm-14/lib/clang/14.0.6/include", "-I/usr/include/other"))
        self.assertEqual(self.runs(), 2)

    def test_any_change_to_what_moc_read_runs_it_again(self):
        changes = [
            ("the input", lambda: self.write("Card.h", '#include "Base.h"\nclass Card { int x; };\n'), ()),
            ("an included header", lambda: self.write("Base.h", "class Base { int y; };\n"), ()),
            ("an argument", lambda: None, ("-DQT_GUI_LIB",)),
        ]
        for what, change, extra in changes:
            with self.subTest(what):
                self.moc_in("build")
                before = self.runs()
                change()
                out, _, _ = self.moc_in("build-asan", extra)
                self.assertEqual(self.runs(), before + 1)
                with open(os.path.join(self.src, "Base.h")) as f:
                    self.assertIn(f.read(), out)

    def test_a_cache_that_cannot_be_written_still_gives_mocs_answer(self):
        self.env["KV_MOC_CACHE_DIR"] = os.path.join(self.log, "not-a-folder")
        out, _, _ = self.moc_in("build")
        self.assertIn("class Card", out)
        self.moc_in("build")
        self.assertEqual(self.runs(), 2)


if __name__ == "__main__":
    unittest.main()
