#!/usr/bin/env python3
"""The include-rule check (tools/check_layers.py) on small trees of its own:
a tree that keeps the rule passes, and each kind of include against it is
reported with its file and line.

  check_layers_test.py    exit status 0 when every case holds
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'check_layers.py')

# Four libraries: base/ at the bottom, a control family on it, a toolbar
# library on that, and the drawing library beside the family.
LIBRARIES = {
    'base': 'add_library(base STATIC)\n',
    'ui/draw': 'vantrel_library(draw DEPS base)\n',
    'ui/controls/buttons': 'vantrel_library(buttons DEPS draw)\n',
    'ui/toolbar/bars': 'vantrel_library(bars DEPS buttons)\n',
}


def check(files):
    """Runs the check on a tree of LIBRARIES holding files (path -> text);
    returns its exit status and the lines that name faults."""
    with tempfile.TemporaryDirectory() as root:
        for folder, text in LIBRARIES.items():
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            with open(os.path.join(root, folder, 'CMakeLists.txt'), 'w', encoding='utf-8') as f:
                f.write(text)
        for path, text in files.items():
            with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                f.write(text)
        run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return run.returncode, [l for l in run.stdout.splitlines() if not l.startswith('check_layers:')]


class CheckLayers(unittest.TestCase):
    def test_includes_down_the_layers_pass(self):
        rc, faults = check({
            'ui/toolbar/bars/Bar.cpp': '#include "ui/controls/buttons/Button.h"\n#include "ui/draw/Pen.h"\n'
                                       '#include "base/Types.h"\n#include <windows.h>\n',
            'ui/controls/buttons/Button.h': '#include "ui/draw/Pen.h"\n#include "Local.h"\n',
        })
        self.assertEqual((rc, faults), (0, []))

    def test_includes_against_the_rule_are_reported(self):
        cases = [
            ('a control family including the toolbar library', 'ui/controls/buttons/Button.cpp',
             '#include "ui/toolbar/bars/Bar.h"\n',
             'ui/controls/buttons/Button.cpp:1: includes ui/toolbar/bars/Bar.h, '
             'but ui/controls/buttons/ stands below the toolbar library'),
            ('a header straight in ui/toolbar/', 'base/Types.h', '// types\n#include "ui/toolbar/Common.h"\n',
             'base/Types.h:2: includes ui/toolbar/Common.h, but base/ stands below the toolbar library'),
            ('a library beside one', 'ui/draw/Pen.cpp', '#include "ui/controls/buttons/Button.h"\n',
             'ui/draw/Pen.cpp:1: includes ui/controls/buttons/Button.h, '
             'but draw does not use buttons (ui/controls/buttons/)'),
            ('base including a layer above it', 'base/Lists.cpp', '#include "ui/draw/Pen.h"\n',
             'base/Lists.cpp:1: includes ui/draw/Pen.h, but base does not use draw (ui/draw/)'),
        ]
        for what, path, text, fault in cases:
            with self.subTest(what):
                self.assertEqual(check({path: text}), (1, [fault]))


if __name__ == '__main__':
    unittest.main()
