"""Writes the calls that the inert-component test makes on a destroyed
component: every public method of every component class declared in the
headers of base/, ui/, update/ and app/ (and of the parts that a getter of
one hands out: its font, its lines, its items), each called with arguments
that tests/support/InertCalls.h makes from the parameter's type. A class
nested in another is read as the others are, and so is each instantiation
of a template class that a class names as its base (TAdvMenuBase<TPopupMenu>
for TAdvPopupMenu). A static method is called with the destroyed object
for each parameter of its class or a base (TObject, TPersistent and
TComponent aside); one that takes none of its own class but one of another
component or part class runs on that class's destroyed object instead.

  inert_calls.py ROOT OUTDIR

writes OUTDIR/inert_<nn>.cpp (the calls, a share of the headers each) and
OUTDIR/inert_classes.cpp (the list of component classes, each with the
calls of its own class and of its bases). A method that cannot be called so
is named in tests/base/inert_uncalled.txt with the reason (and so is a
class of which a program makes one only, which the test does not make
again); the script fails
on a public method that is neither called nor named there, on a public
declaration of a component or part class that it cannot read, on a
template class that may be a component and that no class instantiates, on
a nested component class that is not public, on a class whose base names
no class it reads (an alias may hide a component), and on a name there that no
longer names one, so that a method or class added later is covered or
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
    def __init__(self, cls, name, params, const, static=False, template=False):
        self.cls = cls
        self.name = name
        self.params = params  # list of type texts
        self.const = const
        self.static = static
        self.template = template  # a member template: no call can be written

    def key(self):
        return f"{self.cls}::{self.name}({', '.join(self.params)})"


class ClassInfo:
    def __init__(self, name, header, bases):
        self.name = name
        self.header = header
        self.bases = bases
        self.methods = []
        self.fields = []  # public data members' names
        self.field_types = {}  # a public data member's name -> the words of its type
        self.parts = []   # (getter name, part class)
        self.template = False
        self.params = []      # a template's parameters' names
        self.specs = []       # the bases as written: (name, template arguments or None)
        self.display = name   # the name its calls are told by
        self.generic = None   # an instantiation's template (its display name)
        self.public = True    # reachable from outside (a nested class declared public)
        self.spaces = []
        self.instances = []   # a template's instantiations' keys
        self.problems = []    # what cannot be read of it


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


def without_default(tokens):
    """One parameter's declaration without its default value."""
    depth = 0
    for k, t in enumerate(tokens):
        depth += nesting(t)
        if t == "=" and depth == 0:
            return tokens[:k]
    return tokens


def param_type(tokens):
    """The type of one parameter's declaration (its name and default
    dropped), or None when it cannot be told."""
    toks = without_default(tokens)
    if not toks:
        return None
    if "(" in toks and toks.index("(") > 0 and "<" not in toks[:toks.index("(")]:
        return None  # a function pointer or array parameter
    last = toks[-1]
    if len(toks) > 1 and IDENT.match(last) and last not in TYPE_WORDS and toks[-2] != "::":
        toks = toks[:-1]
    return join(toks)


def strip_template(words):
    """The words of a declaration without its template's parameter list,
    and the parameters' names (None when it is no template)."""
    if not words or words[0] != "template" or len(words) < 2 or words[1] != "<":
        return words, None
    k = co.template_close(words)
    names = []
    for piece in split_top(words[2:k]):
        cut = piece.index("=") if "=" in piece else len(piece)
        named = [w for w in piece[:cut] if IDENT.match(w)]
        if named:
            names.append(named[-1])
    return words[k + 1:], names


def class_keyword(words):
    words, _ = strip_template(words)
    return next((w for w in words if w in ("class", "struct", "union")), "class")


def access_default(outline, scope):
    t = outline.tokens
    words = [t[k].text for k in range(scope.head, scope.open)]
    return "private" if class_keyword(words) == "class" else "public"


def access_at(outline, scope, index):
    """The access of the declaration at index, directly in a class."""
    t = outline.tokens
    access = access_default(outline, scope)
    i = scope.open + 1
    while i < index:
        x = t[i].text
        if x in ("public", "private", "protected") and t[i + 1].text == ":":
            access = x
            i += 2
            continue
        if x in ("(", "[", "{") and i in outline.match and outline.match[i] < index:
            i = outline.match[i] + 1
            continue
        i += 1
    return access


