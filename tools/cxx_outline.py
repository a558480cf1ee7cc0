"""The outline of a C++ source that tools/last_acts.py needs: its tokens
(with the product's own function-like macros expanded, each token keeping
the place where it is written), the classes and their members, every
function and lambda body, and the statements inside a body.

This reads no more than the shape of the code; what calls what, and where,
comes from the compiler (tools/last_acts.py).
"""
import os
import re

TOKEN = re.compile(r"""
  (?P<ws>[ \t\r\f\v]+|\\\n)
| (?P<nl>\n)
| (?P<lc>//[^\n]*)
| (?P<bc>/\*.*?\*/)
| (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)")
| (?P<str>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
| (?P<chr>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
| (?P<num>\.?[0-9](?:[0-9a-zA-Z_.]|'[0-9a-zA-Z]|[eEpP][+-])*)
| (?P<id>[A-Za-z_][A-Za-z_0-9]*)
| (?P<punct>\#\#|<<=|>>=|->\*|\.\.\.|::|->|\+\+|--|<<|<=|>=|==|!=|&&|\|\||\+=|-=|\*=|/=|%=|&=|\|=|\^=|\.\*|[^\sA-Za-z_0-9])
""", re.X | re.S)

KEYWORDS_CONTROL = {"if", "for", "while", "switch", "catch", "do", "else", "try"}
QUALIFIERS = {"const", "noexcept", "override", "final", "mutable", "volatile", "&", "&&", "constexpr", "consteval"}



def template_close(words):
    """The index of the ">" that closes the parameter list of the template
    whose words begin "template <" (len(words) when none does)."""
    depth, k = 0, 1
    while k < len(words):
        depth += {"<": 1, ">": -1, ">>": -2}.get(words[k], 0)
        if depth <= 0:
            break
        k += 1
    return k

class Token:
    __slots__ = ("kind", "text", "file", "line", "col", "macro", "site")

    def __init__(self, kind, text, file, line, col, macro=None, site=None):
        self.kind = kind      # "id", "num", "str", "punct"
        self.text = text
        self.file = file      # where it is written
        self.line = line
        self.col = col        # 1-based
        self.macro = macro    # the macro whose body holds it, or None
        self.site = site      # (file, line) of the macro's use, or None

    def __repr__(self):
        return f"{self.text}@{self.line}:{self.col}"


class Macro:
    def __init__(self, name, params, body):
        self.name = name
        self.params = params  # list of names
        self.body = body      # tokens


def lex(text, file):
    """The tokens of text and its function-like macro definitions: (tokens,
    [(Macro, index of the first token after its definition)], undefs)."""
    tokens = []
    defines = []
    undefs = []
    line, col = 1, 1
    pos = 0
    at_line_start = True
    n = len(text)
    directive = None  # tokens of the directive being read
    while pos < n:
        m = TOKEN.match(text, pos)
        if not m:
            raise ValueError(f"{file}:{line}:{col}: cannot read {text[pos:pos + 20]!r}")
        kind = m.lastgroup
        value = m.group(0)
        if kind == "delim":
            kind = "raw"
        if kind in ("ws", "lc", "bc"):
            pass
        elif kind == "nl":
            if directive is not None:
                finish_directive(directive, tokens, defines, undefs)
                directive = None
            at_line_start = True
        else:
            if at_line_start and value == "#":
                directive = []
            else:
                t = Token("str" if kind in ("raw", "str", "chr") else kind, value, file, line, col)
                (directive if directive is not None else tokens).append(t)
            at_line_start = False
        # Advance the place.
        nl = value.count("\n")
        if nl:
            line += nl
            col = len(value) - value.rfind("\n")
        else:
            col += len(value)
        pos = m.end()
    if directive is not None:
        finish_directive(directive, tokens, defines, undefs)
    return tokens, defines, undefs


def finish_directive(directive, tokens, defines, undefs):
    if len(directive) >= 2 and directive[0].text == "define":
        name = directive[1]
        rest = directive[2:]
        # A function-like macro: "(" right after the name.
        if rest and rest[0].text == "(" and rest[0].col == name.col + len(name.text):
            close = next(i for i, t in enumerate(rest) if t.text == ")")
            params = [t.text for t in rest[1:close] if t.text != ","]
            defines.append((Macro(name.text, params, rest[close + 1:]), len(tokens)))
    elif len(directive) >= 2 and directive[0].text == "undef":
        undefs.append((directive[1].text, len(tokens)))


