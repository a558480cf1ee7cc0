#!/usr/bin/env python3
"""The list of doors (tools/doors.py) on small trees of its own: a tree whose
every door ends in its ProgramDoor passes and lists them, and each kind of
fault is reported with its place.

  doors_test.py    exit status 0 when every case holds
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "doors.py")

# A control with a door that does nothing, one that fires an event, a row
# it hands, and methods that are no doors (work of their own, a private
# one, a pure one).
CONTROLS = r"""
#pragma once
class TObject {
 public:
  virtual ~TObject() = default;
};
class TCollectionItem : public TObject {};
class TRow : public TCollectionItem {};
class TControl : public TObject {
 public:
  virtual void Click();
  virtual int Measure() { return 3; }
  virtual void Draw() = 0;
 protected:
  virtual void Changed(TRow* Row, int How) { ProgramDoor({this, Row}); }
  virtual void Idle() { ProgramDoor({this}); }
 private:
  virtual void Hidden() {}
};
"""

CONTROL = r"""
#include "base/Controls.h"
void TControl::Click() {
  if (OnClick) OnClick(this);
  ProgramDoor({this});
}
"""

# An override in the library: ends in its own door, or in its call of the
# inherited method.
BUTTON = r"""
#pragma once
#include "base/Controls.h"
class TButton : public TControl {
 public:
  void Click() override {
    FDown = false;
    ProgramDoor({this});
  }
 protected:
  void Idle() override {
    FDown = true;
    TControl::Idle();
  }
  bool FDown = false;
};
"""

NOT_DOORS = "# none\n"


def tree(root, files=None):
    texts = {"base/Controls.h": CONTROLS, "base/Control.cpp": CONTROL, "ui/Button.h": BUTTON,
             "tools/doors_not.txt": NOT_DOORS}
    texts.update(files or {})
    for path, text in texts.items():
        if text is None:
            continue
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def check(root, *args):
    done = subprocess.run([sys.executable, CHECK, root, *args], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class Doors(unittest.TestCase):
    def fault(self, files):
        with tempfile.TemporaryDirectory() as root:
            tree(root, files)
            code, out = check(root)
            self.assertEqual(code, 1, out)
            return out

    def test_a_tree_whose_every_door_ends_in_its_door_passes(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root)
            code, out = check(root, "--list")
            self.assertEqual(code, 0, out)
            doors = sorted(line.split("\t")[1] for line in out.splitlines() if line.startswith("door\t"))
            # Not Measure (work of its own), Draw (pure) nor Hidden (private).
            self.assertEqual(doors, ["TControl::Changed", "TControl::Click", "TControl::Idle"])
            self.assertIn("doors: 3, 5 definitions", out)

    def test_a_door_method_that_does_not_end_in_its_door_fails(self):
        out = self.fault({"base/Control.cpp": CONTROL.replace("  ProgramDoor({this});\n", "")})
        self.assertIn("base/Control.cpp:3: TControl::Click is a door but does not end in ProgramDoor", out)

    def test_an_override_that_does_not_end_in_a_door_fails(self):
        out = self.fault({"ui/Button.h": BUTTON.replace("    TControl::Idle();\n", "")})
        self.assertIn("ui/Button.h:11: TButton::Idle is a door but does not end in ProgramDoor", out)

    def test_a_door_that_hands_too_little_fails(self):
        out = self.fault({"base/Controls.h": CONTROLS.replace("ProgramDoor({this, Row})", "ProgramDoor({this})")})
        self.assertIn("TControl::Changed hands its door {this} but should hand {this, Row}", out)

    def test_a_door_anywhere_else_fails(self):
        out = self.fault({"base/Controls.h": CONTROLS.replace("{ return 3; }", "{\n    ProgramDoor({this});\n"
                                                                               "    return 3;\n  }")})
        self.assertIn("base/Controls.h:13: ProgramDoor stands where no door method ends", out)

    def test_a_door_said_to_be_none_is_left_out_and_a_stale_exception_fails(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, {"tools/doors_not.txt": "TControl::Idle: the control's own pause\n",
                        "base/Controls.h": CONTROLS.replace("virtual void Idle() { ProgramDoor({this}); }",
                                                            "virtual void Idle() {}"),
                        "ui/Button.h": BUTTON.replace("    TControl::Idle();\n", "")})
            code, out = check(root, "--list")
            self.assertEqual(code, 0, out)
            self.assertIn("not\tTControl::Idle\tthe control's own pause", out)
        out = self.fault({"tools/doors_not.txt": "TControl::Measure: answers a size\n"})
        self.assertIn("tools/doors_not.txt:1: TControl::Measure is no virtual method that does nothing or fires an "
                      "event of its object", out)
        out = self.fault({"tools/doors_not.txt": "TControl::Idle\n"})
        self.assertIn("tools/doors_not.txt:1: no reason given for TControl::Idle", out)


if __name__ == "__main__":
    unittest.main()
