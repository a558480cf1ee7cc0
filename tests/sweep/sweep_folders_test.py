#!/usr/bin/env python3
"""The sweep's driver (tools/sweep/sweep.py) makes the folders it writes
into: the lists it writes before any run (--links, --not-swept) land in a
build folder whose sweep/ folder no earlier sweep made.

  sweep_folders_test.py BUILD    exit status 0 when every case holds
"""
import os
import subprocess
import sys
import tempfile
import unittest

SWEEP = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'sweep', 'sweep.py')
BUILD = None


class Folders(unittest.TestCase):
    def test_the_lists_land_in_folders_that_do_not_exist_yet(self):
        with tempfile.TemporaryDirectory() as root:
            sites = os.path.join(root, 'event-sites.txt')
            with open(sites, 'w', encoding='utf-8') as f:
                f.write('')
            links = os.path.join(root, 'sweep', 'library-links.txt')
            not_swept = os.path.join(root, 'other', 'deeper', 'not-swept.txt')
            run = subprocess.run([sys.executable, SWEEP, '--sites', sites, '--build', BUILD, '--links', links,
                                  '--not-swept', not_swept, '--list'], capture_output=True, text=True)
            self.assertEqual(0, run.returncode, run.stdout + run.stderr)
            self.assertTrue(os.path.isfile(links))
            self.assertTrue(os.path.isfile(not_swept))


if __name__ == '__main__':
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
