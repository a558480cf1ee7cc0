#!/usr/bin/env python3
"""The heap check's looks where no test runs, on programs of their own that
write into a block they freed there: a test program (after its last suite,
at the units' end) and a fuzz target (after an input, at the units' end).
Each such write fails the program, and a fuzz input that made one is kept.

  heap_check_test.py TEST_SH HEAPCHECK_PROBE FUZZ_HEAP_PROBE
"""
import os
import subprocess
import sys
import tempfile
import unittest

TEST_SH, PROBE, FUZZ_PROBE = sys.argv[1], sys.argv[2], sys.argv[3]


def run(*args):
    """Runs a program through the test wrapper: exit status and output."""
    done = subprocess.run([TEST_SH, *args], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


def windows_path(path):
    return 'Z:' + path.replace('/', '\\')


class TestProgram(unittest.TestCase):
    def test_a_clean_run_passes(self):
        rc, out = run(PROBE, '--probe=clean')
        self.assertEqual(rc, 0, out)

    def test_a_write_into_a_freed_block_in_the_last_suites_tear_down_fails_the_program(self):
        rc, out = run(PROBE, '--probe=suite-end')
        self.assertNotEqual(rc, 0, out)
        self.assertIn("fault(s) in a suite's tear-down", out)
        self.assertIn('a freed block was written to', out)

    def test_a_write_into_a_freed_block_at_the_units_end_fails_the_program(self):
        rc, out = run(PROBE, '--probe=units-end')
        self.assertNotEqual(rc, 0, out)
        self.assertIn("after the tests (the units' end): the heap check found 1 fault(s)", out)
        self.assertIn('a freed block was written to', out)


class FuzzTarget(unittest.TestCase):
    def fuzz(self, *inputs):
        """Runs the probe over the inputs as its seeds and nothing more:
        exit status, output and the names of the inputs kept."""
        with tempfile.TemporaryDirectory() as folder:
            corpus = os.path.join(folder, 'corpus')
            failures = os.path.join(folder, 'failures')
            os.mkdir(corpus)
            for n, data in enumerate(inputs):
                with open(os.path.join(corpus, f'seed{n}'), 'wb') as f:
                    f.write(data)
            rc, out = run(FUZZ_PROBE, '--name=heap_probe', '--corpus=' + windows_path(corpus),
                          '--regress=' + windows_path(os.path.join(folder, 'regress')),
                          '--failures=' + windows_path(failures), '--seed=1', f'--count={len(inputs)}',
                          '--seconds=30')
            kept = sorted(n for n in os.listdir(failures) if not n.endswith('.running')) \
                if os.path.isdir(failures) else []
            return rc, out, kept

    def test_clean_inputs_pass(self):
        rc, out, kept = self.fuzz(b'one', b'two')
        self.assertEqual(rc, 0, out)
        self.assertEqual(kept, [])

    def test_an_input_that_writes_into_a_freed_block_fails_and_is_kept(self):
        rc, out, kept = self.fuzz(b'clean', b'write')
        self.assertNotEqual(rc, 0, out)
        self.assertIn('FAILED: the heap check found a fault: a freed block was written to', out)
        self.assertEqual(len(kept), 1, kept)
        self.assertTrue(kept[0].startswith('fail-'), kept)

    def test_a_write_into_a_freed_block_at_the_units_end_fails_the_run(self):
        rc, out, kept = self.fuzz(b'write-at-end')
        self.assertNotEqual(rc, 0, out)
        self.assertIn("FAILED at the units' end: the heap check found a fault: a freed block was written to", out)
        self.assertEqual(kept, [])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