def base_specs(words):
    """The bases of a class head as written: (name, template arguments as
    texts, or None)."""
    words, _ = strip_template(words)
    key = next((k for k, w in enumerate(words) if w in ("class", "struct", "union")), None)
    if key is None or ":" not in words[key:]:
        return []
    specs = []
    for piece in split_top(words[words.index(":", key) + 1:]):
        piece = [w for w in piece if w not in ("public", "private", "protected", "virtual")]
        if not piece:
            continue
        if "<" in piece:
            lt = piece.index("<")
            depth, gt = 0, len(piece)
            for k in range(lt, len(piece)):
                depth += {"<": 1, ">": -1, ">>": -2}.get(piece[k], 0)
                if depth <= 0:
                    gt = k
                    break
            specs.append((join(piece[:lt]), [join(a) for a in split_top(piece[lt + 1:gt])]))
        else:
            specs.append((join(piece), None))
    return specs


def declarations(outline, scope):
    """(access, tokens, has_body) of each declaration directly in a class."""
    for access, _, words, body in members(outline, scope):
        yield access, words, body is not None


def members(outline, scope):
    """(access, index of the first token, tokens, the function scope of its
    body or None) of each declaration directly in a class."""
    t = outline.tokens
    access = access_default(outline, scope)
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
                yield access, start, [tk.text for tk in t[start:i]], c
                i = end + 1
                if i < scope.close and t[i].text == ";":
                    i += 1
                start = i
                continue
            i = end + 1
            continue
        if x == ";":
            yield access, start, [tk.text for tk in t[start:i]], None
            i += 1
            start = i
            continue
        i += 1


def parameter_list(words):
    """The index of the '(' that opens a declaration's parameter list: the
    first outside angle brackets, before any '=' (a field's initializer);
    None when there is none."""
    depth = 0
    for k, w in enumerate(words):
        if w in ("=", "{") and depth <= 0:
            return None
        if w == "<" and (k == 0 or words[k - 1] != "operator"):
            depth += 1
        elif w == ">" and (k == 0 or words[k - 1] != "operator"):
            depth -= 1
        elif w == ">>" and (k == 0 or words[k - 1] != "operator"):
            depth -= 2
        elif w == "(" and depth <= 0:
            # operator() names its own parentheses first.
            if k > 0 and words[k - 1] == "operator":
                continue
            return k
    return None


def read_class(info, outline, scope):
    """The public methods, fields and parts of a class. A public
    declaration that reads as none of them and is no type, alias, friend or
    static data is a problem: nothing is dropped without a word."""
    for access, words, _ in declarations(outline, scope):
        if access != "public" or not words:
            continue
        words = [w for w in words if w not in MARKS]
        words, tparams = strip_template(words)
        if words[:1] == ["using"] and "=" not in words and "::" in words:
            # "using Base::Name;": a base's methods made public here, unless
            # they are the base's constructors.
            named = words[words.index("::") - 1] if words.index("::") > 0 else ""
            if words[-1] != named:
                info.problems.append(f"{info.header}: {info.name}: the table cannot call the methods that "
                                     f"'{' '.join(words)}' makes public; declare them")
            continue
        if not words or words[0] in ("friend", "using", "typedef", "static_assert", "enum", "class", "struct",
                                     "union"):
            continue
        static = False
        while words and words[0] in ("static", "constexpr", "consteval"):
            static = static or words[0] == "static"
            words = words[1:]
        paren = parameter_list(words)
        if paren is None:
            if static or tparams is not None:
                continue  # static data, a variable template
            cut = len(words)
            for k, w in enumerate(words):
                if w in ("=", "{", "[", ":"):
                    cut = k
                    break
            if cut and IDENT.match(words[cut - 1]):
                info.fields.append(words[cut - 1])
                info.field_types[words[cut - 1]] = words[:cut - 1]
            continue
        if paren == 0:
            continue
        if words[paren - 1] == "decltype":
            # "decltype(auto) Name(...)", "decltype(FField) Name": the first
            # parentheses are the type's, and its name and parameters are
            # not where the table looks for them.
            info.problems.append(f"{info.header}: {info.name}: cannot read the public declaration "
                                 f"'{' '.join(words)}'")
            continue
        if "operator" not in words[:paren] and not IDENT.match(words[paren - 1]):
            # A pointer to a function, "R (CC* Name)(...)": data.
            depth, close = 0, paren
            for k in range(paren, len(words)):
                depth += {"(": 1, ")": -1}.get(words[k], 0)
                if depth == 0:
                    close = k
                    break
            inner = [w for w in words[paren + 1:close] if IDENT.match(w)]
            if "*" in words[paren + 1:close] and inner:
                if not static:
                    info.fields.append(inner[-1])
                continue
        if words[paren - 1] == "~" or (paren > 1 and words[paren - 2] == "~"):
            continue
        if "operator" in words[:paren]:
            op = words.index("operator")
            name = "operator" + (" " if IDENT.match(words[op + 1]) else "") + join(words[op + 1:paren])
        else:
            name = words[paren - 1]
            if name == info.name.split("::")[-1]:
                continue  # a constructor
            if not IDENT.match(name) or (paren > 1 and words[paren - 2] == "::"):
                info.problems.append(f"{info.header}: {info.name}: cannot read the public declaration "
                                     f"'{' '.join(words)}'")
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
        info.methods.append(Method(info.name, name, params, const, static, tparams is not None))
        ret = [w for w in words[:paren - 1] if w not in ("virtual", "const")]
        if params == [] and not static and tparams is None and len(ret) == 2 and ret[1] == "*" and IDENT.match(ret[0]):
            info.parts.append((name, ret[0]))