def expand(tokens, macros, file_macros, local=None, depth=0):
    """tokens with the uses of macros (name -> Macro, the headers') and
    file_macros ([(Macro, from index)], this file's) expanded; a token of
    a body keeps its own place and learns the use's."""
    local = {} if local is None else local
    starts = {}
    for macro, index in file_macros:
        starts.setdefault(index, []).append(macro)
    out = []
    i = 0
    n = len(tokens)
    while i < n:
        for macro in starts.get(i, ()):
            local[macro.name] = macro
        t = tokens[i]
        macro = local.get(t.text) or macros.get(t.text) if t.kind == "id" else None
        if macro and i + 1 < n and tokens[i + 1].text == "(":
            close = match_forward(tokens, i + 1)
            args = split_args(tokens[i + 2:close])
            body = substitute(macro, args, t)
            out.extend(expand(body, macros, [], dict(local), depth + 1) if depth < 8 else body)
            i = close + 1
            continue
        out.append(t)
        i += 1
    return out


def match_forward(tokens, i):
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = []
    for j in range(i, len(tokens)):
        x = tokens[j].text
        if x in pairs:
            stack.append(pairs[x])
        elif x in (")", "]", "}"):
            if not stack or stack.pop() != x:
                raise ValueError(f"{tokens[j].file}:{tokens[j].line}: unbalanced {x}")
            if not stack:
                return j
    raise ValueError(f"{tokens[i].file}:{tokens[i].line}: no end of {tokens[i].text}")


def split_args(tokens):
    args, cur, depth = [], [], 0
    for t in tokens:
        if t.text in ("(", "[", "{"):
            depth += 1
        elif t.text in (")", "]", "}"):
            depth -= 1
        if t.text == "," and depth == 0:
            args.append(cur)
            cur = []
        else:
            cur.append(t)
    args.append(cur)
    return args


def substitute(macro, args, use):
    params = {p: a for p, a in zip(macro.params, args)}
    body = macro.body
    out = []
    i = 0
    while i < len(body):
        t = body[i]
        if t.text == "#" and i + 1 < len(body) and body[i + 1].text in params:
            text = " ".join(a.text for a in params[body[i + 1].text])
            out.append(Token("str", '"' + text + '"', t.file, t.line, t.col, macro.name, (use.file, use.line)))
            i += 2
            continue
        if t.text == "##" and out and i + 1 < len(body):
            nxt = body[i + 1]
            right = params.get(nxt.text, [nxt]) if nxt.kind == "id" else [nxt]
            left = out.pop()
            first = right[0] if right else None
            text = left.text + (first.text if first else "")
            out.append(Token("id", text, left.file, left.line, left.col, macro.name, (use.file, use.line)))
            for r in right[1:]:
                out.append(Token(r.kind, r.text, r.file, r.line, r.col, macro.name, (use.file, use.line)))
            i += 2
            continue
        if t.kind == "id" and t.text in params:
            for a in params[t.text]:
                out.append(Token(a.kind, a.text, a.file, a.line, a.col, a.macro, a.site))
        else:
            out.append(Token(t.kind, t.text, t.file, t.line, t.col, macro.name, (use.file, use.line)))
        i += 1
    return out


# ---------------------------------------------------------------------------
# Scopes: what each brace opens.

class Scope:
    """A braced region: kind is "namespace", "class", "function", "lambda",
    "control" (the body of if/for/...), "block" or "init" (a braced
    initializer inside an expression)."""
    __slots__ = ("kind", "open", "close", "parent", "name", "head", "keyword", "children", "bases")

    def __init__(self, kind, open_, parent):
        self.kind = kind
        self.open = open_
        self.close = None
        self.parent = parent
        self.name = ""
        self.head = None     # index of the first token of the function's or class's head
        self.keyword = None  # the control keyword, for "control"
        self.children = []
        self.bases = []      # a class's bases' names


