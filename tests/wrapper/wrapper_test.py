#!/usr/bin/env python3
"""The test wrapper (tools/wine/test.sh) on a program of its own that ends
each way a test program can: its exit status, and what it says.

  wrapper_test.py TEST_SH PROBE_EXE
"""
import os
import subprocess
import sys
import tempfile
import unittest

TEST_SH, PROBE = sys.argv[1], sys.argv[2]
NEVER_STARTED = 'before its main started'


def wrap(*args):
    """Runs the probe through the wrapper: exit status, and what the wrapper
    itself said (its lines starting "test.sh: ")."""
    run = subprocess.run([TEST_SH, PROBE, *args], capture_output=True, text=True, timeout=120)
    said = [l for l in (run.stdout + run.stderr).splitlines() if l.startswith('test.sh: ')]
    return run.returncode, said


class Wrapper(unittest.TestCase):
    def test_a_run_with_its_closing_line_keeps_its_status_without_a_word(self):
        # The fuzz runner's closing line ends its verdict with the line (and
        # a Windows program's line with a carriage return).
        for mode, status in (('pass', 0), ('fail', 1), ('fuzz-fail', 1)):
            with self.subTest(mode):
                self.assertEqual(wrap(mode), (status, []))

    def test_a_program_that_started_and_ended_early_is_explained_and_fails(self):
        cases = [
            ('exit0', 1, 'exit code 0 (a normal exit, or a crash that wine\'s debugger ended) before its '
                         'closing line; its last output line: [ RUN      ] Probe.Exits'),
            ('throw', 3, 'exit code 3 (abort or std::terminate'),
            # Wine's debugger ends a crashed program with a code of its own
            # (0 as often as not): the wrapper names the crash it reported.
            ('crash-after-fail', None, 'before its closing line; its last output line: '),
            ('crash-after-fail', None, '; wine: Unhandled page fault'),
            ('abort-at-end', 3, 'exit code 3 (abort or std::terminate'),
            ('abort-at-end', 3, 'after a closing line without failures'),
        ]
        for mode, status, words in cases:
            with self.subTest(mode):
                rc, said = wrap(mode)
                if status is None:
                    self.assertNotEqual(rc, 0)
                else:
                    self.assertEqual(rc, status)
                self.assertEqual(len(said), 1, said)
                self.assertIn(words, said[0])
                self.assertNotIn(NEVER_STARTED, said[0])

    def test_a_program_that_never_started_is_started_once_more(self):
        for code, status in ((53, 53), (0, 1)):
            with self.subTest(code):
                rc, said = wrap('silent', str(code))
                self.assertEqual(rc, status)
                self.assertEqual(len(said), 2, said)
                self.assertIn(f'exit code {code} (', said[0])
                self.assertIn(f'{NEVER_STARTED} (attempt 1 of 2)', said[0])
                self.assertIn(f'{NEVER_STARTED} (attempt 2 of 2)', said[1])

        # Started the second time, the run counts as it ended.
        with tempfile.TemporaryDirectory() as folder:
            mark = os.path.join(folder, 'started-once')
            rc, said = wrap('once', 'Z:' + mark.replace('/', '\\'))
            self.assertTrue(os.path.exists(mark))
            self.assertEqual(rc, 0)
            self.assertEqual(len(said), 1, said)
            self.assertIn('exit code 53 (wine could not open the program', said[0])
            self.assertIn(f'{NEVER_STARTED} (attempt 1 of 2)', said[0])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