def read_classes(root, problems):
    """The classes declared in the headers, at namespace level or nested in
    another class, by a key that is the class's name (for a nested one,
    with its enclosing classes' names before it, joined by '_'), or
    name_<n> for the second and later of classes of one name (the libraries
    that never meet declare a few alike), and the names each header
    declares (classes and enums). A template class is read as such; each
    instantiation that a class names as its base is a class of its own
    (key: the template's key and the arguments), with the template's
    methods and the arguments in its parameters' places."""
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
    nested = []
    for f in files:
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            includes[f] = re.findall(r'^\s*#\s*include\s+"([^"]+)"', text.read(), re.M)
    for f in files:
        outline = co.read_outline(f, root, macros)
        names = declared.setdefault(f, set())
        for s in outline.scopes:
            if s.head is None or not s.name or s.kind not in ("class", "init"):
                continue
            outer = []
            public = True
            template = False
            p, inner = s.parent, s
            while p is not None and p.kind == "class":
                outer.insert(0, p.name)
                public = public and access_at(outline, p, inner.head) == "public"
                head = [outline.tokens[k].text for k in range(p.head, p.open)] if p.head is not None else []
                template = template or (head[:1] == ["template"])
                p, inner = p.parent, p
            if p is None or p.kind != "namespace" or (outer and s.kind != "class") or "" in outer:
                continue
            spaces = []
            while p is not None and p.kind == "namespace":
                if p.name:
                    spaces.insert(0, p.name)
                p = p.parent
            names.add("::".join(spaces + outer + [s.name]))
            if s.kind != "class":
                continue
            words = [outline.tokens[k].text for k in range(s.head, s.open)]
            info = ClassInfo(s.name, f, [])
            rest, info.params = strip_template(words)
            info.template = template or info.params is not None
            info.params = info.params or []
            info.specs = base_specs(words)
            info.spaces = spaces
            info.public = public
            read_class(info, outline, s)
            # The name the generated code uses, and the one its calls are
            # told by.
            info.name = "::".join(spaces + outer + [s.name])
            info.display = "::".join(outer + [s.name])
            for m in info.methods:
                m.cls = info.display
            if outer:
                nested.append((info, "_".join(outer + [s.name])))
                continue
            same = by_name.setdefault(s.name, [])
            info.uid = s.name if not same else f"{s.name}_{len(same) + 1}"
            same.append(info)
            classes[info.uid] = info
    # The nested classes after those of namespace level, so that a name
    # stands first for the class of namespace level.
    for info, uid in nested:
        same = by_name.setdefault(info.display.split("::")[-1], [])
        info.uid = uid if uid not in classes else f"{uid}_{len(same) + 1}"
        same.append(info)
        classes[info.uid] = info
    # A base, a parameter's or a part's class: the one of that name in the
    # same header, else the first.
    def resolve(name, header):
        same = by_name.get(name.split("::")[-1])
        if not same:
            return None
        return next((c for c in same if c.header == header), same[0]).uid

    # The instantiations of templates that classes name as bases.
    def substitute(text, names):
        return re.sub(r"[A-Za-z_]\w*", lambda m: names.get(m.group(0), m.group(0)), text)

    def instantiate(template, args, user):
        t = classes[template]
        uid = template + "_" + "_".join(re.sub(r"\W+", "_", a).strip("_") for a in args)
        if uid in classes:
            return uid
        if len(args) != len(t.params):
            problems.append(f"{user.header}: {user.name}: cannot read the base {t.name}<{', '.join(args)}>")
            return None
        names = dict(zip(t.params, args))
        info = ClassInfo(f"{t.name}<{', '.join(args)}>", t.header, [])
        info.uid = uid
        info.display = f"{t.display}<{', '.join(args)}>"
        info.generic = t.display
        info.spaces = t.spaces
        info.public = t.public
        info.fields = list(t.fields)
        info.field_types = {f: [substitute(w, names) for w in ws] for f, ws in t.field_types.items()}
        info.parts = [(g, substitute(q, names)) for g, q in t.parts]
        info.specs = [(substitute(n, names), None if a is None else [substitute(x, names) for x in a])
                      for n, a in t.specs]
        for m in t.methods:
            params = None if m.params is None else [substitute(q, names) for q in m.params]
            info.methods.append(Method(info.display, m.name, params, m.const, m.static, m.template))
        info.problems = list(t.problems)
        t.instances.append(uid)
        classes[uid] = info
        todo.append(uid)
        return uid

    todo = [u for u in classes if not classes[u].template]
    while todo:
        info = classes[todo.pop(0)]
        info.bases = []
        for name, args in info.specs:
            base = resolve(name, info.header)
            if args is not None and base is not None and classes[base].template:
                base = instantiate(base, args, info)
                if base is None:
                    continue
            info.bases.append(base or name)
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
        if info.template:
            info.bases = [resolve(n, info.header) or n for n, _ in info.specs]
        info.parts = [(g, resolve(p, info.header) or p) for g, p in info.parts]
        info.param_headers = set()
        for m in info.methods:
            for p in m.params or ():
                for w in re.findall(r"[A-Za-z_]\w*", p):
                    if w in by_name:
                        info.param_headers.add(classes[resolve(w, info.header)].header)
    return classes, declared, resolve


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


