#!/usr/bin/env python3
"""The table of index events (tools/index_events.py) on small trees of its
own: each integral parameter of an event is told by its name, a generic
one by the event's class, and an exception by the reviewed file; the
script fails on a parameter it cannot tell, on a kind whose items the
event's class does not hold, and on an exception that no longer applies
or tells what the rules tell already.

  index_events_test.py    exit status 0 when every case holds
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'index_events.py')

# The classes the kinds name, as the library declares them.
BASE = {
    'base/Lists.h': '''#pragma once
class TObject {};
class TPersistent : public TObject {};
class TCollectionItem : public TPersistent {
 public:
  int ID() const;
};
class TCollection : public TPersistent {
 public:
  int Count() const;
};
''',
    'base/ListView.h': '''#pragma once
#include "base/Lists.h"
class TComponent : public TPersistent {};
class TCustomListView : public TComponent {};
''',
}


def generate(files, exceptions=''):
    """Runs the script on a tree of BASE and files (path -> text) with the
    exceptions' file; returns its exit status, its error output and the
    base library's table."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in dict(BASE, **files).items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                f.write(text)
        os.makedirs(os.path.join(root, 'tests', 'sweep'))
        with open(os.path.join(root, 'tests', 'sweep', 'index_events.txt'), 'w', encoding='utf-8') as f:
            f.write(exceptions)
        out = os.path.join(root, 'out')
        run = subprocess.run([sys.executable, SCRIPT, root, out, '--lib', 'base=base', '--lib', 'views=ui/views'],
                             capture_output=True, text=True)
        table = ''
        views = os.path.join(out, 'index_events_views.cpp')
        if os.path.exists(views):
            with open(views, encoding='utf-8') as f:
                table = f.read()
        return run.returncode, run.stderr, table


def view(events):
    return {'ui/views/View.h': '#pragma once\n#include "base/ListView.h"\n'
            'using TCellEvent = TEvent<void(TObject* Sender, int iItem, int iSubItem)>;\n'
            'class TView : public TCustomListView {\n public:\n' + events + '};\n'}


class Table(unittest.TestCase):
    def test_parameters_are_told_by_their_names_and_their_class(self):
        code, err, table = generate(dict(view(
            '  TCellEvent OnCell;\n  TEvent<void(TObject* Sender, int X, int Y, bool& Handled)> OnPoint;\n'),
            **{'ui/views/Rows.h': '#pragma once\n#include "base/Lists.h"\n'
               'class TRows : public TCollection {\n public:\n  TEvent<void(TObject* Sender, int Index)> OnGone;\n};\n'}))
        self.assertEqual(0, code, err)
        self.assertIn('"TView::OnCell(iItem)", &Member_TView_OnCell, 1, "row"', table)
        self.assertIn('"TView::OnCell(iSubItem)", &Member_TView_OnCell, 2, "column"', table)
        self.assertIn('"TRows::OnGone(Index)", &Member_TRows_OnGone, 1, "item"', table)
        self.assertNotIn('OnPoint', table)

    def test_a_parameter_that_no_rule_tells_fails(self):
        code, err, _ = generate(view('  TEvent<void(TObject* Sender, int Lane)> OnLane;\n'))
        self.assertEqual(1, code)
        self.assertIn('TView::OnLane Lane: cannot tell what the parameter indexes', err)

    def test_an_exception_tells_a_parameter_that_no_rule_tells(self):
        code, err, table = generate(view('  TEvent<void(TObject* Sender, int Lane)> OnLane;\n'),
                                    'TView::OnLane Lane  column  the lanes are its columns\n')
        self.assertEqual(0, code, err)
        self.assertIn('"TView::OnLane(Lane)", &Member_TView_OnLane, 1, "column"', table)

    def test_a_kind_whose_items_the_class_does_not_hold_fails(self):
        code, err, _ = generate(view('  TEvent<void(TObject* Sender, int PanelIndex)> OnPanel;\n'))
        self.assertEqual(1, code)
        self.assertIn("TView::OnPanel PanelIndex: a panel's index, but TView holds no panels", err)

    def test_an_exception_that_no_longer_applies_fails(self):
        code, err, _ = generate(view('  TCellEvent OnCell;\n'), 'TView::OnGone Index  none  it went\n')
        self.assertEqual(1, code)
        self.assertIn('TView::OnGone Index names no integral parameter of an event', err)

    def test_an_exception_that_the_rules_tell_already_fails(self):
        code, err, _ = generate(view('  TCellEvent OnCell;\n'), 'TView::OnCell iItem  row  a row\n')
        self.assertEqual(1, code)
        self.assertIn('TView::OnCell iItem: the rules tell row already', err)


if __name__ == '__main__':
    unittest.main()