class Outline:
    def __init__(self, tokens):
        self.tokens = tokens
        self.match = {}
        self._pair()
        self.scopes = []
        self.scope_of_open = {}
        self._scopes()

    def _pair(self):
        stack = []
        pairs = {"(": ")", "[": "]", "{": "}"}
        for i, t in enumerate(self.tokens):
            if t.text in pairs:
                stack.append(i)
            elif t.text in (")", "]", "}"):
                if not stack or pairs[self.tokens[stack[-1]].text] != t.text:
                    raise ValueError(f"{t.file}:{t.line}:{t.col}: unbalanced {t.text}")
                j = stack.pop()
                self.match[j] = i
                self.match[i] = j
        if stack:
            t = self.tokens[stack[-1]]
            raise ValueError(f"{t.file}:{t.line}:{t.col}: {t.text} never closed")

    def text(self, i):
        return self.tokens[i].text if 0 <= i < len(self.tokens) else ""

    def _scopes(self):
        root = Scope("namespace", -1, None)
        root.close = len(self.tokens)
        self.root = root
        stack = [root]
        toks = self.tokens
        for i, t in enumerate(toks):
            if t.text == "{":
                parent = stack[-1]
                s = self._classify(i, parent)
                parent.children.append(s)
                self.scopes.append(s)
                self.scope_of_open[i] = s
                stack.append(s)
            elif t.text == "}":
                s = stack.pop()
                s.close = i

    def _head_start(self, i, parent):
        """The first token of the declaration that ends at i: after the last
        ';', '{', '}' or access label at parent's level."""
        j = i - 1
        lo = parent.open
        while j > lo:
            x = self.tokens[j].text
            if x in (")", "]", "}") and j in self.match:
                if x == "}":
                    # A body before this declaration ends it.
                    opener = self.match[j]
                    if opener in self.scope_of_open and self.scope_of_open[opener].kind != "init":
                        break
                j = self.match[j] - 1
                continue
            if x in (";", "{"):
                break
            if x == ":" and j >= 1 and self.tokens[j - 1].text in ("public", "private", "protected"):
                break
            j -= 1
        return j + 1

    def _classify(self, i, parent):
        toks = self.tokens
        prev = self.text(i - 1)
        in_code = parent.kind in ("function", "lambda", "control", "block")
        # Classes, namespaces, enums.
        if parent.kind in ("namespace", "class") or prev in (";", "}", "{"):
            start = self._head_start(i, parent)
            words = [toks[k].text for k in range(start, i)]
            # A template's parameters say nothing of what is declared.
            while words and words[0] == "template" and len(words) > 1 and words[1] == "<":
                words = words[template_close(words) + 1:]
            for kw in ("namespace",):
                if words and words[0] == kw or (len(words) > 1 and words[0] == "inline" and words[1] == kw):
                    s = Scope("namespace", i, parent)
                    s.name = words[-1] if words[-1] != kw else ""
                    return s
            if words and words[0] == "extern" and len(words) == 2:
                return Scope("namespace", i, parent)
            key = next((k for k, w in enumerate(words) if w in ("class", "struct", "union", "enum")), None)
            if key is not None and "(" not in words[:key] and "=" not in words:
                s = Scope("class", i, parent)
                s.head = start
                names = [w for w in words[key + 1:] if w != "class"]
                # The name: the first identifier that is not an attribute's
                # or the template's.
                k = key + 1
                while k < len(words) and words[k] in ("class", "[[", "alignas"):
                    k += 1
                if k < len(words) and re.match(r"[A-Za-z_]\w*$", words[k]):
                    s.name = words[k]
                if ":" in words[k:]:
                    colon = words.index(":", k)
                    s.bases = [w for w in words[colon + 1:] if re.match(r"[A-Za-z_]\w*$", w)
                               and w not in ("public", "private", "protected", "virtual")]
                if words[key] == "enum":
                    s.kind = "init"
                return s
        if prev == "]":
            s = Scope("lambda", i, parent)
            s.head = self.match[i - 1]
            return s
        if prev in ("else", "do", "try"):
            s = Scope("control", i, parent)
            s.keyword = prev
            return s
        # After a parameter list, possibly followed by qualifiers or a
        # trailing return type.
        j = i - 1
        while j >= 0 and toks[j].text != ")":
            x = toks[j].text
            if x in QUALIFIERS or x in ("->", "::", "<", ">", "*", ",") or toks[j].kind == "id":
                if x in ("=", ";", "{", "}", "(", "return"):
                    break
                j -= 1
                continue
            break
        if j >= 0 and toks[j].text == ")" and self._qualifiers_only(j + 1, i):
            opener = self.match[j]
            before = self.text(opener - 1)
            if before in ("if", "for", "while", "switch", "catch"):
                s = Scope("control", i, parent)
                s.keyword = before
                return s
            if before == "constexpr" and self.text(opener - 2) == "if":
                s = Scope("control", i, parent)
                s.keyword = "if"
                return s
            if before == "noexcept" or before == "requires":
                # noexcept(...) after the parameters: look before it.
                k = opener - 2
                while k >= 0 and toks[k].text != ")":
                    k -= 1
                opener = self.match[k]
                before = self.text(opener - 1)
            if before == "]" and self.text(self.match[opener - 1] - 1) != "operator":
                s = Scope("lambda", i, parent)
                s.head = self.match[opener - 1]
                return s
            if not in_code:
                s = Scope("function", i, parent)
                s.head = self._head_start(i, parent)
                s.name = self._function_name(s.head, i)
                return s
            if toks[opener - 1].kind == "id" and prev == ")" and not in_code:
                s = Scope("function", i, parent)
                return s
        if in_code:
            if prev in (";", "{", "}", ":", ")") or prev == "":
                # ":" after a case label; ")" after a macro-like call.
                return Scope("block", i, parent)
            return Scope("init", i, parent)
        if parent.kind == "class" and prev in ("=",) or prev in ("=", ",", "(", "return") or toks[i - 1].kind == "id":
            return Scope("init", i, parent)
        return Scope("init", i, parent)

    def _qualifiers_only(self, a, b):
        k = a
        while k < b:
            x = self.tokens[k].text
            if x == "->":
                return True  # a trailing return type runs to the brace
            if x in QUALIFIERS:
                k += 1
                if x == "noexcept" and self.text(k) == "(":
                    k = self.match[k] + 1
                continue
            if x == ":":
                return True  # a constructor's initializers
            if x == "requires":
                return True
            return False
        return True

    def _function_name(self, start, brace):
        """The declared name of the function whose head runs from start to
        brace: the qualified name before its parameter list."""
        toks = self.tokens
        k = start
        while k < brace:
            x = toks[k].text
            if x == "(" and k in self.match:
                close = self.match[k]
                if self._qualifiers_only(close + 1, brace) or self.text(close + 1) == ":":
                    return self._name_before(k)
                k = close + 1
                continue
            if x == "<" and toks[k - 1].text == "template":
                # Skip the template's parameters.
                depth = 0
                while k < brace:
                    if toks[k].text == "<":
                        depth += 1
                    elif toks[k].text == ">":
                        depth -= 1
                        if depth == 0:
                            break
                    elif toks[k].text == ">>":
                        depth -= 2
                        if depth <= 0:
                            break
                    k += 1
            k += 1
        return ""

    def _name_before(self, paren):
        toks = self.tokens
        k = paren - 1
        parts = []
        if k >= 1 and toks[k].text == "]" and toks[k - 1].text == "[" and self.text(k - 2) == "operator":
            parts.append("operator[]")
            k -= 3
        elif k >= 0 and toks[k].kind == "punct" and toks[k - 1].text == "operator":
            parts.append("operator" + toks[k].text)
            k -= 2
        elif k >= 0 and toks[k].kind == "id":
            name = toks[k].text
            k -= 1
            if self.text(k) == "~":
                name = "~" + name
                k -= 1
            parts.append(name)
        else:
            return ""
        while self.text(k) == "::" and k >= 1:
            k -= 1
            if self.text(k) == ">":
                # TX<T>::F: skip the arguments.
                depth = 0
                while k >= 0:
                    if toks[k].text == ">":
                        depth += 1
                    elif toks[k].text == "<":
                        depth -= 1
                        if depth == 0:
                            k -= 1
                            break
                    k -= 1
            if k >= 0 and toks[k].kind == "id":
                parts.append(toks[k].text)
                k -= 1
            else:
                break
        return "::".join(reversed(parts))

    # -- queries

    def scope_at(self, index):
        """The innermost scope holding token index."""
        s = self.root
        while True:
            for c in s.children:
                if c.open < index < c.close:
                    s = c
                    break
            else:
                return s

    def enclosing(self, index):
        """The scopes around token index, innermost first."""
        s = self.scope_at(index)
        out = []
        while s is not None:
            out.append(s)
            s = s.parent
        return out

    def qualified(self, scope):
        """The qualified name of a function scope: its own name, with the
        classes around an inline definition before it."""
        name = scope.name
        p = scope.parent
        while p is not None:
            if p.kind == "class" and p.name:
                name = p.name + "::" + name
            p = p.parent
        return name


def read_outline(path, root, macros):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    tokens, defines, undefs = lex(text, path)
    return Outline(expand(tokens, macros, defines))


def header_macros(root, files):
    """The function-like macros the product's headers define (name ->
    Macro)."""
    macros = {}
    for path in files:
        if not path.endswith(".h"):
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        if "#define" not in text and "# define" not in text:
            continue
        _, defines, _ = lex(text, path)
        for macro, _ in defines:
            macros[macro.name] = macro
    return macros
