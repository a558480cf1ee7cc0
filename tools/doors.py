#!/usr/bin/env python3
"""Lists the doors by which a program's code takes part in the library's
work through an override, and checks that each one is marked.

    doors.py [ROOT] [--list]

A door is a virtual method (not private, not pure, no destructor) that a
class of the library (base/, ui/, update/; app/ is the program's own)
declares first and whose implementation there does nothing (an empty body)
or fires an event of its object (a call of an On... event of its own,
On...AsLastAct included): a program overrides it to take part, and its
override runs where the library's implementation would, or before or after
it (calling it as the inherited method). So each library definition of a
door method, the first class's and every override in the library, ends in
ProgramDoor({this, ...}) (base/Types.h), before a final "return <local>;"
when it answers one: the method's object first, then the objects the
method is handed that a program's override could free (a list's row, a
column, a status panel: every parameter that is a pointer to an object of
a class the library declares, no component, no canvas, no graphic of a
drawing). An override whose last statement is its call of the inherited
method (TBase::M(...), or "return TBase::M(...);") ends in that method's
door, which is checked where that method is defined: a door of its own
after it would run after a handler that may have freed the object. The
test programs' hooks hear of every door, and the sweep frees there as a
program's override that called the inherited method and then freed
something would.

A method that fits but is no door is listed with why in
tools/doors_not.txt ("Class::Method: why"): the object model's own
lifetime hooks, a thread's methods that run on the worker, the library's
own interfaces that only its own classes implement. The check fails on a
door whose definition does not end so, on a ProgramDoor anywhere else
(in no door method, or not as its last statement, or handing other
objects than the method's), on a door method it cannot read, and on a
line of the exceptions file that names no method that fits, so that a
virtual method added later is covered or said to be no door. --list
prints the doors (one a line: the first declaration, its definitions'
places) and the exceptions.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cxx_outline as co  # noqa: E402
import inert_calls as ic  # noqa: E402
from inert_calls import split_top, strip_template  # noqa: E402

FOLDERS = ("base", "ui", "update")
NOT_DOORS = "tools/doors_not.txt"
DOOR = "ProgramDoor"
IDENT = re.compile(r"[A-Za-z_]\w*$")
EVENT = re.compile(r"F?On[A-Z]\w*$")
# Words of a declaration that say nothing of its kind, type or name.
MARKS = {"VANTREL_LAST_ACT", "VANTREL_OWN_FRAME", "VANTREL_FRAME_ONLY", "VANTREL_CLASS", "inline", "explicit",
         "[[", "]]", "nodiscard", "maybe_unused", "constexpr"}
# The objects a door hands after its own: those that a collection or a
# list holds (a list's row or column, a status panel), which a program's
# override may free from their owner. (A component handed is freed by the
# sweep's other kinds; a canvas or a graphic lent for the call is no
# program's to free.)
ITEM_ROOTS = {"TCollectionItem", "TListItem"}
# The object of a door of an interface that is no object of its own.
THIS_OBJECT = "dynamic_cast<constTObject*>(this)"


class Decl:
    """A member function's declaration in a class."""

    def __init__(self, cls, name, params, access, virtual, override, pure, file, line):
        self.cls = cls
        self.name = name
        self.params = params    # [(type text, name)]
        self.access = access
        self.virtual = virtual
        self.override = override
        self.pure = pure
        self.file = file
        self.line = line
        self.bodies = []        # [(file, outline, function scope)]

    def key(self):
        return f"{self.cls.name}::{self.name}"

    def where(self):
        return f"{self.file}:{self.line}"


class Class:
    def __init__(self, name, file, bases, template_params):
        self.name = name
        self.file = file
        self.bases = bases      # [(name, template arguments or None)]
        self.params = template_params
        self.decls = []
        self.resolved = []      # the base classes read


def param(words):
    """(type, name) of one parameter's declaration."""
    words = ic.without_default(words)
    if len(words) > 1 and IDENT.match(words[-1]) and words[-2] not in ("::",) and words[-1] not in (
            "int", "bool", "char", "long", "short", "unsigned", "double", "float", "const"):
        return " ".join(words[:-1]), words[-1]
    return " ".join(words), ""


