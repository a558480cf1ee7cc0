"""Writes the calls that the inert-component test makes on a destroyed
component: every public method of every component class declared in the
headers of base/, ui/, update/ and app/ (and of the parts that a getter of
one hands out: its font, its lines, its items), each called with arguments
that tests/support/InertCalls.h makes from the parameter's type.

  inert_calls.py ROOT OUTDIR

writes OUTDIR/inert_<nn>.cpp (the calls, a share of the headers each) and
OUTDIR/inert_classes.cpp (the list of component classes, each with the
calls of its own class and of its bases). A method that cannot be called so
is named in tests/base/inert_uncalled.txt with the reason (and so is a
class of which a program makes one only, which the test does not make
again); the script fails
on a public method that is neither called nor named there, and on a name
there that no longer names one, so that a method added later is covered or
said to be left out.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cxx_outline as co  # noqa: E402

FOLDERS = ("base", "ui", "update", "app")
UNCALLED = "tests/base/inert_uncalled.txt"
# The number of sources the calls are written to (CMake names them).
SHARDS = 12
IDENT = re.compile(r"[A-Za-z_]\w*$")
# Words of a declaration that say nothing of its type or name.
MARKS = {"VANTREL_LAST_ACT", "VANTREL_OWN_FRAME", "VANTREL_FRAME_ONLY", "virtual", "inline", "explicit",
         "[[", "]]", "nodiscard", "maybe_unused"}
TYPE_WORDS = {"int", "char", "short", "long", "unsigned", "signed", "bool", "double", "float", "void", "wchar_t",
              "const", "volatile", "auto"}


class Method:
    def __init__(self, cls, name, params, const):
        self.cls = cls
        self.name = name
        self.params = params  # list of type texts
        self.const = const

    def key(self):
        return f"{self.cls}::{self.name}({', '.join(self.params)})"


class ClassInfo:
    def __init__(self, name, header, bases):
        self.name = name
        self.header = header
        self.bases = bases
        self.methods = []
        self.fields = []  # public data members' names
        self.parts = []   # (getter name, part class)
        self.template = False


def join(tokens):
    out = ""
    prev = ""
    for t in tokens:
        if out and (IDENT.match(prev) or prev[-1:].isdigit()) and (IDENT.match(t) or t[:1].isdigit()):
            out += " "
        elif out and prev == "," :
            out += " "
        out += t
        prev = t
    return out


def nesting(t):
    """How far a token takes the depth of brackets in or out."""
    if t in ("(", "[", "{", "<"):
        return 1
    if t in (")", "]", "}", ">"):
        return -1
    return -2 if t == ">>" else 0


def split_top(tokens, sep=","):
    parts, cur, depth = [], [], 0
    for t in tokens:
        depth += nesting(t)
        if t == sep and depth == 0:
            parts.append(cur)
            cur = []
        else:
            cur.append(t)
    if cur:
        parts.append(cur)
    return parts


def param_type(tokens):
    """The type of one parameter's declaration (its name and default
    dropped), or None when it cannot be told."""
    toks = tokens
    depth = 0
    for k, t in enumerate(toks):
        depth += nesting(t)
        if t == "=" and depth == 0:
            toks = toks[:k]
            break
    if not toks:
        return None
    if "(" in toks and toks.index("(") > 0 and "<" not in toks[:toks.index("(")]:
        return None  # a function pointer or array parameter
    last = toks[-1]
    if len(toks) > 1 and IDENT.match(last) and last not in TYPE_WORDS and toks[-2] != "::":
        toks = toks[:-1]
    return join(toks)


def declarations(outline, scope):
    """(access, tokens, has_body) of each declaration directly in a class."""
    t = outline.tokens
    words = [t[k].text for k in range(scope.head, scope.open)]
    access = "public" if "struct" in words and "class" not in words else "private"
    child = {c.open: c for c in scope.children}
    i = start = scope.open + 1
    while i < scope.close:
        x = t[i].text
        if x in ("public", "private", "protected") and t[i + 1].text == ":":
            access = x
            i += 2
            start = i
            continue
        if x in ("(", "["):
            i = outline.match[i] + 1
            continue
        if x == "{":
            c = child.get(i)
            end = outline.match[i]
            if c is not None and c.kind == "function":
                yield access, [tk.text for tk in t[start:i]], True
                i = end + 1
                if i < scope.close and t[i].text == ";":
                    i += 1
                start = i
                continue
            i = end + 1
            continue
        if x == ";":
            yield access, [tk.text for tk in t[start:i]], False
            i += 1
            start = i
            continue
        i += 1


def read_class(info, outline, scope):
    for access, words, _ in declarations(outline, scope):
        if access != "public" or not words:
            continue
        words = [w for w in words if w not in MARKS]
        if not words or words[0] in ("friend", "using", "typedef", "static", "template", "static_assert", "enum",
                                     "class", "struct", "union", "constexpr"):
            continue
        # The parameter list: the first '(' outside angle brackets, before
        # any '=' (a field's initializer).
        depth, paren = 0, None
        for k, w in enumerate(words):
            if w in ("=", "{") and depth <= 0:
                break
            if w == "<":
                depth += 1
            elif w == ">":
                depth -= 1
            elif w == ">>":
                depth -= 2
            elif w == "(" and depth <= 0:
                paren = k
                break
        if paren is None:
            cut = len(words)
            for k, w in enumerate(words):
                if w in ("=", "{", "[", ":"):
                    cut = k
                    break
            if cut and IDENT.match(words[cut - 1]):
                info.fields.append(words[cut - 1])
            continue
        if paren == 0:
            continue
        name = words[paren - 1]
        if not IDENT.match(name) or name == info.name or (paren > 1 and words[paren - 2] in ("~", "operator")):
            continue
        if paren > 1 and words[paren - 2] == "::":
            continue
        close = paren
        d = 0
        for k in range(paren, len(words)):
            if words[k] == "(":
                d += 1
            elif words[k] == ")":
                d -= 1
                if d == 0:
                    close = k
                    break
        after = words[close + 1:]
        if "=" in after and after[after.index("=") + 1:after.index("=") + 2] in (["delete"],):
            continue
        inner = words[paren + 1:close]
        params = []
        ok = True
        if inner and inner != ["void"]:
            for p in split_top(inner):
                if p == ["..."]:
                    ok = False
                    break
                ty = param_type(p)
                if ty is None:
                    ok = False
                    break
                params.append(ty)
        if not ok:
            params = None
        const = "const" in after[:after.index("=")] if "=" in after else "const" in after
        info.methods.append(Method(info.name, name, params, const))
        ret = [w for w in words[:paren - 1] if w not in ("virtual", "const")]
        if params == [] and len(ret) == 2 and ret[1] == "*" and IDENT.match(ret[0]):
            info.parts.append((name, ret[0]))


def read_classes(root):
    """The classes declared at namespace level in the headers, by a key
    that is the class's name, or name_<n> for the second and later of
    classes of one name (the libraries that never meet declare a few
    alike), and the names each header declares (classes and enums)."""
    files = []
    for folder in FOLDERS:
        for dp, dn, fn in os.walk(os.path.join(root, folder)):
            dn.sort()
            for f in sorted(fn):
                if f.endswith(".h"):
                    files.append(os.path.relpath(os.path.join(dp, f), root).replace(os.sep, "/"))
    macros = co.header_macros(root, files)
    classes = {}
    by_name = {}
    declared = {}
    includes = {}
    for f in files:
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            includes[f] = re.findall(r'^\s*#\s*include\s+"([^"]+)"', text.read(), re.M)
    for f in files:
        outline = co.read_outline(f, root, macros)
        names = declared.setdefault(f, set())
        for s in outline.scopes:
            if s.head is None or not s.name or s.parent.kind != "namespace" or s.kind not in ("class", "init"):
                continue
            spaces = []
            p = s.parent
            while p is not None and p.kind == "namespace":
                if p.name:
                    spaces.insert(0, p.name)
                p = p.parent
            names.add("::".join(spaces + [s.name]))
            if s.kind != "class":
                continue
            words = [outline.tokens[k].text for k in range(s.head, s.open)]
            info = ClassInfo(s.name, f, s.bases)
            info.template = "template" in words
            info.spaces = spaces
            read_class(info, outline, s)
            # The name the generated code uses.
            info.name = "::".join(spaces + [s.name])
            same = by_name.setdefault(s.name, [])
            info.uid = s.name if not same else f"{s.name}_{len(same) + 1}"
            same.append(info)
            classes[info.uid] = info
    # A base, a parameter's or a part's class: the one of that name in the
    # same header, else the first.
    def resolve(name, header):
        same = by_name.get(name)
        if not same:
            return None
        return next((c for c in same if c.header == header), same[0]).uid
    # A header declares what the headers it includes declare.
    def closure(f, seen):
        if f in seen:
            return
        seen.add(f)
        for g in includes.get(f, ()):
            closure(g, seen)
    # Only names that more than one header declares matter: for each
    # header, those its closure reaches, each with the header that
    # declares it.
    count = {}
    for f in files:
        for n in declared.get(f, ()):
            count[n] = count.get(n, 0) + 1
    alike = {}
    for f in files:
        seen = set()
        closure(f, seen)
        alike[f] = {(n, g) for g in seen for n in declared.get(g, ()) if count[n] > 1}
    declared = alike
    for info in classes.values():
        info.bases = [resolve(b, info.header) or b for b in info.bases]
        info.parts = [(g, resolve(p, info.header) or p) for g, p in info.parts]
        info.param_headers = set()
        for m in info.methods:
            for p in m.params or ():
                for w in re.findall(r"[A-Za-z_]\w*", p):
                    if w in by_name:
                        info.param_headers.add(classes[resolve(w, info.header)].header)
    return classes, declared


def derives(classes, name, base):
    seen = set()
    todo = [name]
    while todo:
        n = todo.pop()
        if n == base:
            return True
        if n in seen or n not in classes:
            continue
        seen.add(n)
        todo.extend(classes[n].bases)
    return False


def chain(classes, name, stop):
    """The class and its bases up to and with stop, most-derived first."""
    out = []
    todo = [name]
    while todo:
        n = todo.pop(0)
        if n in out or n not in classes or not derives(classes, n, stop):
            continue
        out.append(n)
        todo.extend(classes[n].bases)
    return out


def read_uncalled(root):
    out = {}
    path = os.path.join(root, UNCALLED)
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, _, why = line.partition("  ")
            if not why.strip():
                raise SystemExit(f"{UNCALLED}:{n}: no reason given for {key}")
            out[key.strip()] = why.strip()
    return out


def write_if_changed(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    root, outdir = sys.argv[1], sys.argv[2]
    classes, declared = read_classes(root)
    components = sorted(u for u in classes if derives(classes, u, "TComponent") and not classes[u].template)
    persistent = {u for u in classes if derives(classes, u, "TPersistent") and not classes[u].template}
    part_classes = set()
    for u in components:
        for getter, part in classes[u].parts:
            if part in persistent and part not in components:
                part_classes.update(chain(classes, part, "TPersistent"))
    part_classes.discard("TPersistent")
    uncalled = read_uncalled(root)
    used = set()
    problems = []
    every = sorted(set(components) | part_classes)

    texts = {}

    def held(info, getter):
        if info.header not in texts:
            with open(os.path.join(root, info.header), encoding="utf-8", errors="replace") as f:
                texts[info.header] = f.read()
        return re.search(rf"\bF{getter}\b", texts[info.header]) is not None

    def calls_of(uid, receiver_is_part):
        info = classes[uid]
        name = info.name
        lines = []
        if not receiver_is_part and info.fields:
            lines.append("    if (c.Hooking()) {")
            for field in info.fields:
                lines.append(f"      Hook(o->{field}, c);")
            lines.append("    }")
        # A getter of a part held in a member of its name (FFont for
        # Font()); a query (TopItem()) may answer none.
        parts = [(getter, part) for getter, part in info.parts
                 if part in part_classes and not receiver_is_part and held(info, getter)]
        if parts:
            # Which getters answer a part while the component lives.
            lines.append("    if (c.Hooking()) {")
            for getter, part in parts:
                lines.append(f'      c.Part("{info.name.split("::")[-1]}::{getter}()", [&] {{ return o->{getter}(); }}, &Run_{part});')
            lines.append("    }")
        lines.append("    if (c.Hooking()) return;")
        for m in info.methods:
            key = m.key() if m.params is not None else f"{name}::{m.name}(...)"
            name = info.name.split("::")[-1]
            key = m.key() if m.params is not None else f"{name}::{m.name}(...)"
            if key in uncalled or f"{name}::{m.name}" in uncalled:
                used.add(key if key in uncalled else f"{name}::{m.name}")
                continue
            if m.params is None:
                problems.append(f"{key}: its parameters cannot be made; name it in {UNCALLED}")
                continue
            args = ", ".join(f"Arg<{p}>(c)" for p in m.params)
            lines.append(f'    c.Call("{key}", [&] {{ (void)o->{m.name}({args}); }});')
        if not receiver_is_part:
            for getter, part in info.parts:
                if part in part_classes:
                    lines.append(f'    c.Part("{info.name.split("::")[-1]}::{getter}()", [&] {{ return o->{getter}(); }}, &Run_{part});')
        return lines

    # The classes go to SHARDS sources by their headers, each about as many
    # calls as the next, so that the sources compile side by side; headers
    # that declare a name alike never meet in one source.
    by_header = {}
    for u in every:
        by_header.setdefault(classes[u].header, []).append(u)
    needs = {h: {h} | set().union(*(classes[u].param_headers for u in us)) for h, us in by_header.items()}
    shards = [[] for _ in range(SHARDS)]
    sizes = [0] * SHARDS
    names_in = [set() for _ in range(SHARDS)]
    heads_in = [set() for _ in range(SHARDS)]
    def clash(a, b):
        names = {}
        for n, g in a:
            names.setdefault(n, set()).add(g)
        return any(n in names and names[n] != {g} for n, g in b)

    for header in sorted(by_header, key=lambda h: (-sum(len(classes[u].methods) for u in by_header[h]), h)):
        mine = set().union(*(declared.get(h, set()) for h in needs[header]))
        if clash(mine, mine):
            raise SystemExit(f"{header}: the headers it needs declare a name alike")
        fits = [k for k in range(SHARDS)
                if not clash(mine, set().union(set(), *(declared.get(h, set()) for h in heads_in[k])))]
        if not fits:
            raise SystemExit(f"{header}: no source without a header that declares a name alike")
        k = min(fits, key=lambda j: sizes[j])
        shards[k].append(header)
        heads_in[k] |= needs[header]
        sizes[k] += sum(len(classes[u].methods) for u in by_header[header]) + 1
    os.makedirs(outdir, exist_ok=True)
    for k, headers in enumerate(shards):
        mine = sorted(u for h in headers for u in by_header[h])
        body = ["// Written by tools/inert_calls.py: do not edit.", '#include "tests/support/InertCalls.h"', ""]
        body += [f'#include "{h}"' for h in sorted(heads_in[k])]
        body += ["", "#include <typeinfo>", ""]
        for u in sorted(part_classes):
            c = classes[u]
            short = c.name.split("::")[-1]
            body.append("".join(f"namespace {n} {{ " for n in c.spaces) + f"class {short};" + " }" * len(c.spaces))
        body += ["", "namespace inert_calls {", ""]
        for u in sorted(part_classes):
            body.append(f"void Run_{u}({classes[u].name}* o, TCalls& c);")
        linked = set(mine)
        for u in mine:
            linked.update(chain(classes, u, "TComponent" if u in components else "TPersistent"))
        for u in every:
            if u in linked:
                body.append(f"void Own_{u}({classes[u].name}* o, TCalls& c);")
        body.append("")
        for u in mine:
            n = classes[u].name
            is_part = u in part_classes and u not in components
            body.append(f"struct Probe_{u} : {n} {{")
            body.append(f"  static void Calls({n}* o, TCalls& c) {{")
            body.extend(calls_of(u, is_part))
            body.append("  }")
            body.append("};")
            body.append(f"void Own_{u}({n}* o, TCalls& c) {{ Probe_{u}::Calls(o, c); }}")
            top = "TComponent" if u in components else "TPersistent"
            links = [b for b in chain(classes, u, top) if b != "TPersistent"]
            body.append(f"void Run_{u}({n}* o, TCalls& c) {{")
            for b in links:
                body.append(f"  Own_{b}(o, c);")
            body.append("}")
            body.append("")
        body.append(f"void Register_{k:02d}(std::vector<TClass>& Out) {{")
        for u in mine:
            if u not in components:
                continue
            n = classes[u].name
            types = ", ".join(f"&typeid({classes[b].name})" for b in chain(classes, u, "TComponent"))
            short = n.split("::")[-1]
            unmade = "true" if short in uncalled else "false"
            if short in uncalled:
                used.add(short)
            body.append(f'  Out.push_back(Entry<{n}>(L"{u}", &Run_{u}, {{{types}}}, {unmade}));')
        body.append("}")
        body.append("")
        body.append("}  // namespace inert_calls")
        write_if_changed(os.path.join(outdir, f"inert_{k:02d}.cpp"), "\n".join(body) + "\n")

    body = ["// Written by tools/inert_calls.py: do not edit.", '#include "tests/support/InertCalls.h"', "",
            "namespace inert_calls {", ""]
    body += [f"void Register_{k:02d}(std::vector<TClass>& Out);" for k in range(SHARDS)]
    body += ["", "const std::vector<TClass>& Classes() {", "  static const std::vector<TClass> classes = [] {",
             "    std::vector<TClass> out;"]
    body += [f"    Register_{k:02d}(out);" for k in range(SHARDS)]
    body += ["    return out;", "  }();", "  return classes;", "}", "", "}  // namespace inert_calls"]
    write_if_changed(os.path.join(outdir, "inert_classes.cpp"), "\n".join(body) + "\n")
    for key in sorted(set(uncalled) - used):
        problems.append(f"{UNCALLED}: {key} names no public method of a component or part")
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
