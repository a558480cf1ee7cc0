#!/usr/bin/env python3
"""The test programs run the program's way (VANTREL_PROGRAM_WAY set,
tests/support/ProgramWay.h), on a program of its own run either way: a
component freed by its handler keeps its memory until a loop's top the
program's way and none the tests' way; a read of the memory given back at
the loop's top ends the program with its stack the program's way and goes
unseen the tests' way; an access violation that the system catches fails
the program's way only; and a component freed inside a frame with its
memory to be kept outside a test's own deferred release fails the tests'
way only.

  program_way_test.py TEST_SH PROGRAM_WAY_PROBE
"""
import os
import subprocess
import sys
import unittest

TEST_SH, PROBE = sys.argv[1], sys.argv[2]

# (probe mode, whether it fails the program's way and what it says then,
# whether it fails the tests' way and what it says then)
CASES = [
    ("clean", False, ["run the program's way: 1 components freed inside a frame to be kept (0 under a test's own "
                      "deferred release), 1 freed objects kept"],
     False, ["run the tests' way: 0 components freed inside a frame to be kept (0 under a test's own "
             "deferred release), 0 freed objects kept"]),
    ("returned-read", True, ["program way: a read of returned memory", "program way:   at main+0x"], False, []),
    ("swallowed", True, ["program way: an access violation (a read at 0000000000000010)", "1 access violations"],
     False, []),
    ("kept-by-hand", False, [], True,
     ["1 components freed inside a frame outside a test's own deferred release were to be kept"]),
]


def run(mode, program_way):
    """Runs the probe through the test wrapper: exit status and output."""
    env = dict(os.environ)
    env.pop("VANTREL_PROGRAM_WAY", None)
    env.pop("VANTREL_EVENT_SITES", None)
    if program_way:
        env["VANTREL_PROGRAM_WAY"] = "1"
    done = subprocess.run([TEST_SH, PROBE, "--probe=" + mode], capture_output=True, text=True, timeout=120, env=env)
    return done.returncode, done.stdout + done.stderr


class ProgramWay(unittest.TestCase):
    def test_each_case_fails_the_way_it_must_and_says_why(self):
        for mode, program_fails, program_says, tests_fail, tests_say in CASES:
            for program_way, fails, says in ((True, program_fails, program_says), (False, tests_fail, tests_say)):
                with self.subTest(mode=mode, way="program's" if program_way else "tests'"):
                    rc, out = run(mode, program_way)
                    if fails:
                        self.assertNotEqual(rc, 0, out)
                    else:
                        self.assertEqual(rc, 0, out)
                    for text in says:
                        self.assertIn(text, out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