def head_of(words):
    """The parts of a function's declaration: (name, parameters' words,
    words after the parameters, words before the name), or None when it
    declares no function."""
    paren = ic.parameter_list(words)
    if paren is None or paren == 0:
        return None
    d, close = 0, None
    for k in range(paren, len(words)):
        d += {"(": 1, ")": -1}.get(words[k], 0)
        if d == 0:
            close = k
            break
    if close is None:
        return None
    name = words[paren - 1]
    if paren > 1 and words[paren - 2] == "~":
        name = "~" + name
    return name, words[paren + 1:close], words[close + 1:], words[:paren - 1]


def base_specs(words):
    """The bases of a class head: (name without its namespaces, template
    arguments or None)."""
    return [(name.split("::")[-1], args) for name, args in ic.base_specs(words)]


def clean(words):
    """A declaration's words without its marks and attributes."""
    out = []
    k = 0
    while k < len(words):
        w = words[k]
        if w == "[[":
            while k < len(words) and words[k] != "]]":
                k += 1
            k += 1
            continue
        if w in MARKS:
            k += 1
            continue
        out.append(w)
        k += 1
    return out


class Tree:
    """The library's classes, their member functions and the bodies of
    those."""

    def __init__(self, root):
        self.root = root
        self.problems = []
        files = []
        for folder in FOLDERS:
            for dp, dn, fn in os.walk(os.path.join(root, folder)):
                dn.sort()
                for f in sorted(fn):
                    if f.endswith((".h", ".cpp")):
                        files.append(os.path.relpath(os.path.join(dp, f), root).replace(os.sep, "/"))
        self.files = files
        macros = co.header_macros(root, [f for f in files if f.endswith(".h")])
        self.outlines = {f: co.read_outline(f, root, macros) for f in files}
        self.includes = {}
        for f in files:
            with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
                self.includes[f] = re.findall(r'^\s*#\s*include\s+"([^"]+)"', text.read(), re.M)
        # The classes by name; a few libraries that never meet declare a
        # class of one name each, told apart by the headers a file reads.
        self.by_name = {}
        for f in files:
            if f.endswith(".h"):
                self._read_classes(f, self.outlines[f])
        self.classes = {}
        for name, same in self.by_name.items():
            for k, cls in enumerate(same):
                self.classes[name if k == 0 else f"{name}@{cls.file}"] = cls
        for cls in self.classes.values():
            for name, args in cls.bases:
                base = self.resolve(name, cls.file)
                if base is not None:
                    cls.resolved.append(base)
        # A template class that names its parameter as its base: its uses
        # as a base bind that parameter.
        for cls in self.classes.values():
            for name, args in cls.bases:
                tmpl = self.resolve(name, cls.file)
                if tmpl is None or not tmpl.params or args is None:
                    continue
                for p, a in zip(tmpl.params, args):
                    bound = self.resolve(a, cls.file)
                    if any(b == p for b, _ in tmpl.bases) and bound is not None:
                        cls.resolved.append(bound)
        for f in files:
            self._read_bodies(f, self.outlines[f])

    def reads(self, f, seen=None):
        """The headers that file f reads, itself first."""
        seen = seen if seen is not None else []
        if f in seen:
            return seen
        seen.append(f)
        for g in self.includes.get(f, ()):
            self.reads(g, seen)
        return seen

    def resolve(self, name, f):
        """The class that name names in file f: the one of a header that f
        reads, else the only one."""
        same = self.by_name.get(name.split("::")[-1] if name not in self.by_name else name)
        if not same:
            return None
        if len(same) == 1:
            return same[0]
        read = self.reads(f)
        return next((c for c in same if c.file in read), same[0])

    def _read_classes(self, f, outline):
        t = outline.tokens
        for s in outline.scopes:
            if s.kind != "class" or not s.name or s.head is None:
                continue
            p = s.parent
            if p is None or p.kind not in ("namespace", "class"):
                continue
            words = [t[k].text for k in range(s.head, s.open)]
            rest, params = strip_template(words)
            if any(w == "enum" for w in rest):
                continue
            # A nested class is known by its enclosing classes' names too.
            name = s.name
            q = p
            while q is not None and q.kind == "class":
                name = q.name + "::" + name
                q = q.parent
            cls = Class(name, f, base_specs(words), params)
            same = self.by_name.setdefault(name, [])
            if any(c.file == f for c in same):
                continue
            same.append(cls)
            for access, first, words, body in ic.members(outline, s):
                words = clean(words)
                words, tparams = strip_template(words)
                if not words or words[0] in ("friend", "using", "typedef", "static_assert", "enum", "class",
                                             "struct", "union"):
                    continue
                head = head_of(words)
                if head is None:
                    continue
                name, inner, after, before = head
                if not IDENT.match(name.lstrip("~")) or name == s.name or name == "~" + s.name:
                    continue
                params = [param(p) for p in split_top(inner)] if inner and inner != ["void"] else []
                virtual = "virtual" in before
                override = "override" in after or "final" in after
                pure = after[-2:] == ["=", "0"]
                d = Decl(cls, name, params, access, virtual, override, pure, f, t[first].line)
                if body is not None:
                    d.bodies.append((f, outline, body))
                cls.decls.append(d)

    def _read_bodies(self, f, outline):
        for s in outline.scopes:
            if s.kind != "function" or "::" not in s.name or s.parent.kind != "namespace":
                continue
            parts = s.name.split("::")
            cname, mname = parts[-2], parts[-1]
            if len(parts) > 2 and "::".join(parts[-3:-1]) in self.by_name:
                cname = "::".join(parts[-3:-1])
            cls = self.resolve(cname, f)
            if cls is None:
                continue
            found = [d for d in cls.decls if d.name == mname]
            if len(found) > 1:
                n = self.param_count(outline, s)
                found = [d for d in found if len(d.params) == n] or found
            if len(found) > 1:
                types = self.param_types(outline, s)
                found = [d for d in found if [p[0] for p in d.params] == types] or found[:1]
            if found:
                found[0].bodies.append((f, outline, s))

    @staticmethod
    def param_words(outline, s):
        t = outline.tokens
        k = s.head
        while k < s.open and not (t[k].text == "(" and t[k - 1].text == s.name.split("::")[-1]):
            k += 1
        if k >= s.open:
            return []
        close = outline.match[k]
        inner = [t[j].text for j in range(k + 1, close)]
        return split_top(inner) if inner and inner != ["void"] else []

    def param_count(self, outline, s):
        return len(self.param_words(outline, s))

    def param_types(self, outline, s):
        return [param(p)[0] for p in self.param_words(outline, s)]

    def ancestors(self, cls, seen=None):
        seen = seen if seen is not None else []
        for b in cls.resolved:
            if b not in seen:
                seen.append(b)
                self.ancestors(b, seen)
        return seen

    def overridden(self, decl):
        """The declarations in the bases that decl overrides."""
        out = []
        for b in self.ancestors(decl.cls):
            for d in b.decls:
                if d.name == decl.name and (d.virtual or d.override) and len(d.params) == len(decl.params):
                    out.append(d)
        return out


