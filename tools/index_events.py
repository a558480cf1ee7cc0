"""Writes the table of the events that hand their handler an index of an
item: every public event member (a TEvent<...>, or an alias of one) of
every class declared in the headers of base/, ui/ and update/, with each of
its parameters of an integral type that it takes by value told an index of
the event's object's rows, columns, panels, pages, tab groups or items (a
collection's own), or no index (a place, a size, a key, a count...). The
test programs' sweep frees the item at such an index (its item kind,
tests/support/IndexEvents.h), so that a new event is covered without anyone
naming it; the table also tells how each kind of item's state reads, for
the check that a run's free changes no other item of its owner
(tests/support/Neighbours.h).

  index_events.py ROOT OUTDIR --lib NAME=FOLDER... [--read FOLDER...] [--partial]

writes OUTDIR/index_events_<NAME>.cpp for each library NAME whose headers
lie in FOLDER (the longest folder that holds a header names its library):
its events' entries and the describers of its item classes, registered at
the program's start. A parameter is told by its name (NAMES below; an
"Index" or "Item" by the class whose event it is: a collection's items, a
list view's rows); an event whose parameter its name misleads about, or
that no rule tells, is named in tests/sweep/index_events.txt with the kind
and the reason. The script fails on a parameter that it cannot tell, on a
kind whose items the event's class does not hold, on an entry of that file
that names no such parameter or tells what the rules tell already, and
(unless --partial, which writes only the libraries named: the sweep's own
test program's) on an index event of a header that no library named holds.
--read adds folders to read (the sweep's own stand-in for the library).
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cxx_outline as co  # noqa: E402
import inert_calls as ic  # noqa: E402

FOLDERS = ("base", "ui", "update")
EXCEPTIONS = "tests/sweep/index_events.txt"
IDENT = re.compile(r"[A-Za-z_]\w*$")
INTEGRAL = {"int", "unsigned", "unsigned int", "long", "unsigned long", "long long", "unsigned long long", "short",
            "unsigned short", "char", "wchar_t", "size_t", "std::size_t", "int8_t", "uint8_t", "int16_t",
            "uint16_t", "int32_t", "uint32_t", "int64_t", "uint64_t", "std::int32_t", "std::uint32_t",
            "std::int64_t", "std::uint64_t", "WORD", "DWORD", "UINT", "INT", "LONG", "ULONG", "BYTE", "WPARAM",
            "LPARAM", "UINT_PTR", "INT_PTR", "LONG_PTR", "ULONG_PTR"}

# The kinds of index: the class whose items they are (the event's class
# must be one), how many it holds and the item at an index (o: the object,
# i: the index), as C++.
KINDS = {
    "row": ("TCustomListView", "o->Items()->Count()", "o->Items()->Item(i)"),
    "column": ("TCustomListView", "o->Columns()->Count()", "o->Columns()->Items(i)"),
    "panel": ("TAdvOfficeStatusBar", "o->Panels()->Count()", "o->Panels()->Items(i)"),
    "page": ("TAdvToolBarPager", "o->AdvPageCount()", "o->AdvPages(i)"),
    "tab group": ("TAdvToolBarPager", "o->TabGroups()->Count()", "o->TabGroups()->Items(i)"),
    "item": ("TCollection", "o->Count()", "o->Items(i)"),
}
# A parameter's kind by its name (case aside): the first rule that matches.
# "class" tells it by the event's class: a collection's items, a list
# view's rows.
NAMES = [
    (r"iitem|itemindex|arow|row\d*", "row"),
    (r"column|acol|col|isubitem|subitemindex", "column"),
    (r"panelindex|panel", "panel"),
    (r"page|frompage|topage", "page"),
    (r"tabgroup", "tab group"),
    (r"index|item", "class"),
    (r"x|y|key|char|count|\w*width|\w*height|\w*size|\w*code|error|pos|delta|\w*time|tag|value", "none"),
]
# Where "class" leads: the first class that the event's class is.
BY_CLASS = [("TCollection", "item"), ("TCustomListView", "row")]
# How the state of each class of item reads (i: the item, Out: the
# fields), as C++; the library whose headers declare the class registers
# it. The most derived class that an item is tells its state.
DESCRIBERS = {
    "TListItem": [
        'Out.Add("caption", i->Caption());',
        "String sub;",
        "for (int k = 0; k < i->SubItems()->Count(); ++k) sub += (k ? L\"|\" : L\"\") + i->SubItems()->Strings(k);",
        'Out.Add("sub-items", sub);',
        'Out.Add("checked", i->Checked());',
        'Out.Add("selected", i->Selected());',
        'Out.Add("focused", i->Focused());',
    ],
    "TListColumn": ['Out.Add("caption", i->Caption());', 'Out.Add("width", i->Width());'],
    "TAdvOfficeStatusPanel": ['Out.Add("text", i->Text());', 'Out.Add("width", i->Width());',
                              'Out.Add("style", static_cast<long long>(i->Style()));'],
    "TAdvPage": ['Out.Add("caption", i->Caption());'],
    "TCollectionItem": ['Out.Add("name", i->GetDisplayName());', 'Out.Add("id", i->ID());'],
}


def read_aliases(root, files, macros):
    """Every "using Name = ...;" of the headers: name -> its words."""
    aliases = {}
    for f in files:
        toks = co.read_outline(f, root, macros).tokens
        for i in range(len(toks) - 3):
            if toks[i].text == "using" and toks[i + 1].kind == "id" and toks[i + 2].text == "=":
                words, depth, k = [], 0, i + 3
                while k < len(toks) and not (toks[k].text == ";" and depth == 0):
                    depth += {"(": 1, ")": -1, "<": 1, ">": -1, ">>": -2}.get(toks[k].text, 0)
                    words.append(toks[k].text)
                    k += 1
                aliases.setdefault(toks[i + 1].text, words)
    return aliases


def event_params(words, aliases):
    """The parameters (each its words) of the event whose type is words,
    or None when it is no event."""
    words = [w for w in words if w not in ("const", "mutable", "static", "inline")]
    for _ in range(16):
        if len(words) == 1 and words[0] in aliases:
            words = aliases[words[0]]
        else:
            break
    if len(words) < 2 or words[0] != "TEvent" or words[1] != "<" or "(" not in words:
        return None
    start = words.index("(")
    depth = 0
    for k in range(start, len(words)):
        depth += {"(": 1, ")": -1}.get(words[k], 0)
        if depth == 0:
            inner = words[start + 1:k]
            break
    else:
        return None
    return ic.split_top(inner) if inner and inner != ["void"] else []


def integral_param(words):
    """(name, type) of a parameter of an integral type taken by value, None
    for any other, or ("", type) for one with no name."""
    if any(w in ("*", "&", "&&", "[", "(") for w in words):
        return None
    name = ""
    if len(words) > 1 and IDENT.match(words[-1]) and words[-1] not in ic.TYPE_WORDS and words[-2] != "::":
        name, words = words[-1], words[:-1]
    kind = ic.join([w for w in words if w != "const"])
    return (name, kind) if kind in INTEGRAL else None


def kind_by_name(name, uid, classes):
    for pattern, kind in NAMES:
        if re.fullmatch(pattern, name, re.I):
            if kind != "class":
                return kind
            return next((k for base, k in BY_CLASS if ic.derives(classes, uid, base)), None)
    return None


def read_exceptions(root):
    out = {}
    for n, line in ic.reviewed_lines(os.path.join(root, EXCEPTIONS)):
        parts = [p.strip() for p in re.split(r"\s{2,}", line)]
        if len(parts) < 3 or not parts[2]:
            raise SystemExit(f"{EXCEPTIONS}:{n}: give the event and parameter, the kind and the reason")
        if parts[1] not in KINDS and parts[1] != "none":
            raise SystemExit(f"{EXCEPTIONS}:{n}: {parts[1]} is no kind ({', '.join(KINDS)} or none)")
        out[parts[0]] = (parts[1], parts[2])
    return out


def library_of(header, libs):
    best = None
    for name, folder in libs:
        if header.startswith(folder.rstrip("/") + "/") and (best is None or len(folder) > len(best[1])):
            best = (name, folder)
    return best[0] if best else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root")
    parser.add_argument("outdir")
    parser.add_argument("--lib", action="append", default=[], help="NAME=FOLDER")
    parser.add_argument("--read", action="append", default=[])
    parser.add_argument("--partial", action="store_true")
    args = parser.parse_args()
    root = args.root
    libs = [tuple(x.split("=", 1)) for x in args.lib]
    ic.FOLDERS = FOLDERS + tuple(args.read)
    problems = []
    classes, _, resolve = ic.read_classes(root, problems)
    problems = []  # the inert table's own complaints are its own
    files = sorted({c.header for c in classes.values()})
    macros = co.header_macros(root, files)
    aliases = read_aliases(root, files, macros)
    exceptions = read_exceptions(root)
    used = set()
    # (library, class key, field, position, name, kind)
    entries = []
    events = params = 0
    for uid in sorted(classes):
        info = classes[uid]
        if info.template or not info.public:
            continue
        for field in info.fields:
            plist = event_params(info.field_types.get(field, []), aliases)
            if plist is None:
                continue
            found = []
            for pos, words in enumerate(plist):
                p = integral_param(words)
                if p is None:
                    continue
                name, _ = p
                key = f"{info.display}::{field} {name or '#' + str(pos)}"
                ruled = kind_by_name(name, uid, classes) if name else None
                kind = ruled
                if key in exceptions:
                    used.add(key)
                    kind = exceptions[key][0]
                    if kind == ruled:
                        problems.append(f"{EXCEPTIONS}: {key}: the rules tell {kind} already; take it out")
                if kind is None:
                    problems.append(f"{info.header}: {key}: cannot tell what the parameter indexes; name it in "
                                    f"{EXCEPTIONS} with the kind (or none) and why")
                    continue
                params += 1
                if kind == "none":
                    continue
                owner = KINDS[kind][0]
                if not ic.derives(classes, uid, owner):
                    problems.append(f"{info.header}: {key}: a {kind}'s index, but {info.display} holds no "
                                    f"{kind}s (no {owner}); name it in {EXCEPTIONS}")
                    continue
                found.append((pos, name, kind))
            if found:
                events += 1
                lib = library_of(info.header, libs)
                if lib is None:
                    if not args.partial and info.header.startswith(FOLDERS):
                        problems.append(f"{info.header}: {info.display}::{field}: no library named holds it")
                    continue
                for pos, name, kind in found:
                    entries.append((lib, uid, field, pos, name, kind))
    for key in sorted(set(exceptions) - used):
        problems.append(f"{EXCEPTIONS}: {key} names no integral parameter of an event; take it out")
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        return 1
    os.makedirs(args.outdir, exist_ok=True)
    for lib, _ in libs:
        mine = [e for e in entries if e[0] == lib]
        describers = [c for c in DESCRIBERS if resolve(c, "") and library_of(classes[resolve(c, "")].header, libs) == lib]
        headers = {classes[e[1]].header for e in mine}
        owners = sorted({KINDS[e[5]][0] for e in mine})
        headers |= {classes[resolve(o, "")].header for o in owners}
        headers |= {classes[resolve(c, "")].header for c in describers}
        body = ["// Written by tools/index_events.py: do not edit.", '#include "tests/support/IndexEvents.h"', ""]
        body += [f'#include "{h}"' for h in sorted(headers)]
        body += ["", "namespace {", ""]
        for kind in sorted({e[5] for e in mine}):
            owner, count, at = KINDS[kind]
            n = re.sub(r"\W", "_", kind)
            body.append(f"int Count_{n}(TObject* Object) {{")
            body.append(f"  auto* o = dynamic_cast<{owner}*>(Object);")
            body.append(f"  return o ? {count} : 0;")
            body.append("}")
            body.append(f"TObject* At_{n}(TObject* Object, int i) {{")
            body.append(f"  auto* o = dynamic_cast<{owner}*>(Object);")
            body.append(f"  return o && i >= 0 && i < {count} ? {at} : nullptr;")
            body.append("}")
            body.append("")
        events_of = sorted({(e[1], e[2]) for e in mine})
        for uid, field in events_of:
            c = classes[uid]
            body.append(f"const void* Member_{uid}_{field}(TObject* Object) {{")
            body.append(f"  auto* o = dynamic_cast<{c.name}*>(Object);")
            body.append(f"  return o ? static_cast<const void*>(&o->{field}) : nullptr;")
            body.append("}")
        body.append("")
        for c in describers:
            name = classes[resolve(c, "")].name
            body.append(f"bool Is_{c}(TObject* Object) {{ return dynamic_cast<{name}*>(Object) != nullptr; }}")
            body.append(f"void Describe_{c}(TObject* Object, index_events::TFields& Out) {{")
            body.append(f"  auto* i = dynamic_cast<{name}*>(Object);")
            body += [f"  {line}" for line in DESCRIBERS[c]]
            body.append("}")
        body.append("")
        if mine:
            body.append("const index_events::TEntry kEntries[] = {")
            for _, uid, field, pos, name, kind in mine:
                n = re.sub(r"\W", "_", kind)
                body.append(f'    {{"{classes[uid].display}::{field}({name})", &Member_{uid}_{field}, {pos}, '
                            f'"{kind}", &Count_{n}, &At_{n}}},')
            body.append("};")
        if describers:
            body.append("const index_events::TDescriber kDescribers[] = {")
            for c in describers:
                depth = len(ic.chain(classes, resolve(c, ""), "TPersistent"))
                body.append(f'    {{"{c}", {depth}, &Is_{c}, &Describe_{c}}},')
            body.append("};")
        body.append("const index_events::TTable kTable{"
                    + (f"kEntries, {len(mine)}, " if mine else "nullptr, 0, ")
                    + (f"kDescribers, {len(describers)}}};" if describers else "nullptr, 0};"))
        body.append("[[maybe_unused]] const bool kRegistered = (index_events::Register(&kTable), true);")
        body += ["", "}  // namespace"]
        ic.write_if_changed(os.path.join(args.outdir, f"index_events_{lib}.cpp"), "\n".join(body) + "\n")
    print(f"index_events: {events} events with an index, {len(entries)} indexes, {params} integral parameters told, "
          f"{len(exceptions)} exceptions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
