#!/usr/bin/env python3
"""Checks the layer checker on a small tree of its own."""

import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_layers  # noqa: E402

MAP = """
base     lib/base   :
engine   lib        : base
testing  testing    : below
sim      sim        : base
app      app        : *
never base : engine sim app
never sim  : engine
"""


def tree(files):
    root = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, root, True)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


def problems(files, layer_map=MAP):
    root = tree(dict(files, **{"layers.txt": layer_map}))
    rows, never = check_layers.parse_map(os.path.join(root, "layers.txt"))
    return list(check_layers.check(root, rows, never))


class CheckLayersTest(unittest.TestCase):
    def check_cases(self, files, cases):
        """Each (source, include, expected message or None): the source includes one file on its line 2."""
        for source, include, expected in cases:
            with self.subTest(source=source, include=include):
                found = problems(dict(files, **{source: f'// x\n#include "{include}"\n'}))
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(f"{source}:2:", found[0])
                    self.assertIn(expected, found[0])

    def test_includes_against_the_rows(self):
        cases = [
            # (file, include, expected fragment or None when allowed)
            ("sim/a.cpp", "lib/base/e.h", None),
            ("sim/a.cpp", "lib/scene.h", "sim must never include engine"),
            ("sim/a.cpp", "app/main.h", "sim may not include app"),
            ("lib/base/e.h", "lib/scene.h", "base must never include engine"),
            ("lib/scene.h", "lib/base/e.h", None),
            ("sim/tests/a_test.cpp", "testing/fixtures.h", None),
            ("sim/a.cpp", "testing/fixtures.h", "sim may not include testing"),
            ("testing/fixtures.h", "lib/base/e.h", None),  # judged where it is used
            ("app/main.cpp", "sim/a.h", None),
            ("sim/a.cpp", "a.h", None),  # its own folder, found beside the file
            ("sim/a.cpp", "asio.hpp", None),  # not ours
            ("sim/a.cpp", "lib/generated_config.h", "sim must never include engine"),  # named by folder
            ("app/main.cpp", "sim/internal/b.h", '"sim/internal/b.h" is internal to sim'),
            ("sim/tests/a_test.cpp", "sim/internal/b.h", None),
        ]
        files = {p: "" for p in ["lib/base/e.h", "lib/scene.h", "app/main.h", "app/main.cpp", "sim/a.h",
                                 "sim/a.cpp", "testing/fixtures.h", "sim/tests/a_test.cpp",
                                 "sim/internal/b.h"]}
        self.check_cases(files, cases)

    def test_test_support_is_judged_by_what_it_brings_to_each_test(self):
        files = {
            "lib/base/e.h": "", "lib/scene.h": "",
            "testing/fixtures.h": '#include "lib/base/e.h"\n',
            "testing/console.h": '#include "lib/scene.h"\n',
            "testing/all.h": '#include "fixtures.h"\n#include "console.h"\n',
        }
        cases = [
            ("lib/base/tests/e_test.cpp", "testing/fixtures.h", None),
            ("sim/tests/a_test.cpp", "testing/fixtures.h", None),
            ("sim/tests/a_test.cpp", "testing/console.h", '"testing/console.h" uses engine, which sim may not use'),
            ("sim/bench/a_bench.cpp", "testing/all.h", '"testing/all.h" uses engine, which sim may not use'),
            ("app/tests/a_test.cpp", "testing/all.h", None),
        ]
        self.check_cases(files, cases)

    def test_a_source_outside_every_part_is_reported(self):
        found = problems({"stray/x.cpp": ""})
        self.assertEqual(found, ["stray/x.cpp: belongs to no part of the map"])

    def test_inconsistent_maps_are_refused(self):
        for bad, fragment in [
            (MAP + "never engine : base\n", "engine is allowed base, which it must never use"),
            (MAP + "other x : ghost\n", "may use unknown part ghost"),
            (MAP + "base lib/x :\n", "part base listed twice"),
            (MAP + "twin lib :\n", "folder lib belongs to more than one part"),
            (MAP + "no colon here\n", "expected"),
        ]:
            with self.subTest(fragment=fragment):
                with self.assertRaises(check_layers.MapError) as e:
                    problems({}, bad)
                self.assertIn(fragment, str(e.exception))

    def test_the_program_fails_on_a_break(self):
        root = tree({"layers.txt": MAP, "sim/a.cpp": '#include "lib/scene.h"\n', "lib/scene.h": ""})
        run = subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), "--root", root, "--map",
                              os.path.join(root, "layers.txt")], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("sim/a.cpp:1: sim must never include engine", run.stderr)


if __name__ == "__main__":
    unittest.main()