def statements(outline, scope):
    """The statements directly in a body: [(first, last)] token indexes,
    the last one a statement's ";" or a block's "}"."""
    t = outline.tokens
    out = []
    i = start = scope.open + 1
    while i < scope.close:
        x = t[i].text
        if x in ("(", "["):
            i = outline.match[i] + 1
            continue
        if x == "{":
            end = outline.match[i]
            inner = outline.scope_of_open.get(i)
            i = end + 1
            nxt = t[i].text if i < scope.close else ""
            if inner is not None and inner.kind in ("control", "block") and nxt not in ("else", "catch", "while"):
                out.append((start, end))
                start = i
            continue
        if x == ";":
            out.append((start, i))
            i += 1
            start = i
            continue
        i += 1
    return out


def door_call(outline, first, last):
    """The objects a statement "ProgramDoor({a, b});" hands, or None when
    the statement is no such call."""
    t = outline.tokens
    if t[first].text != DOOR or t[first + 1].text != "(" or outline.match[first + 1] != last - 1:
        return None
    if t[first + 2].text != "{" or outline.match[first + 2] != last - 2:
        return []
    inner = [x.text for x in t[first + 3:last - 2]]
    return ["".join(p) for p in split_top(inner)]


def door_calls(outline):
    """Every call of ProgramDoor in a file: the index of its name."""
    t = outline.tokens
    out = []
    for k in range(1, len(t) - 1):
        if t[k].text == DOOR and t[k + 1].text == "(" and t[k - 1].text in (";", "{", "}", ")", ":", "else"):
            out.append(k)
    return out


