#!/usr/bin/env python3
"""The writer of the inert table's calls (tools/inert_calls.py) on small
trees of its own: a component class whose public declarations it reads
gets a call of each method, and a public declaration it cannot read fails
the run with its header, class and words, with no call written for it.

  inert_calls_test.py    exit status 0 when every case holds
"""
import glob
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "inert_calls.py")

OBJECT = """#pragma once
class TObject {
 public:
  virtual ~TObject() = default;
};
class TPersistent : public TObject {};
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner) {}
};
"""


def knob(declaration):
    """A header of one component class with a readable method and the
    public declaration given."""
    return f"""#pragma once
#include "base/Object.h"
class TKnob : public TComponent {{
 public:
  explicit TKnob(TComponent* AOwner) : TComponent(AOwner) {{}}
  int Turns() const {{ return FTurns; }}
  {declaration}

 private:
  int FTurns = 0;
}};
"""


def run(header):
    """Runs the script on a tree with base/Knob.h holding header; returns
    its exit status, the lines of its error output and the calls it
    wrote."""
    with tempfile.TemporaryDirectory() as root:
        files = {"base/Object.h": OBJECT, "base/Knob.h": header, "tests/base/inert_uncalled.txt": "# none\n"}
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        out = os.path.join(root, "out")
        done = subprocess.run([sys.executable, SCRIPT, root, out], capture_output=True, text=True)
        calls = []
        for path in sorted(glob.glob(os.path.join(out, "inert_*.cpp"))):
            with open(path, encoding="utf-8") as f:
                calls += [line.strip() for line in f if "c.Call(" in line]
        return done.returncode, done.stderr.splitlines(), calls


class InertCalls(unittest.TestCase):
    def test_each_readable_method_is_called(self):
        rc, errors, calls = run(knob("void SetTurns(int Value) { FTurns = Value; }\n"
                                     "  auto Position() const -> decltype(FTurns) { return FTurns; }"))
        self.assertEqual((rc, errors), (0, []))
        self.assertEqual(calls, [
            'c.Call("TKnob::Turns()", [&] { (void)o->Turns(); });',
            'c.Call("TKnob::SetTurns(int)", [&] { (void)o->SetTurns(Arg<int>(c)); });',
            'c.Call("TKnob::Position()", [&] { (void)o->Position(); });',
        ])

    def test_a_declaration_it_cannot_read_fails_and_is_not_called(self):
        cases = [
            ("a method of type decltype(auto)", "decltype(auto) Position() const { return (FTurns); }",
             "base/Knob.h: TKnob: cannot read the public declaration "
             "'decltype ( auto ) Position ( ) const'"),
            ("a method whose type is another's decltype", "decltype(FTurns) Count() const { return FTurns; }",
             "base/Knob.h: TKnob: cannot read the public declaration "
             "'decltype ( FTurns ) Count ( ) const'"),
            ("a data member whose type is another's decltype", "decltype(FTurns) Spare = 0;",
             "base/Knob.h: TKnob: cannot read the public declaration 'decltype ( FTurns ) Spare = 0'"),
        ]
        for what, declaration, error in cases:
            with self.subTest(what):
                rc, errors, calls = run(knob(declaration))
                self.assertEqual((rc, errors), (1, [error]))
                self.assertEqual(calls, ['c.Call("TKnob::Turns()", [&] { (void)o->Turns(); });'])


if __name__ == "__main__":
    unittest.main()
