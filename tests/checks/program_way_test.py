#!/usr/bin/env python3
"""The test programs run the program's way (VANTREL_PROGRAM_WAY set,
tests/support/ProgramWay.h), on a program of its own: a component freed by
its handler keeps its memory until a loop's top there and none the tests'
way; a read of the memory given back at the loop's top ends the program
with its stack, and so does not fail the tests' way; an access violation
that the system catches fails the program's way only; and a component
freed inside a frame with its memory to be kept outside a test's own
deferred release fails the tests' way.

  program_way_test.py TEST_SH PROGRAM_WAY_PROBE
"""
import os
import subprocess
import sys
import unittest

TEST_SH, PROBE = sys.argv[1], sys.argv[2]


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
    def test_a_component_freed_in_a_frame_is_kept_the_programs_way_only(self):
        rc, out = run("clean", True)
        self.assertEqual(rc, 0, out)
        self.assertIn("run the program's way: 1 components freed inside a frame to be kept (0 under a test's own "
                      "deferred release), 1 freed objects kept", out)
        rc, out = run("clean", False)
        self.assertEqual(rc, 0, out)
        self.assertIn("run the tests' way: 0 components freed inside a frame to be kept (0 under a test's own "
                      "deferred release), 0 freed objects kept", out)

    def test_a_read_of_returned_memory_ends_the_program_the_programs_way(self):
        rc, out = run("returned-read", True)
        self.assertNotEqual(rc, 0, out)
        self.assertIn("program way: a read of returned memory", out)
        self.assertIn("program way:   at main+0x", out)
        rc, out = run("returned-read", False)
        self.assertEqual(rc, 0, out)

    def test_an_access_violation_that_the_system_catches_fails_the_programs_way(self):
        rc, out = run("swallowed", True)
        self.assertNotEqual(rc, 0, out)
        self.assertIn("program way: an access violation (a read at 0000000000000010)", out)
        self.assertIn("1 access violations", out)
        rc, out = run("swallowed", False)
        self.assertEqual(rc, 0, out)

    def test_memory_kept_outside_a_tests_own_deferred_release_fails_the_tests_way(self):
        rc, out = run("kept-by-hand", False)
        self.assertNotEqual(rc, 0, out)
        self.assertIn("1 components freed inside a frame outside a test's own deferred release were to be kept",
                      out)
        rc, out = run("kept-by-hand", True)
        self.assertEqual(rc, 0, out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