def fires_event(outline, scope):
    """Whether a body calls an event of its own object (On..., On...AsLastAct,
    or hands one to a helper that fires it: GuardedEvent(this, OnShow))."""
    t = outline.tokens
    for k in range(scope.open + 1, scope.close):
        x = t[k]
        if x.kind != "id" or not EVENT.match(x.text):
            continue
        before = t[k - 1].text
        if before in (".", "::"):
            continue
        if before == "->" and t[k - 2].text != "this":
            continue
        nxt = t[k + 1].text
        if nxt == "(" or (nxt == "." and t[k + 2].text == "AsLastAct"):
            return True
        if before in ("(", ",") and nxt in (")", ","):
            opener = k - 1
            depth = 0
            while opener > scope.open:
                y = t[opener].text
                if y in (")", "]", "}"):
                    depth += 1
                elif y in ("(", "[", "{"):
                    if depth == 0:
                        break
                    depth -= 1
                opener -= 1
            if t[opener].text == "(" and t[opener - 1].kind == "id" and t[opener - 1].text not in (
                    "if", "while", "for", "switch", "static_cast", "bool", "return"):
                return True
    return False


def does_nothing(outline, scope):
    """Whether a body is empty but for its door."""
    for first, last in statements(outline, scope):
        if door_call(outline, first, last) is None:
            return False
    return True


def read_not_doors(root):
    """The methods that fit but are no door: name -> (line, why)."""
    out = {}
    problems = []
    path = os.path.join(root, NOT_DOORS)
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            name, sep, why = line.partition(": ")
            if not sep or not why.strip():
                problems.append(f"{NOT_DOORS}:{n}: no reason given for {name.strip()}")
                continue
            if name in out:
                problems.append(f"{NOT_DOORS}:{n}: {name} is listed twice")
            out[name] = (n, why.strip())
    return out, problems


class Door:
    def __init__(self, decl, why):
        self.decl = decl
        self.why = why          # "nothing" or "event"
        self.definitions = []   # [(Decl, file, outline, scope)]


def is_item(tree, type_text, f):
    """Whether a parameter's type (in file f) is a pointer to an object
    that a collection or a list holds (a list's row, a column, a status
    panel)."""
    words = type_text.replace("*", " * ").replace("&", " & ").split()
    if "*" not in words:
        return False
    name = next((w for w in words if w not in ("const", "*", "&")), "")
    cls = tree.resolve(name, f)
    if cls is None:
        return False
    return any(c.name in ITEM_ROOTS for c in [cls] + tree.ancestors(cls))


def params_of(tree, decl, outline, scope):
    """The parameters of a definition as it names them: [(type, name)]."""
    if any(scope is b[2] for b in decl.bodies[:1]) and scope.head is None:
        return decl.params
    words = tree.param_words(outline, scope)
    if not words and decl.params and outline.tokens[scope.head].file == decl.file:
        return decl.params
    return [param(w) for w in words] if words else decl.params