def reviewed_lines(path):
    """The lines of a reviewed list (number, text), blank lines and
    comments aside."""
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if line and not line.startswith("#"):
                yield n, line


def read_uncalled(root):
    out = {}
    for n, line in reviewed_lines(os.path.join(root, UNCALLED)):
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


# Classes a parameter of which stands for any object: a static method
# taking one is not called with the destroyed object in its place.
ROOTS = {"TObject", "TPersistent", "TComponent"}


def main():
    root, outdir = sys.argv[1], sys.argv[2]
    problems = []
    classes, declared, resolve = read_classes(root, problems)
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
    every = sorted(set(components) | part_classes)
    for u in every:
        problems.extend(classes[u].problems)

    def named(*keys):
        """The first of keys that inert_uncalled.txt names, noted as used."""
        for k in keys:
            if k in uncalled:
                used.add(k)
                return k
        return None

    # What the table cannot read fails, unless named with a reason: a
    # template class that may be a component (it derives from one of its
    # parameters, or from TComponent or TPersistent) and that no class
    # instantiates as its base, and a nested component class that code
    # outside cannot name.
    for u in sorted(classes):
        info = classes[u]
        if info.template and not info.instances:
            maybe = any(n in info.params for n, _ in info.specs) or derives(classes, u, "TPersistent")
            if maybe and not named(info.display):
                problems.append(f"{info.header}: the template class {info.display} is instantiated as no "
                                f"class's base: the table cannot call it; name it in {UNCALLED}")
        # A base that names no class read here may hide a component (an
        # alias of one): only the library's and the system's records pass.
        for b in info.bases:
            if not info.template and b not in classes and not b.startswith("std::") and not b.isupper() \
                    and not named(info.display):
                problems.append(f"{info.header}: {info.display} derives from {b}, which names no class the "
                                f"table reads; name it in {UNCALLED}")
        if not info.public and not info.template and (u in components or u in persistent) and not named(info.display):
            problems.append(f"{info.header}: {info.display} is not public: the table cannot call it; "
                            f"name it in {UNCALLED}")

    def class_of(param, header):
        """The class a parameter's type names (a pointer or a reference to
        it), or None."""
        if not param.endswith(("*", "&")) or param.endswith("**"):
            return None
        words = [w for w in re.findall(r"[A-Za-z_]\w*", param) if w not in TYPE_WORDS]
        return resolve(words[0], header) if len(words) == 1 else None

    # The static methods: each is called with the destroyed object for its
    # parameters of the object's class or a base (ROOTS aside); one that
    # takes none of its own class but one of another component or part
    # class is called on a destroyed object of that class instead; the
    # others run on their class's calls too, with live arguments.
    # (class key, method, the parameters that take the destroyed object)
    statics = {u: [] for u in every}
    for u in every:
        info = classes[u]
        top = "TComponent" if u in components else "TPersistent"
        mine = set(chain(classes, u, top)) - ROOTS
        for m in info.methods:
            if not m.static or m.params is None:
                continue
            selves = [i for i, p in enumerate(m.params) if class_of(p, info.header) in mine]
            if selves:
                statics[u].append((u, m, selves))
                continue
            other = next(((i, class_of(p, info.header)) for i, p in enumerate(m.params)
                          if class_of(p, info.header) in every and class_of(p, info.header) not in ROOTS), None)
            if other is None:
                statics[u].append((u, m, []))
            else:
                statics[other[1]].append((u, m, [other[0]]))
                classes[other[1]].param_headers.add(info.header)
                classes[other[1]].param_headers |= info.param_headers

    texts = {}

    def held(info, getter):
        if info.header not in texts:
            with open(os.path.join(root, info.header), encoding="utf-8", errors="replace") as f:
                texts[info.header] = f.read()
        return re.search(rf"\bF{getter}\b", texts[info.header]) is not None

    def keys_of(info, m):
        """The names inert_uncalled.txt may give the method by."""
        shown = f"{info.display}::{m.name}"
        key = m.key() if m.params is not None else f"{shown}(...)"
        out = [key, shown]
        if info.generic:
            out += [info.generic + key[len(info.display):], f"{info.generic}::{m.name}"]
        return key, out + [f"*::{m.name}"]

    def call_line(key, receiver, m, selves):
        args = ", ".join(f"Self<{p}>(o)" if i in selves else f"Arg<{p}>(c)" for i, p in enumerate(m.params))
        if m.static:
            return f'    c.Call("{key}", [&] {{ (void){receiver}::{m.name}({args}); }});'
        return f'    c.Call("{key}", [&] {{ (void)o->{m.name}({args}); }});'

    def calls_of(uid, receiver_is_part):
        info = classes[uid]
        shown = info.display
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
                lines.append(f'      c.Part("{shown}::{getter}()", [&] {{ return o->{getter}(); }}, &Run_{part});')
            lines.append("    }")
        lines.append("    if (c.Hooking()) return;")
        for m in info.methods:
            if m.static:
                continue
            key, keys = keys_of(info, m)
            if named(*keys):
                continue
            if m.template:
                problems.append(f"{key}: a member template, which the table cannot call; name it in {UNCALLED}")
                continue
            if m.params is None:
                problems.append(f"{key}: its parameters cannot be made; name it in {UNCALLED}")
                continue
            lines.append(call_line(key, None, m, []))
        for owner, m, selves in statics[uid]:
            key, keys = keys_of(classes[owner], m)
            if named(*keys):
                continue
            if m.template:
                problems.append(f"{key}: a member template, which the table cannot call; name it in {UNCALLED}")
                continue
            lines.append(call_line(key, classes[owner].name, m, selves))
        if not receiver_is_part:
            for getter, part in info.parts:
                if part in part_classes:
                    lines.append(f'    c.Part("{shown}::{getter}()", [&] {{ return o->{getter}(); }}, &Run_{part});')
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
            if c.display != short:
                raise SystemExit(f"{c.header}: the part class {c.display} cannot be declared ahead: "
                                 f"the table cannot call it")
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
            unmade = "true" if named(classes[u].display) else "false"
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