def check(tree, not_doors):
    """The doors, and the faults of the check."""
    faults = []
    fits = {}
    for cls in sorted(tree.classes.values(), key=lambda c: (c.file, c.name)):
        for d in cls.decls:
            if not (d.virtual or d.override) or d.pure or d.name.startswith("~") or d.access == "private":
                continue
            if tree.overridden(d):
                continue
            if not d.bodies:
                continue
            f, o, s = d.bodies[0]
            why = "nothing" if does_nothing(o, s) else "event" if fires_event(o, s) else None
            if why:
                fits[d.key()] = (d, why)
    doors = []
    for key, (d, why) in sorted(fits.items()):
        if key in not_doors:
            continue
        door = Door(d, why)
        family = [d] + [o for c in tree.classes.values() for o in c.decls if d in tree.overridden(o)]
        for member in family:
            if not member.bodies:
                if not member.pure:
                    faults.append(f"{member.where()}: {member.key()}: no definition found of a door method")
                continue
            for f, o, s in member.bodies:
                door.definitions.append((member, f, o, s))
        doors.append(door)
    for key, (n, _) in sorted(not_doors.items(), key=lambda e: e[1][0]):
        if key not in fits:
            faults.append(f"{NOT_DOORS}:{n}: {key} is no virtual method that does nothing or fires an event of "
                          f"its object (any more)")
    # Each definition ends in its door, or in its call of the inherited
    # method, which ends in one.
    placed = set()
    for door in doors:
        for member, f, o, s in door.definitions:
            t = o.tokens
            stmts = statements(o, s)
            where = f"{f}:{t[s.open].line}"
            if stmts and [x.text for x in t[stmts[-1][0]:stmts[-1][1] + 1]][:1] == ["return"] and len(stmts) > 1:
                words = [x.text for x in t[stmts[-1][0]:stmts[-1][1] + 1]]
                if len(words) == 3 and IDENT.match(words[1]):
                    stmts = stmts[:-1]
            if not stmts:
                faults.append(f"{where}: {member.key()} is a door but does not end in {DOOR}({{this}})")
                continue
            first, last = stmts[-1]
            handed = door_call(o, first, last)
            if handed is None:
                if inherited_call(tree, member, o, first, last):
                    continue
                faults.append(f"{where}: {member.key()} is a door but does not end in {DOOR}({{this, ...}}) "
                              f"(nor in its call of the inherited method)")
                continue
            placed.add((f, first))
            params = params_of(tree, member, o, s)
            if handed[:1] == [THIS_OBJECT]:
                # An interface of the library that a program's control
                # implements: its object is the control.
                handed = ["this"] + handed[1:]
            want = ["this"] + [name for ty, name in params if is_item(tree, ty, f)]
            if any(not n for n in want):
                faults.append(f"{where}: {member.key()}: name the parameters it hands its door")
            elif handed != want:
                faults.append(f"{where}: {member.key()} hands its door {{{', '.join(handed)}}} but should hand "
                              f"{{{', '.join(want)}}}")
    for f in tree.files:
        o = tree.outlines[f]
        for k in door_calls(o):
            if (f, k) not in placed:
                faults.append(f"{f}:{o.tokens[k].line}: {DOOR} stands where no door method ends")
    return doors, fits, faults


def inherited_call(tree, member, outline, first, last):
    """Whether a statement is the call of the method that member overrides:
    "TBase::M(...);" or "return TBase::M(...);"."""
    t = outline.tokens
    k = first + 1 if t[first].text == "return" else first
    if t[k + 1].text != "::" or t[k + 2].text != member.name or t[k + 3].text != "(":
        return False
    if outline.match[k + 3] != last - 1:
        return False
    bases = {c.name for c in tree.ancestors(member.cls)} | set(member.cls.params or ())
    bases |= {b for b, _ in member.cls.bases}
    return t[k].text in bases


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root", nargs="?", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--list", action="store_true", help="print the doors and the exceptions")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    not_doors, faults = read_not_doors(root)
    tree = Tree(root)
    doors, fits, found = check(tree, not_doors)
    faults = tree.problems + faults + found
    if args.list:
        for door in doors:
            d = door.decl
            places = " ".join(f"{f}:{o.tokens[s.open].line}" for _, f, o, s in door.definitions)
            print(f"door\t{d.key()}\t{door.why}\t{places}")
        for key, (n, why) in sorted(not_doors.items()):
            print(f"not\t{key}\t{why}")
    for f in faults:
        print(f)
    print(f"doors: {len(doors)}, {sum(len(d.definitions) for d in doors)} definitions; not doors: "
          f"{len(not_doors)}; faults: {len(faults)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
