#!/usr/bin/env python3
"""Checks every call that a last act stands on, from the compiler.

    last_acts.py (--notes DIR | --compile [--save DIR]) [--list FILE]
                 [--known FILE] [--write] [--jobs N] [--root DIR]

A handler may free its component, the component's parent or its form. A
call of an event after which its method goes on with the component runs as
a frame of it; every other call is its method's last act
(TEvent::AsLastAct, base/Types.h). That is a claim about the method's
callers too: a caller that goes on with the component after calling such a
method is the same fault. So every method whose last act is an event's
call, or a call of such a method, carries VANTREL_LAST_ACT on its first
declaration (base/Types.h): in the census build (VANTREL_EVENT_CENSUS) it
marks the method deprecated, and the compiler names every call of it,
templates, headers and macros included, with the function it stands in.
VANTREL_FRAME_ONLY marks a method that runs only as a frame of its object;
the compiler names its calls the same way. The doors of a program's code
besides events (base/Types.h) are event calls too: ProgramDoor, the last
act of a door method (a program's override of it runs there, tools/
doors.py), whose object is the first element of its first argument (this:
ProgramDoor({this, Item})), is listed and proven as an event's last act;
TDoorCall (a replaced window procedure) and TEventCall's door (a worker's
synchronized method), which the compiler names at the ")" that ends their
making, are event calls: resume points.

A frame method binds its callers as a last act does: one that runs its
body as a frame of its own object (InOwnFrame(this, ...); for an object
that is no component, a control's strings or items, InOwnFrame of the
component it belongs to), or whose last act is a call of another frame
method on its object. When a handler inside frees the object, the frame
ends and InOwnFrame answers false after a resume that ends the caller's
frame only when that frame names the freed object, so a caller outside
such a frame must not go on with it. A frame method carries
VANTREL_OWN_FRAME on its first declaration (instead of VANTREL_LAST_ACT),
and so does InOwnFrame itself: every call of it is proven as a frame
method's call is, which binds the method's own code after it (it returns
at once when the answer was false, and touches nothing when the answer is
not asked). So does InDispatchFrame, a control's dispatch frame (the entry
into its message handling: TControl::Deliver, under Perform), whose every
call is checked the same way; its answer says only whether the control's
memory is still there (an outer frame keeps a freed control's), so it is no
watch. An entry that takes the message (Deliver) and a parent's hand-out of
one to its children (Broadcast) are no message handling of their own.

The compiler's notes come from the normal build (--notes DIR: the product's
sources are compiled with VANTREL_EVENT_CENSUS through
tools/compiler_notes.py, which keeps each source's diagnostics in DIR and
passes the others on; reading them takes seconds), or from compiling every
product source for its syntax only here (--compile, with a precompiled
header: about seven minutes on two cores). The code around each call is
read from the source (tools/cxx_outline.py), and each call of a marked
method is proven one of:

  frame       inside an InOwnFrame/InDispatchFrame lambda of the call's
              object (or of the object whose part it is: not a component
              of its own, which a handler may free alone; for a part that
              is no component, also of the component it belongs to), or a
              lambda that a helper runs as such a frame (RunStep: of this;
              ForEachGroup, ForEachPage: of the group or page it hands the
              lambda; CustomSort: of the list it sorts), in its message
              handling (WndProc, Dispatch, a method taking the message), or
              in a method of it marked VANTREL_FRAME_ONLY (and so is each
              method that overrides one); a call of such a method must
              itself be one of these (a last act at the end of a frame of
              the caller's object is none: "frame-only, frame" needs a frame
              of the call's own). A component's run on a worker thread
              inside a try that catches what its abandon raises
              (EUpdateAbandoned: once the component's freeing begins, the
              run's next call to the GUI thread raises it, and its freeing
              waits for the worker till then) is a frame of it too. In a
              frame of the caller's own object, a loop over a copy of one
              of its lists (a local, or std::vector<T>(FMember)) may go on
              when each element is looked up in the list again before it
              is touched, and the lookup's answer says it is still there
              ("if (absent) continue;", "if (present && ...) ..."; std::find
              over the member compared with its end, HoldsChild,
              IndexOf... >= 0): one that a handler freed has left the
              list. A method that runs only as a frame (or is message
              handling) may end in such a walk (a last act on an element):
              what follows each of its calls in its callers' frames
              touches only their object and its parts, or the caller ends
              in the walk too. A loop whose condition asks watches first
              (!w.Freed() && ...) may go on with what they watch (for a
              watch of this, its parts), and the locals its body declares
              are new each round. A lambda's own parameters are no touch of
              the body it is written in. What a method answers that is a
              component (a parent, a form) is no part of its object;
  last-act    after it nothing runs that reads the object, a member, or a
              local that may hold a component (a return of locals, closing
              braces, a break out of a switch, the application's calls);
              the caller is then marked in turn and its calls checked;
  free-stop   a TFreeWatch, TLifeWatch or TFormInMaking (or the call's
              own answer of
              whether its object lives: InOwnFrame's, ...Lives, ...Alive,
              asked at once or kept in a bool) is asked right after it, and
              the way after a free touches nothing. A watch tells of its own
              object only: one of another local object (not the call's, nor
              a copy, a cast or a watch's component of it) says nothing of
              the call's object's free, and the way goes on past it both
              ways; past "if (w.Freed()) return;" (or continue, break) and
              inside "if (!w.Freed() && ...)" what w watches is read
              freely, the call's object still not. When the watch is on
              the method's own object (this, its LifeMarks(), the component
              a part belongs to) outside a frame of it, the method ends
              early and tells its caller nothing, so it binds its callers as
              a last act does (unless its answer says whether the object
              lives: ...Lives, ...Alive);
  change-run  inside a run of setters on the same object: ChangeOnce
              (base/ChangeOnce.h) or InListUpdate (base/Lists.h) hold the
              object's notices, and the run's end tells one as its last
              act;
  making      in a constructor of the call's object (or its part's) before
              any handler is given, a base part's constructor in the list
              of initializers, or on an object its caller made itself and
              gave no handler (made with new into a local at its
              declaration, or by a later assignment every way to the call
              passes, before the object was given a parent): nobody else
              holds it, so no handler of it can run;
  canvas      on a canvas's font, pen or brush: the canvas gives each a
              handler of its own (TCanvas::TCanvas), which runs no
              program's code;
  teardown    in the object's own Destroy (or its release, BeforeRelease,
              when its memory goes), where what follows touches only
              the object and its parts: its Free keeps its memory, and an
              owner that a handler frees lets go of a component whose Free
              runs (an item has left its collection before);
  handler     in a lambda given as an event's handler: its callers are that
              event's calls (tools/event_calls.py; the test programs check
              them);
  program     in the program's own code (app/): the handlers that may run
              there are the program's own and the library's links, and
              none of them frees a window, control or component (a
              window's close hides it), so its code may go on;
  ends-later  in a thread's own code (its procedure, Execute), on the
              thread or a part of it: the thread outlives that code (a Free
              from another thread waits for it, one from inside its own
              synchronized call ends it later), so the call binds no
              caller; the thread's other methods are checked as any;
  lifelong    on the application or the screen in their own code (their
              frames included): they live until the program ends, and what
              follows may touch them and their parts;
  static      a call that names an inherited method (TBase::M()) binds
              only when that method ends in a last act itself.
A lambda run by a helper (WithFinish, Synchronize, a served worker call,
OnGui, ChangeProperty: PASS_THROUGH) stands at the helper's call; one kept
in a local, at each call of it. The
application's own events, and a thread's, bind no caller: nothing frees
the application, and a thread freed in its own synchronized call ends
later. The locals whose end runs after the call (when the way leaves
their block, a return included) are checked too: one made from an object
ends harmlessly when its class holds none (HARMLESS_ENDS: a watch, a
bitmap of its own...) or its destructor touches nothing unless a watch of
its own says that what it touches lives. Any other call is a fault. Each place of a last-act event call is
listed too ("event"). The check fails on a fault, on a method that ends in
a bound last act but is not marked, on a frame method not marked
VANTREL_OWN_FRAME, on a method that a marked one overrides but is not
marked, on a mark nothing needs, on a method marked VANTREL_FRAME_ONLY
that ends in a last act on another object than its own or a part of it
other than a walk's (the frame its callers run in does not cover that
one), on a method that overrides one marked VANTREL_FRAME_ONLY but is not
so marked (a call of it would not be named), and when the list
differs from the committed one (tools/last_acts.txt; --write writes it). The
faults of a caller that FILE of --known (tools/last_acts_known.txt) lists,
with why, are told and not failed; a caller listed there with no fault
left fails. One line a place:

    <file>:<line>  <caller>  <callee>  <verdict>
"""
import argparse
import bisect
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cxx_outline  # noqa: E402

FOLDERS = ["base", "net", "ui", "update", "app"]
# The program's own code, whose handlers free nothing.
PROGRAM_FOLDER = "app/"
DEFINES = ["UNICODE", "_UNICODE", "NOMINMAX", "STRICT", "_WIN32_WINNT=0x0601", "WINVER=0x0601",
           "_WIN32_IE=0x0800", "VANTREL_EVENT_CENSUS"]
ANNOTATION = "VANTREL_LAST_ACT"
FRAME_ANNOTATION = "VANTREL_FRAME_ONLY"
OWN_ANNOTATION = "VANTREL_OWN_FRAME"
# The frame of a method of the component's own (base/Object.h): it answers
# whether the component lives, and its call binds what follows as a frame
# method's call does.
OWN_FRAME = "InOwnFrame"
# The dispatch frame of a control (base/Object.h): its message handling's
# frame. It binds what follows as InOwnFrame does, but its answer says only
# whether the control's memory is still there (an outer frame may keep a
# freed control's), not whether the control lives: it is no watch.
DISPATCH_FRAME = "InDispatchFrame"
# The frames whose every call is checked as a frame method's.
FIRST_FRAMES = {OWN_FRAME, DISPATCH_FRAME}
FRAMES = {"InOwnFrame", "InDispatchFrame", "InFrame"}
# Runs of setters: inside, the object's notices are held, and the run's end
# tells one as its last act (ChangeOnce, base/ChangeOnce.h; a list's or
# collection's update, InListUpdate, base/Lists.h).
RUNS = {"ChangeOnce", "InListUpdate"}
# Helpers that run their lambda as a frame: of this (a step of the update,
# on the GUI thread; a worker's handlers run in the frames of its served
# calls), or of the object that the lambda is given as its first parameter
# (a page's group, watched and still listed, inside a frame of the page).
FRAME_HELPERS = {"RunStep": "this", "ForEachGroup": "parameter",
                 # The pager's walk over its pages: each step as a frame of
                 # the page, a page freed meanwhile skipped.
                 "ForEachPage": "parameter",
                 # The list view's sort runs its compare as a frame of the
                 # list it is called on.
                 "CustomSort": "receiver",
                 # The pager tells each of its ribbon children as a frame
                 # of the child, a child gone meanwhile passed over.
                 "TellRibbonChildren": "parameter"}
# Helpers that run a lambda and touch nothing of any component after it
# returns: a call that is the lambda's last act is the helper's too.
# WithFinish runs its finish only while its component lives.
PASS_THROUGH = {"WithFinish", "WithFinishWhile", "WithFlagSet", "RunForPlatform",
                # A worker's call served on the GUI thread; what it raises
                # is reported; the served call runs as the service's frame.
                "Synchronize", "ReportingFailures", "ServeWorkerCall",
                # The update's finish: WithFinish on the GUI thread, on a
                # worker only while the run was not abandoned.
                "WithRunFinish",
                # A paint on a DC: the canvas is given back by a clean-up
                # that leaves a freed control alone (TCanvasOnDC).
                "PaintOnDC",
                # An action's change: each link's setter as the action's
                # frame; the next link is found among the clients again
                # before it is touched.
                "ChangeProperty",
                # Each glow button of a container, the walk stopping when
                # a handler freed the container.
                "ForContainerGlowButtons",
                # The update's call on the GUI thread: at once there (the
                # caller's frame), as the component's frame from a worker.
                "OnGui"}
# A door of a program's code at the end of a virtual method (base/Types.h):
# an event's call made as its method's last act, whose object is the first
# element of its first argument.
DOOR = "ProgramDoor"
# The doors whose call is an object's making (base/Types.h): a replaced
# window procedure's (TDoorCall) and a worker's synchronized method's
# (TEventCall's door). Each counts as an event's call: a resume point.
DOOR_MAKING = re.compile(r"(^|[\s*&])(TDoorCall::TDoorCall|TEventCall::TEventCall)\(")
# The exception that ends a component's run on a worker thread once the
# component's freeing began, and the component's class (update/NetUpdate.h).
ABANDONS = {"EUpdateAbandoned": "TNetUpdate"}
# A thread's own code: what runs on the thread, not called by others.
THREAD_OWN = {"Execute", "ThreadProc"}
# Objects that live until the program ends: their last acts bind no caller.
LIFELONG = {"TApplication", "TScreen"}
# Functions that keep a lambda as an event's handler.
HANDLER_TAKERS = {"MakeOwnButton", "SetOnTimer", "SetOnDeActivateHide", "CreateDropDown"}
# Locals whose end touches no freed component: watches, and restores that
# ask whether their component lives.
WATCH_TYPES = {"TFreeWatch", "TLifeWatch",
               # A form that CreateForm makes: its Freed is set when the
               # form's freeing begins before its constructor returned.
               "TFormInMaking"}
# Value types that hold no component.
DATA_TYPES = {"TMessage", "TRect", "TPoint", "TSize", "TColor", "TShiftState", "TCloseAction", "TOwnerDrawState",
              "TDateTime", "TCreateParams", "TRules"}
# The application and the screen live until the program ends.
LIFELONG_GLOBALS = {"Application", "Screen"}
# A call on a canvas's font, pen or brush: the canvas gives each a handler
# of its own (TCanvas::TCanvas), which selects a stock object into its DC
# and runs no program's code.
CANVAS_PART = re.compile(r"^(?P<canvas>.+?)(->|\.)(Font|Pen|Brush)\(\)->$")
CANVAS_TYPE = re.compile(r"^T\w*Canvas\w*$")
# A method whose answer tells whether its object lives.
LIVES = re.compile(r"(Lives|Alive)$")
HARMLESS_ENDS = {"TFreeWatch", "TLifeWatch", "TRestoreWhileAlive", "TDispatchBoundary", "String", "AnsiString",
                 # A bitmap of its own: it keeps nothing of what it was made
                 # from (its size), and its end frees only its handle.
                 "TBitmap",
                 # A GDI+ surface on a DC: its end lets go of the surface
                 # only, whatever became of the control that painted.
                 "TGPGraphics",
                 "TRect", "TPoint", "TSize"}

WARNING = re.compile(r"^(?P<file>[^:\s][^:]*):(?P<line>\d+):(?P<col>\d+): warning: [`'\u2018](?P<callee>.*)['\u2019] "
                     r"is deprecated: vantrel-(?P<kind>event-call|event-last-act|last-act|frame-only|own-frame)\b")
EXPANSION = re.compile(r"^(?P<file>[^:\s][^:]*):(?P<line>\d+):(?P<col>\d+): note: in expansion of macro")
DECLARED = re.compile(r"^(?P<file>[^:\s][^:]*):(?P<line>\d+):(?P<col>\d+): note: declared here")
CONTEXT = re.compile(r"^(?P<file>[^:\s][^:]*): (?:In (?P<what>member function|function|static member function|"
                     r"constructor|destructor|copy constructor|lambda function|instantiation of)"
                     r"(?: [`'\u2018](?P<sig>.*)['\u2019])?:|At global scope:)")
ANSI = re.compile(r"\x1b\[[0-9;]*[mK]")


class Note:
    __slots__ = ("kind", "file", "line", "col", "callee", "declared", "context", "expansion")

    def __init__(self, kind, file, line, col, callee, context):
        self.kind = kind
        self.file = file
        self.line = line
        self.col = col
        self.callee = callee      # the compiler's name of what is called
        self.declared = None      # (file, line) of the callee's declaration
        self.context = context    # ("member function", signature) or None
        self.expansion = None     # (file, line) of the macro's use the call is written in


def relative(root, cwd, path):
    """A diagnostic's path, below root. A compile that ccache took from
    another checkout of the tree (its base folder makes them one) names that
    checkout's files: they are this one's."""
    rel = os.path.relpath(os.path.normpath(os.path.join(cwd, path)), root).replace(os.sep, "/")
    if rel.startswith("../"):
        parts = rel.split("/")
        for i, part in enumerate(parts):
            if part in FOLDERS and os.path.exists(os.path.join(root, *parts[i:])):
                return "/".join(parts[i:])
    return rel


def parse_notes(text, root, cwd):
    """The census notes in a compiler's diagnostics."""
    notes = []
    context = None
    last = None
    for raw in text.splitlines():
        line = ANSI.sub("", raw)
        m = CONTEXT.match(line)
        if m:
            context = (m.group("what") or "", m.group("sig") or "")
            last = None
            continue
        m = WARNING.match(line)
        if m:
            last = Note(m.group("kind"), relative(root, cwd, m.group("file")), int(m.group("line")),
                        int(m.group("col")), m.group("callee"), context)
            notes.append(last)
            continue
        m = DECLARED.match(line)
        if m and last is not None and last.declared is None:
            last.declared = (relative(root, cwd, m.group("file")), int(m.group("line")))
            continue
        m = EXPANSION.match(line)
        if m and last is not None:
            last.expansion = (relative(root, cwd, m.group("file")), int(m.group("line")))
            continue
        if re.match(r"^[^\s:][^:]*:\d+:\d+: (warning|error):", line):
            last = None
    return notes


# ---------------------------------------------------------------------------
# Gathering the notes.

def product_files(root):
    files = []
    for folder in FOLDERS:
        for top, dirs, names in os.walk(os.path.join(root, folder)):
            dirs.sort()
            files += [os.path.relpath(os.path.join(top, f), root).replace(os.sep, "/")
                      for f in sorted(names) if f.endswith((".cpp", ".h"))]
    return files


def product_sources(root):
    return [f for f in product_files(root) if f.endswith(".cpp")]


def compiler():
    for name in ("x86_64-w64-mingw32-g++-posix", "x86_64-w64-mingw32-g++"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("last_acts.py: no mingw-w64 g++ on this machine")


def compile_notes(root, sources, jobs):
    """Compiles each source for its syntax only with the census defined,
    the system's headers and base/Forms.h read from a precompiled header;
    returns {source: (diagnostics, directory)}, the header's own under
    "(pch)"."""
    cxx = compiler()
    env = dict(os.environ, LC_ALL="C")
    with tempfile.TemporaryDirectory() as generated:
        # The ribbon's bitmaps header is made at build time.
        bitmaps = os.path.join(root, "tools", "make_ribbon_bitmaps.py")
        if os.path.exists(bitmaps):
            subprocess.run([sys.executable, bitmaps, generated], check=True, capture_output=True)
        base = [cxx, "-std=c++20", "-fno-diagnostics-show-caret", "-I", root, "-I", generated]
        base += ["-D" + d for d in DEFINES]
        found = {}
        pch = []
        if os.path.exists(os.path.join(root, "base", "Forms.h")):
            header = os.path.join(generated, "census.h")
            with open(header, "w") as f:
                f.write("#include <winsock2.h>\n#include <windows.h>\n#include \"base/Forms.h\"\n")
            done = subprocess.run(base + ["-x", "c++-header", header, "-o", header + ".gch"], cwd=root,
                                  capture_output=True, text=True, env=env)
            if done.returncode != 0:
                raise RuntimeError(f"the precompiled header did not compile:\n{done.stderr[-4000:]}")
            found["(pch)"] = (done.stderr, root)
            pch = ["-include", header]

        def one(source):
            done = subprocess.run(base + ["-fsyntax-only"] + pch + [source], cwd=root, capture_output=True,
                                  text=True, env=env)
            if done.returncode != 0:
                raise RuntimeError(f"{source} did not compile:\n{done.stderr[-4000:]}")
            return source, done.stderr

        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for s, text in pool.map(one, sources):
                found[s] = (text, root)
        return found


def read_notes(root, folder):
    """The diagnostics that tools/compiler_notes.py kept in folder:
    {source: (text, directory the compiler ran in)}."""
    found = {}
    for top, _, files in os.walk(folder):
        for f in files:
            if not f.endswith(".notes"):
                continue
            with open(os.path.join(top, f), encoding="utf-8", errors="replace") as h:
                text = h.read()
            head, _, body = text.partition("\n")
            if not head.startswith("source\t"):
                continue
            _, source, cwd = head.split("\t")
            rel = relative(root, cwd, source)
            found[rel] = (body, cwd)
    return found


# ---------------------------------------------------------------------------
# The code around a call.

class Stmt:
    __slots__ = ("kind", "start", "end", "parts")

    def __init__(self, kind, start, end, parts=None):
        self.kind = kind    # block, if, for, while, do, switch, try, return, break, continue, throw, case, empty, expr
        self.start = start  # first token
        self.end = end      # last token
        self.parts = parts or {}


class Code:
    """The statements of one file's bodies, parsed on demand."""

    def __init__(self, outline):
        self.o = outline
        self.t = outline.tokens
        self.m = outline.match

    def block(self, open_):
        items = []
        i = open_ + 1
        close = self.m[open_]
        while i < close:
            s = self.statement(i)
            items.append(s)
            i = s.end + 1
        return Stmt("block", open_, close, {"items": items})

    def to_semicolon(self, i):
        while self.t[i].text != ";":
            if self.t[i].text in ("(", "[", "{"):
                i = self.m[i]
            i += 1
        return i

    def statement(self, i):
        x = self.t[i].text
        if x == "{":
            return self.block(i)
        if x == ";":
            return Stmt("empty", i, i)
        if x == "if":
            p = i + 1
            if self.t[p].text == "constexpr":
                p += 1
            then = self.statement(self.m[p] + 1)
            parts = {"cond": (p, self.m[p]), "then": then}
            end = then.end
            if end + 1 < len(self.t) and self.t[end + 1].text == "else":
                other = self.statement(end + 2)
                parts["else"] = other
                end = other.end
            return Stmt("if", i, end, parts)
        if x in ("for", "while", "switch"):
            p = i + 1
            body = self.statement(self.m[p] + 1)
            return Stmt(x, i, body.end, {"cond": (p, self.m[p]), "body": body})
        if x == "do":
            body = self.statement(i + 1)
            end = self.to_semicolon(body.end + 1)
            return Stmt("do", i, end, {"body": body})
        if x == "try":
            body = self.block(i + 1)
            handlers = []
            j = body.end + 1
            while j < len(self.t) and self.t[j].text == "catch":
                h = self.block(self.m[j + 1] + 1)
                handlers.append(h)
                j = h.end + 1
            return Stmt("try", i, j - 1, {"body": body, "handlers": handlers})
        if x in ("case", "default"):
            j = i + 1
            while self.t[j].text != ":":
                if self.t[j].text in ("(", "[", "{"):
                    j = self.m[j]
                j += 1
            return Stmt("case", i, j)
        if x in ("return", "break", "continue", "throw", "goto"):
            return Stmt(x, i, self.to_semicolon(i))
        if self.t[i].kind == "id" and self.t[i + 1].text == ":" and x not in ("public", "private", "protected"):
            return Stmt("case", i, i + 1)
        return Stmt("expr", i, self.to_semicolon(i))

    def path(self, body, k):
        """The statements from body down to the innermost one holding token
        k: [(stmt, role)], role being how it sits in the one before."""
        out = [(body, "body")]
        s = body
        while True:
            nxt = None
            if s.kind == "block":
                for n, c in enumerate(s.parts["items"]):
                    if c.start <= k <= c.end:
                        nxt = (c, ("item", n))
                        break
            elif s.kind == "if":
                a, b = s.parts["cond"]
                if a <= k <= b:
                    return out + [(None, "cond")]
                for role in ("then", "else"):
                    c = s.parts.get(role)
                    if c and c.start <= k <= c.end:
                        nxt = (c, role)
            elif s.kind in ("for", "while", "switch"):
                a, b = s.parts["cond"]
                if a <= k <= b:
                    return out + [(None, "cond")]
                c = s.parts["body"]
                if c.start <= k <= c.end:
                    nxt = (c, "body")
            elif s.kind == "do":
                c = s.parts["body"]
                if c.start <= k <= c.end:
                    nxt = (c, "body")
                else:
                    return out + [(None, "cond")]
            elif s.kind == "try":
                c = s.parts["body"]
                if c.start <= k <= c.end:
                    nxt = (c, "body")
                for n, h in enumerate(s.parts["handlers"]):
                    if h.start <= k <= h.end:
                        nxt = (h, ("handler", n))
            if nxt is None:
                return out
            out.append(nxt)
            s = nxt[0]


def expression_start(t, m, name):
    """The first token of the postfix expression whose last name is at
    index name (x->y.z, F()->G, Base::H, static_cast<T*>(p)->K)."""
    k = name
    while k > 0:
        x = t[k - 1].text
        if x in ("->", ".", "::"):
            k -= 1
            if k > 0 and t[k - 1].text in (")", "]"):
                k = m[k - 1]
                if k > 0 and t[k - 1].kind == "id":
                    k -= 1
                elif k > 0 and t[k - 1].text == ">":
                    k = skip_template_back(t, k - 1)
                continue
            if k > 0 and t[k - 1].text == ">":
                k = skip_template_back(t, k - 1)
                continue
            if k > 0 and t[k - 1].kind == "id":
                k -= 1
                continue
            continue
        break
    return k


def skip_template_back(t, close):
    depth = 0
    k = close
    while k >= 0:
        if t[k].text == ">":
            depth += 1
        elif t[k].text == ">>":
            depth += 2
        elif t[k].text == "<":
            depth -= 1
            if depth == 0:
                return k - 1 if k > 0 and t[k - 1].kind == "id" else k
        k -= 1
    return close


NOT_DECLARED_AFTER = {"return", "case", "goto", "throw", "new", "delete", "else", "do", "co_return", "sizeof",
                      "typename", "operator", "using", "namespace", "public", "private", "protected"}
CASTS = {"dynamic_cast", "static_cast", "reinterpret_cast", "const_cast", "std", "move", "forward", "const"}


class Local:
    __slots__ = ("kind", "origin", "types", "answer", "alias", "shadowed")

    def __init__(self, kind, origin, types=(), answer=False, alias=False):
        self.kind = kind      # "object" (it may be a component or reach one), "data" or "watch"
        self.origin = origin  # the first name of what it was made from, or None
        self.alias = alias    # made from that name itself (a copy, a cast, a watch's component)
        self.shadowed = False  # the name is declared again in the body (another object)
        self.types = types    # the names in its declared type
        self.answer = answer  # a bool that keeps a call's answer of whether its object lives


def strip_cast(text):
    """static_cast<T*>(x) -> x (an object named through a cast)."""
    m = re.match(r"^(?:static_cast|dynamic_cast|reinterpret_cast|const_cast)<[^()]*>\((.*)\)$", text)
    return m.group(1) if m else text


def answer_origin(t, m, k):
    """For a bool local at k made from a call that answers whether its
    object lives (InOwnFrame(X, ...), x->...Lives()), the first name of that
    object; None for any other."""
    j = k + 1
    if j >= len(t) or t[j].text not in ("=", "(", "{"):
        return None
    end = m[j] if t[j].text in ("(", "{") else None
    j += 1
    first = j
    while j < len(t) and t[j].text not in (";", ",") and (end is None or j < end):
        if t[j].kind == "id" and t[j + 1].text == "(":
            if t[j].text == OWN_FRAME:
                parts = []
                i = j + 2
                while i < m[j + 1] and t[i].text != ",":
                    if t[i].text in ("(", "[", "{"):
                        parts.extend(x.text for x in t[i:m[i] + 1])
                        i = m[i] + 1
                        continue
                    parts.append(t[i].text)
                    i += 1
                return receiver_root(strip_cast("".join(parts)) + "->")
            if LIVES.search(t[j].text):
                if j == first:
                    return "this"
                return receiver_root("".join(x.text for x in t[first:j]))
            return None
        if t[j].text in ("(", "[", "{"):
            j = m[j]
        j += 1
    return None


def type_before(t, m, k):
    """The tokens of the type declared before the name at k."""
    j = k - 1
    out = []
    while j >= 0:
        x = t[j].text
        if x == ">":
            start = skip_template_back(t, j)
            out = t[start:j + 1] + out
            j = start - 1
            continue
        if t[j].kind == "id" and x not in NOT_DECLARED_AFTER or x in ("::", "*", "&", "&&"):
            out.insert(0, t[j])
            j -= 1
            continue
        break
    return out


ALIAS = re.compile(r"^(?:(?:static_cast|dynamic_cast|reinterpret_cast|const_cast)<[^;]*>\()?(\w+)(?:\.Component\(\))?\)?$")


def initializer_alias(t, m, k):
    """Whether a local at k is made from one name itself: a copy, a cast of
    it, a watch's component, or an element of a list (a range-for)."""
    j = k + 1
    if j >= len(t):
        return False
    if t[j].text == ":":
        return True
    if t[j].text not in ("=", "(", "{"):
        return False
    end = m[j] if t[j].text in ("(", "{") else None
    j += 1
    parts = []
    depth = 0
    while j < len(t) and (end is None or j < end):
        x = t[j].text
        if depth == 0 and x in (";", ","):
            break
        if x in ("(", "[", "{"):
            depth += 1
        elif x in (")", "]", "}"):
            if depth == 0:
                break
            depth -= 1
        parts.append(x)
        j += 1
    text = "".join(parts)
    while True:
        inner = re.match(r"^(?:static_cast|dynamic_cast|reinterpret_cast|const_cast)<[^;()]*>\((.*)\)$", text)
        if not inner:
            break
        text = inner.group(1)
    return bool(ALIAS.match(text))


# What makes a new object that nobody else holds yet: new, and the
# library's maker of scratch objects (base/Object.h).
MAKERS = {"new", "NewScratch"}


def initializer_origin(t, m, k):
    """The first name of the expression a local at k is made from."""
    j = k + 1
    if j >= len(t):
        return None
    if t[j].text in ("=", "(", "{", ":"):
        j += 1
    else:
        return None
    while j < len(t):
        x = t[j]
        if x.text in MAKERS:
            return "new"
        if x.kind == "id" and x.text not in CASTS and not (t[j + 1].text == "::"):
            return x.text
        if x.kind in ("num", "str"):
            return None
        if x.text == "<":
            depth = 0
            while j < len(t):
                depth += {"<": 1, ">": -1, ">>": -2}.get(t[j].text, 0)
                if depth <= 0:
                    break
                j += 1
        if x.text in (";", ")", ",", "}"):
            return None
        j += 1
    return None


def scan_locals(code, a, b, places=None):
    """The locals (parameters included) declared in tokens a..b: name ->
    Local; the tokens that declare them are added to places."""
    t, m = code.t, code.m
    found = {}
    for k in range(max(a, 1), b):
        x = t[k]
        if x.kind != "id" or x.text in NOT_DECLARED_AFTER:
            continue
        prev = t[k - 1]
        nxt = t[k + 1].text if k + 1 < len(t) else ""
        if prev.text in (".", "->", "::"):
            continue
        structured = prev.text in ("[", ",") and nxt in ("]", ",") and any(
            t[j].text == "auto" for j in range(max(0, k - 6), k))
        if not structured:
            if nxt not in ("=", ";", "(", "{", ",", ")", ":", "["):
                continue
            if not (prev.kind == "id" and prev.text not in NOT_DECLARED_AFTER or prev.text in (">", "*", "&", "&&")):
                continue
            if prev.text in ("*", "&", "&&"):
                # A declarator, not a dereference or an address taken: a
                # type before it.
                j = k - 1
                while j > 0 and t[j].text in ("*", "&", "&&", "const"):
                    j -= 1
                if not (t[j].kind == "id" and t[j].text not in NOT_DECLARED_AFTER or t[j].text == ">"):
                    continue
                if nxt == "(":
                    # T* name(...) only begins a statement; a && F(x),
                    # a * F(x) and a & F(x) are expressions.
                    i = j
                    while i > 0 and (t[i].kind == "id" and t[i].text not in NOT_DECLARED_AFTER or
                                     t[i].text in ("::", "const")):
                        i -= 1
                    if t[i].text not in (";", "{", "}"):
                        continue
            if nxt == "(" and prev.kind == "id" and t[m[k + 1] + 1].text in ("{", "const", "override", "->"):
                continue  # a local function's head
        ty = type_before(t, m, k) if not structured else []
        names = [y.text for y in ty if y.kind == "id"]
        if not structured and not names and prev.text not in ("*", "&", "&&", ">"):
            continue
        if structured:
            kind = "object"
        elif any(n in WATCH_TYPES for n in names):
            kind = "watch"
        elif "TOwned" in names or "auto" in names:
            kind = "object"
        elif "function" in names and "std" in names:
            kind = "data"  # a callable: calling it runs its code, it holds no component
        else:
            pointer = any(y.text in ("*", "&", "&&") for y in ty)
            classes = [n for n in names if re.match(r"T[A-Z]", n) and n not in DATA_TYPES]
            kind = "object" if classes and pointer else "data"
        if kind == "object" and names == ["auto"] and t[k + 1].text == "=" and t[k + 2].text == "[":
            # A local lambda: it holds what it captures; one that asks a
            # watch answers like the watch.
            close = m[k + 2]
            j = close + 1
            while j < len(t) and t[j].text != "{":
                j += 1
            words = {t[i].text for i in range(j, m[j])} if j < len(t) else set()
            kind = "watch" if words & {"Freed", "Gone"} else "data"
        answer = None
        if not structured and [n for n in names if n != "const"] == ["bool"]:
            answer = answer_origin(t, m, k)
        if places is not None:
            places.add(k)
        old = found.get(x.text)
        if old is not None:
            old.shadowed = True
        if answer is not None:
            found[x.text] = Local("watch", answer, tuple(names), answer=True)
        elif old is None or (old.kind == "data" and not old.types and names):
            found[x.text] = Local(kind, initializer_origin(t, m, k), tuple(names), alias=initializer_alias(t, m, k))
    return found


class Body:
    """A callable body (a function's or a lambda's) and what it sees: its
    locals and those of the bodies around it, and the class whose members
    it reaches without a name."""

    def __init__(self, checker, code, scope):
        self.checker = checker
        self.code = code
        self.scope = scope
        self.block = code.block(scope.open)
        self.locals = {}
        self.inner_locals = {}  # a nested lambda's head -> the names it declares
        self.inner_lambdas = None
        s = scope
        chain = []
        while s is not None:
            if s.kind in ("function", "lambda"):
                chain.append(s)
            s = s.parent
        # The tokens that declare a local: its making reads nothing of it.
        self.declared = set()
        for s in reversed(chain):
            start = s.head if s.head is not None else s.open
            self.locals.update(scan_locals(code, start, s.close, self.declared))
        fn = chain[-1] if chain else None
        self.function = fn if fn is not None and fn.kind == "function" else None
        name = code.o.qualified(self.function) if self.function else ""
        self.cls = name.rsplit("::", 1)[0] if "::" in name else ""
        self.classes = {self.cls} | checker.decl.ancestors(self.cls) if self.cls else set()
        self.members = checker.decl.members_of(self.classes)
        self.component = bool(self.cls) and checker.decl.is_component((self.cls,))
        # A thread's own code (its procedure, Execute), which runs on the
        # thread: the thread outlives it. A Free of it from another thread
        # waits for it to end, and one from inside its own synchronized call
        # ends it later (TThread::FreeLater). The thread and its parts are
        # always there for that code; the static procedure names the thread
        # it is given (static_cast<TThread*>(Param)). The thread's other
        # methods, which other threads call, are checked as any.
        self.thread_class = bool(self.cls) and (self.cls == "TThread" or "TThread" in self.classes)
        self.thread = self.thread_class and self.function is not None and \
            self.function.name.split("::")[-1] in THREAD_OWN
        # An object that lives until the program ends (the application,
        # the screen): nothing frees it under its own code.
        self.lifelong = bool(self.cls) and self.cls in LIFELONG
        self.aliases = set()
        if self.thread:
            for name, loc in self.locals.items():
                if loc.kind == "object" and re.match(
                        r"^(static_cast|reinterpret_cast)<%s\*>\(" % re.escape(self.cls),
                        checker.initializer(code, self, name)):
                    self.aliases.add(name)

    def frame_of_own(self, target):
        """Whether a frame on target (an expression) is one of the object
        whose method runs: this, or the component whose part it is (an
        object that is no component, freed only with that component: a
        frame of the component covers it and its parts)."""
        f = strip_cast(target.replace(" ", ""))
        if f.startswith("this->"):
            f = f[len("this->"):]
        if f == "this":
            return True
        if not re.match(r"^[A-Za-z_]\w*(\(\))?$", f):
            return False
        return not self.component and self.own_object(f.rstrip("()"))

    def own_object(self, name):
        """Whether name is the object whose method runs, as a frame of its
        own names it: this, or (for an object that is no component: a
        control's strings or items, a bar's panels) the component it
        reaches, whose part it is and with which it is freed."""
        if name in ("this", "LifeMarks", "FLife"):
            return True
        # (A thread is freed by itself or its owner, not with a component
        # it names.)
        if not self.cls or self.component or self.thread_class or not name or not self.this_reached(name):
            return False
        loc = self.locals.get(name)
        types = loc.types if loc is not None else self.checker.decl.field_type(self.classes, name)
        return self.checker.decl.is_component(types)

    def this_reached(self, name, seen=None):
        """Whether a name (a member, or a local made from one) is reached
        from the object whose method runs."""
        if name in ("this", ""):
            return True
        loc = self.locals.get(name)
        if loc is None:
            return name in self.members
        seen = seen or set()
        if loc.kind != "object" or loc.origin is None or loc.origin in seen or loc.origin == "new":
            return False
        seen.add(name)
        return self.this_reached(loc.origin, seen)

    def part_of_this(self, name, seen=None):
        """Whether a name is the object whose method runs or one of its
        parts, freed only with it: not a field that holds a component of
        its own (a child, a partner), which a handler may free alone."""
        if name in ("this", "") or name in self.aliases:
            return True
        loc = self.locals.get(name)
        if loc is None:
            if name not in self.members:
                return False
            # A field that holds no component of its own, or a method that
            # answers none (a parent, a form or an owner is no part).
            decl = self.checker.decl
            return not decl.is_component(decl.field_type(self.classes, name)) and not decl.is_component(
                decl.answer_type(self.classes, name))
        seen = seen or set()
        if loc.kind != "object" or loc.origin is None or loc.origin in seen or loc.origin == "new":
            return False
        seen.add(name)
        return self.part_of_this(loc.origin, seen)

    watched_this = False  # a watch of this object says it lives (a loop's round that asked it first)
    own_ok = False    # this object's own members may be touched (its teardown)
    frame_ok = False  # this object and its parts may be touched (a frame of it runs)
    allowed = frozenset()  # locals looked up again before they are touched (a loop over a copy)

    def covered_name(self, name):
        """Whether touching name is safe by what the body runs as."""
        if self.own_ok and (name == "this" or self.this_reached(name)):
            return True
        if (self.thread or self.lifelong or self.watched_this) and self.part_of_this(name):
            return True
        return self.frame_ok and self.part_of_this(name)

    def compared(self, k):
        """Whether the name at k is only compared as a pointer (==, !=, !,
        a test in && or ||): its value is read, not what it points to."""
        t = self.code.t
        if t[k + 1].text in ("->", ".", "(", "[", "::"):
            return False
        return t[k - 1].text in ("!", "==", "!=") or t[k + 1].text in ("==", "!=") or (
            t[k - 1].text in ("&&", "||", "(") and t[k + 1].text in ("&&", "||", ")") and
            not (t[k - 1].text == "(" and t[k - 2].kind == "id" and t[k - 2].text not in ("if", "while")))

    def list_member(self, name):
        """Whether a member is a standard container (of components, say)."""
        return is_list(self.checker.decl.field_type(self.classes, name))

    def inner_own(self, k):
        """Whether the name at k is a parameter or local of a lambda written
        inside this body (one handed to a call, which runs it there): it
        holds what that call gives it, nothing this body holds."""
        t = self.code.t
        if self.inner_lambdas is None:
            self.inner_lambdas = [s for s in self.code.o.scopes if s.kind == "lambda" and s is not self.scope and
                                  s.head is not None and self.scope.open < s.head < self.scope.close]
        for s in self.inner_lambdas:
            if not s.head <= k <= s.close:
                continue
            names = self.inner_locals.get(s.head)
            if names is None:
                names = self.inner_locals[s.head] = set(scan_locals(self.code, s.head, s.close))
            if t[k].text in names:
                return True
        return False

    def touches(self, a, b):
        """The first token in a..b that touches an object (this, a member,
        a local that may hold a component), or None. A pointer that is only
        compared is not touched (a member's value is read from this object,
        so it must be covered)."""
        t = self.code.t
        for k in range(a, b + 1):
            x = t[k]
            if x.text == "this":
                if self.covered_name("this") or self.compared(k):
                    continue
                return k
            if x.kind != "id":
                continue
            if t[k - 1].text in (".", "->"):
                continue
            if t[k - 1].text == "::":
                if t[k - 2].text in self.classes and t[k + 1].text == "(" and not self.covered_name("this"):
                    return k  # an inherited method of this object's
                continue
            if t[k + 1].text == "::" or t[k + 1].text == "<" and t[k - 1].text in ("(", ",", "<"):
                continue
            loc = self.locals.get(x.text)
            if loc is not None:
                if loc.kind == "object" and not self.covered_name(x.text) and x.text not in self.allowed and \
                        not self.compared(k) and not self.inner_own(k) and k not in self.declared and not (
                        list_use(t, k) and is_list(loc.types)):
                    return k
                continue
            if x.text in LIFELONG_GLOBALS or x.text in self.checker.decl.bases:
                continue  # the application and the screen; a class's name
            if x.text in self.members and not self.covered_name(x.text) and not (
                    self.compared(k) and self.covered_name("this")) and not (
                    # A list of this object's (of its children, say), asked as
                    # a list: the list is this object's, its elements are not.
                    list_use(t, k) and self.covered_name("this") and self.list_member(x.text)) and not (
                    self.lifelong and t[k + 1].text not in ("->", ".", "[")):
                # (A member of the application or the screen read or set as
                # it is: their own memory, which lives.)
                return k
        return None


def is_list(types):
    """Whether a declared type is a standard container (of components, say):
    the container is its holder's own memory, its elements are not."""
    return any(n in ("vector", "deque", "list", "set", "map", "unordered_map", "unordered_set") for n in types)


def list_use(t, k):
    """Whether the container named at k is used as a list (copied, passed,
    sized, walked from its ends), not for an element (x[i], x.front())."""
    if t[k + 1].text == "[":
        return False
    if t[k + 1].text == ".":
        return t[k + 2].text in ("size", "empty", "begin", "end", "cbegin", "cend", "rbegin", "rend", "clear",
                                 "reserve", "push_back", "emplace_back", "erase", "insert", "count", "swap")
    return True


def receiver_root(receiver):
    """The first name of a receiver expression ("" for none or this)."""
    r = receiver.lstrip("&*(")
    if r.startswith("this->"):
        return "this"
    m = re.match(r"[A-Za-z_]\w*", r)
    if not m:
        return "this" if r == "" else ""
    name = m.group(0)
    if r[len(name):].startswith("::"):
        return "this"  # Base::Method(): a method of this object
    return name


class Place:
    """One call: its file's code, the token of its "(" and its callable."""

    def __init__(self, code, paren):
        self.code = code
        self.paren = paren
        t = code.t
        self.name = paren - 1
        if t[self.name].text == ">":
            self.name = skip_template_back(t, self.name)
        self.start = expression_start(t, code.m, self.name)
        self.receiver = "".join(x.text for x in t[self.start:self.name])
        self.root = receiver_root(self.receiver)
        self.scopes = code.o.enclosing(paren)
        self.callable = next(s for s in self.scopes if s.kind in ("function", "lambda", "namespace", "class"))
        self.function = next((s for s in self.scopes if s.kind == "function"), None)
        # A call in a constructor's list of initializers (a base part's or a
        # member's making): the constructor whose head holds it.
        self.initializer_of = None
        if self.callable.kind in ("namespace", "class"):
            for c in self.callable.children:
                if c.kind == "function" and c.head is not None and c.head <= paren < c.open:
                    self.initializer_of = c
                    self.function = c
                    break

    def of_door(self):
        """A door's call, ProgramDoor({object, handed...}): its object is
        the first element of its first argument (this, the object whose
        method ends there)."""
        t, m = self.code.t, self.code.m
        k = self.paren + 1
        if t[k].text != "{":
            return
        parts, depth = [], 0
        for x in t[k + 1:m[k]]:
            if x.text in ("(", "[", "{", "<"):
                depth += 1
            elif x.text in (")", "]", "}", ">"):
                depth -= 1
            elif x.text == "," and depth == 0:
                break
            parts.append(x.text)
        first = strip_cast("".join(parts))
        self.receiver = "" if first == "this" else first + "->"
        self.root = receiver_root(self.receiver)

    def of_first_argument(self, body_locals):
        """A free function's call: its object is its first argument that
        may hold one (a pointer, an address, this or a member; not a
        value)."""
        for arg in arguments(self.code, self.paren):
            arg = strip_cast(arg)
            root = receiver_root(arg + "->")
            loc = body_locals.get(root)
            if loc is not None and loc.kind != "object" and not arg.startswith("&"):
                continue
            if not root:
                continue
            self.receiver = arg + "->"
            self.root = root
            return


class Verdict:
    def __init__(self, kind, why=""):
        self.kind = kind  # frame, message, last-act, free-stop, change-run, making, handler, fault, ...
        self.why = why

    def text(self):
        return f"{self.kind}: {self.why}" if self.kind == "fault" and self.why else self.kind


class Fault(Exception):
    pass


# The verdict of a call at the end of a frame of its caller's object, after
# which the frame's object alone is touched: a frame of that object, not of
# the call's.
FRAME_END = "what follows touches only the frame's object"
# Methods that take a message but do not run only inside their object's
# message handling: the entry into it, which makes the dispatch frame
# itself (TControl::Deliver, under Perform), so no frame covers its caller;
# a parent's hand-out of a message to its children (TWinControl::Broadcast),
# which other windows call on a control too.
ENTRIES = {"Deliver", "Broadcast"}
MESSAGE_TYPES = re.compile(r"^(TMessage|TWM\w+|TCM\w+|TCN\w+|TWMNotify\w*)$")


def argument_of(code, lam):
    """The call that a lambda is an argument of: (name, index of its "(",
    index of the argument), or None."""
    t, m = code.t, code.m
    k = lam.head - 1
    argn = 0
    while k >= 0:
        x = t[k].text
        if x in (")", "]", "}"):
            k = m[k] - 1
            continue
        if x == ",":
            argn += 1
        elif x == "(":
            if m[k] > lam.close:
                j = k - 1
                if t[j].text == ">":
                    j = skip_template_back(t, j)
                name = t[j].text if t[j].kind == "id" else ""
                return name, k, argn
            return None
        elif x in (";", "{") or x == "=" and argn == 0:
            return None
        k -= 1
    return None


def arguments(code, paren):
    """The texts of a call's arguments."""
    t, m = code.t, code.m
    out, parts = [], []
    k = paren + 1
    while k < m[paren]:
        if t[k].text in ("(", "[", "{"):
            parts.extend(x.text for x in t[k:m[k] + 1])
            k = m[k] + 1
            continue
        if t[k].text == ",":
            out.append("".join(parts))
            parts = []
        else:
            parts.append(t[k].text)
        k += 1
    if parts:
        out.append("".join(parts))
    return out


def lambda_parameter(code, lam):
    """The name of a lambda's first parameter, or ""."""
    t, m = code.t, code.m
    k = m[lam.head] + 1
    if t[k].text != "(":
        return ""
    names = [t[j].text for j in range(k + 1, m[k]) if t[j].kind == "id" and t[j + 1].text in (",", ")")]
    return names[0] if names else ""


def frame_target(code, lam, arg):
    """What a lambda given to a call runs as a frame of (a frame, or a
    helper that runs one): the target's text, or None."""
    name, paren, _ = arg
    if name in FRAMES:
        return first_argument(code, paren)
    how = FRAME_HELPERS.get(name)
    if how == "this":
        return "this"
    if how == "receiver":
        t = code.t
        j = paren - 1
        if t[j].text == ">":
            j = skip_template_back(t, j)
        start = expression_start(t, code.m, j)
        receiver = "".join(x.text for x in t[start:j])
        if receiver.endswith("->"):
            return receiver[:-2]
        return "this" if receiver in ("", "this->") else None
    if how == "parameter":
        return lambda_parameter(code, lam) or None
    return None


def first_argument(code, paren):
    t, m = code.t, code.m
    k = paren + 1
    parts = []
    while k < m[paren] and t[k].text != ",":
        if t[k].text in ("(", "[", "{"):
            parts.extend(x.text for x in t[k:m[k] + 1])
            k = m[k] + 1
            continue
        parts.append(t[k].text)
        k += 1
    return "".join(parts)


def ends_flow(stmt, t, kinds=("return", "throw", "break", "continue")):
    """Whether a statement (a block's last) leaves the body (or the loop):
    return, throw (break, continue)."""
    if stmt.kind == "block":
        items = [s for s in stmt.parts["items"] if s.kind != "empty"]
        return bool(items) and ends_flow(items[-1], t, kinds)
    return stmt.kind in kinds


class Checker:
    def __init__(self, root):
        self.root = root
        self.files = product_files(root)
        self.macros = cxx_outline.header_macros(root, self.files)
        self.codes = {}
        self.decl = None
        self.frame_only = set()  # methods marked VANTREL_FRAME_ONLY
        self.destructors = {}    # a class's name -> where its destructor and fields are

    def code(self, path):
        if path not in self.codes:
            self.codes[path] = Code(cxx_outline.read_outline(path, self.root, self.macros))
        return self.codes[path]

    # -- finding a call

    def locate(self, note):
        """The Place of a note's call, or None when it is outside the
        product's files."""
        where = note.expansion[0] if note.expansion else note.file
        if where.startswith("..") or not os.path.exists(os.path.join(self.root, where)):
            return None
        code = self.code(where)
        t = code.t
        if DOOR_MAKING.search(note.callee):
            # A door's object made (TDoorCall, TEventCall's door): the
            # compiler names the ")" that ends its making.
            closing = [i for i, x in enumerate(t) if x.line == note.line and x.col == note.col and x.text == ")"
                       and x.file == note.file]
            if closing:
                return Place(code, code.m[closing[0]])
        named = [i for i, x in enumerate(t) if x.line == note.line and x.col == note.col and x.kind == "id"
                 and x.file == note.file]
        if named and t[named[0] + 1].text != "(":
            # The method named, not called: its address given on (a
            # callback of the platform's).
            place = Place(code, named[0] + 1 if t[named[0] + 1].text == "(" else named[0])
            place.reference = True
            return place
        candidates = [i for i, x in enumerate(t) if x.line == note.line and x.col == note.col and x.text == "("
                      and x.file == note.file]
        if note.expansion and len(candidates) > 1:
            here = [i for i in candidates if t[i].site and t[i].site[1] == note.expansion[1]]
            candidates = here or candidates
        if not candidates:
            candidates = [i for i, x in enumerate(t) if x.line == note.line and x.text == "(" and x.file == note.file]
            candidates.sort(key=lambda i: abs(t[i].col - note.col))
            candidates = candidates[:1]
        if not candidates:
            return None
        if len(candidates) > 1 and note.context and note.context[1]:
            # The same place in several uses of a macro: the compiler's
            # function tells which.
            sig = note.context[1]
            for i in candidates:
                place = Place(code, i)
                if place.function is not None and (code.o.qualified(place.function) + "(") in sig:
                    return place
        return Place(code, candidates[0])

    # -- the verdict on a call

    def classify(self, place, event=False):
        self._event = event
        self.walked = False
        code = place.code
        if getattr(place, "reference", False):
            return Verdict("handler", "its address given as a callback")
        if place.callable.kind not in ("function", "lambda"):
            ctor = place.initializer_of
            if ctor is not None and ctor.name.split("::")[-1] == code.o.qualified(ctor).split("::")[-2:][0]:
                # The base part of the object being made: no handler of it
                # is given yet, and the constructor's body follows.
                return Verdict("making", "a base part's making")
            return Verdict("fault", "not in a function")
        body = Body(self, code, place.callable)
        covered = self.covered(place, body)
        if covered:
            return covered
        # In a frame of this object what follows may touch it and its parts:
        # a handler that frees it ends the frame at its return.
        body.frame_ok = self.in_own_frame(place, body)
        try:
            return self.after(place, body, place.paren)
        except Fault as f:
            fault = f
        if self.teardown_of(body):
            # In the object's own teardown what follows may touch the object
            # itself: its Free runs and keeps its memory until it ends, and
            # nobody frees it again (an owner that a handler frees lets go
            # of a component whose Free runs; an item has left its
            # collection before its Destroy).
            body.own_ok = True
            try:
                verdict = self.after(place, body, place.paren)
                return Verdict("teardown") if verdict.kind in ("last-act", "free-stop") else verdict
            except Fault as f:
                fault = f
            finally:
                body.own_ok = False
        return Verdict("fault", str(fault))

    def in_own_frame(self, place, body):
        """Whether the call's body runs as a frame of the object whose
        method it is: inside an InOwnFrame/InDispatchFrame of this, in its
        message handling, or in a method of its that runs only as a frame."""
        code = place.code
        for s in place.scopes:
            if s.kind == "function":
                break
            if s.kind == "lambda":
                arg = argument_of(code, s)
                target = frame_target(code, s, arg) if arg else None
                if target is not None and body.frame_of_own(target):
                    return True
                if not arg or arg[0] not in PASS_THROUGH | RUNS | FRAMES | set(FRAME_HELPERS):
                    return False
        fn = body.function
        if fn is None:
            return False
        return code.o.qualified(fn) in self.frame_only or self.message_handler(code, fn)

    def teardown_of(self, body):
        fn = body.function
        if fn is None:
            return False
        short = fn.name.split("::")[-1]
        return short in ("Destroy", "BeforeDestruction", "BeforeRelease", "Free") or short.startswith("~")

    def covered(self, place, body):
        """A frame or a run around the call that covers its object."""
        code = place.code
        for s in place.scopes:
            if s.kind == "function":
                break
            if s.kind != "lambda":
                continue
            arg = argument_of(code, s)
            if not arg:
                continue
            name, paren, _ = arg
            target = frame_target(code, s, arg) if name not in RUNS else first_argument(code, paren)
            if target is not None and self.covers(target, place, body):
                return Verdict("change-run" if name in RUNS else "frame", target)
        made = self.made_here(place, body)
        if made:
            return made
        abandon = self.abandoned_run(place, body)
        if abandon:
            return abandon
        if self.canvas_part(place, body):
            return Verdict("canvas", "a canvas's own part")
        fn = body.function
        if fn is not None and place.callable is fn:
            whole = code.o.qualified(fn)
            if whole in self.frame_only and body.part_of_this(place.root):
                return Verdict("frame", "its method runs only as a frame")
            if self.message_handler(code, fn) and body.part_of_this(place.root):
                return Verdict("message")
        return None

    def made_here(self, place, body):
        """An object that the caller made itself (a local object, or one
        made with new into a local) and gave no handler: nobody else holds
        it, so no handler of it can run."""
        root = place.root
        loc = body.locals.get(root)
        if loc is None:
            return None
        value = loc.kind == "data" and any(re.match(r"T[A-Z]", n) for n in loc.types) and not any(
            n in DATA_TYPES for n in loc.types)
        t = place.code.t
        if not (value or loc.origin == "new" or self.assigned_new(place, root)):
            return None
        scope = body.function or body.scope
        for k in range(scope.open, place.paren):
            if t[k].text == root and t[k + 1].text in ("->", ".") and re.match(r"On[A-Z]", t[k + 2].text) and t[
                    k + 3].text == "=":
                return None
        return Verdict("making", f"{root} is made here")

    def abandoned_run(self, place, body):
        """A call of a component's run on a worker thread, inside a try that
        catches the exception its abandon raises (ABANDONS): once the
        component's freeing begins, the run's next call to the GUI thread
        raises it and the worker touches nothing of the component again; till
        then its freeing waits for the worker. The run is a frame of the
        component there, as its steps on the GUI thread are."""
        code = place.code
        t = code.t
        loc = body.locals.get(place.root)
        types = loc.types if loc is not None else self.decl.field_type(body.classes, place.root)
        steps = code.path(body.block, place.paren)
        for n, (stmt, role) in enumerate(steps[:-1]):
            if stmt is None or stmt.kind != "try" or steps[n + 1][1] != "body":
                continue
            k = stmt.parts["body"].end + 1
            while k < len(t) and t[k].text == "catch":
                clause = [x.text for x in t[k + 2:code.m[k + 1]]]
                for exc, owner in ABANDONS.items():
                    if exc in clause and any(n2 == owner or owner in self.decl.ancestors(n2) for n2 in types):
                        return Verdict("frame", f"a run of its own on a worker, which {exc} ends")
                k = code.m[code.m[k + 1] + 1] + 1
        return None

    def assigned_new(self, place, root):
        """Whether the local root was given, in the call's own body, an
        object made with new ("form = new TForm(this);") by a statement that
        every way to the call passes (an earlier one of a block around it),
        and nothing else since."""
        code = place.code
        t = code.t
        last = None
        for k in range(place.callable.open + 1, place.paren):
            if t[k].text == root and t[k + 1].text == "=" and t[k - 1].text in (";", "{", "}"):
                last = k
        if last is None or t[last + 2].text not in MAKERS:
            return False
        # Once given a parent, its changes run the parent's handlers (the
        # align, the siblings' resize), which may free the parent and it
        # with it.
        if any(t[k].text == root and t[k + 1].text == "->" and t[k + 2].text == "SetParent"
               for k in range(last, place.paren)):
            return False
        for stmt, role in code.path(code.block(place.callable.open), place.paren):
            if stmt is not None and stmt.kind == "block" and any(
                    i.kind == "expr" and i.start == last for i in stmt.parts["items"]):
                return True
        return False

    def is_canvas(self, body, expr):
        """Whether an expression is a canvas: Canvas() of an object, or a
        local or field of a canvas type."""
        if re.search(r"(^|->|\.)Canvas\(\)$", expr):
            return True
        m = re.match(r"^(this->)?([A-Za-z_]\w*)$", expr)
        if m:
            name = m.group(2)
            loc = body.locals.get(name)
            types = loc.types if loc is not None else self.decl.field_type(body.classes, name)
            return any(CANVAS_TYPE.match(n) for n in types)
        # Another object's field (X->C): a canvas when every class's field
        # of that name is one.
        m = re.search(r"(->|\.)([A-Za-z_]\w*)$", expr)
        if not m:
            return False
        found = [ty for name, ty in self.decl.field_types.items() if name.endswith("::" + m.group(2))]
        return bool(found) and all(any(CANVAS_TYPE.match(n) for n in ty) for ty in found)

    def canvas_part(self, place, body):
        """Whether the call's object is a canvas's font, pen or brush: named
        through the canvas, or a local that was."""
        m = CANVAS_PART.match(place.receiver)
        if m:
            return self.is_canvas(body, m.group("canvas"))
        loc = body.locals.get(place.root)
        if loc is None or not any(n in ("TFont", "TPen", "TBrush") for n in loc.types):
            return False
        init = self.initializer(place.code, body, place.root)
        m = CANVAS_PART.match(init + "->") if init else None
        return bool(m) and self.is_canvas(body, m.group("canvas"))

    def initializer(self, code, body, name):
        """The text of a local's first value (T* name = <value>;)."""
        t, m = code.t, code.m
        scope = body.function or body.scope
        start = scope.head if scope.head is not None else scope.open
        for k in range(start, scope.close):
            if t[k].text == name and t[k + 1].text == "=" and t[k - 1].text in ("*", "&") + tuple(
                    x for x in ("auto",)):
                j = k + 2
                parts = []
                while t[j].text not in (";", ","):
                    if t[j].text in ("(", "[", "{"):
                        parts.extend(x.text for x in t[j:m[j] + 1])
                        j = m[j] + 1
                        continue
                    parts.append(t[j].text)
                    j += 1
                return "".join(parts)
        return ""

    def covers(self, target, place, body):
        """Whether a frame (or run) on target covers the call's object."""
        f = target.replace(" ", "")
        r = place.receiver
        for form in (f, f + ".Get()", f + ".get()"):
            if r.startswith(form + "->") or r.startswith(form + "."):
                return True
        if body.frame_of_own(f):
            return body.part_of_this(place.root)
        return False

    def message_handler(self, code, fn):
        """A method that takes the message it handles: run from its
        object's window procedure or Dispatch."""
        t = code.t
        name = fn.name.split("::")[-1]
        if name in ENTRIES:
            return False
        if name in ("WndProc", "Dispatch", "DefaultHandler"):
            return True
        head = fn.head if fn.head is not None else fn.open
        for k in range(head, fn.open):
            if t[k].text == "(" and t[k + 1].kind == "id" and MESSAGE_TYPES.match(t[k + 1].text) and t[
                    k + 2].text == "&":
                return True
        return False

    def after(self, place, body, paren):
        """The verdict on a call at paren, from what its body does after
        it."""
        saved = body.allowed
        try:
            return self.after_call(place, body, paren)
        finally:
            body.allowed = saved

    def after_call(self, place, body, paren):
        code = place.code
        t, m = code.t, code.m
        fn = body.function
        if body.scope.kind == "function" and fn is not None:
            short = fn.name.split("::")[-1]
            if short == body.cls.split("::")[-1] and body.this_reached(place.root):
                if not self.assigns_event(code, fn, paren, place.root):
                    return Verdict("making")
        self.watched = False
        self.watches = set()
        self.answer_asked = False
        steps = code.path(body.block, paren)
        stmt, role = steps[-1]
        if stmt is None:
            holder = steps[-2][0]
            a, b = holder.parts["cond"]
            self.tail(place, body, paren, a + 1, b - 1)
            if holder.kind != "if":
                raise Fault(f"the {holder.kind} at line {t[holder.start].line} goes on after it")
            stop, jump = self.follow_if(place, body, holder, call_in_cond=True)
            if stop:
                self.leave(place, body, steps, len(steps) - 2)
                return self.end(place, body)
            idx = len(steps) - 2
            if jump:
                idx = self.jump(steps, idx, jump, body)
        else:
            if stmt.kind not in ("expr", "return"):
                raise Fault(f"{stmt.kind} goes on after it")
            self.tail(place, body, paren, stmt.start + (1 if stmt.kind == "return" else 0), stmt.end - 1)
            if stmt.kind == "return":
                self.leave(place, body, steps, len(steps) - 1)
                return self.end(place, body)
            idx = len(steps) - 1
        while idx > 0:
            s, role = steps[idx]
            parent = steps[idx - 1][0]
            if parent.kind == "block":
                n = role[1]
                items = parent.parts["items"]
                stop, jump = self.follow_items(place, body, items[n + 1:])
                if stop:
                    # A return: the locals of every block around end too.
                    self.leave(place, body, steps, idx)
                    return self.end(place, body)
                self.ends_of(place, body, items[:n])
                if jump:
                    idx = self.jump(steps, idx - 1, jump, body)
                    continue
                idx -= 1
                continue
            if parent.kind in ("for", "while", "do"):
                self.loop_again(body, parent)
            idx -= 1
        return self.end(place, body)

    def leave(self, place, body, steps, idx):
        """The way leaves the body from the statement at steps[idx]: the
        locals of each block around it, made before it, end there."""
        for j in range(idx, 0, -1):
            parent = steps[j - 1][0]
            if parent.kind == "block":
                self.ends_of(place, body, parent.parts["items"][:steps[j][1][1]])

    def jump(self, steps, idx, jump, body):
        """Where the way goes on after a break or continue from the
        statement at steps[idx]: the loop (or switch) it leaves."""
        kinds = ("switch", "for", "while", "do") if jump == "break" else ("for", "while", "do")
        j = idx
        while j > 0 and steps[j][0].kind not in kinds:
            j -= 1
        if j == 0:
            raise Fault(f"a {jump} out of nothing")
        if jump == "continue":
            self.loop_again(body, steps[j][0])
        return j

    def assigns_event(self, code, fn, upto, root):
        """Whether a constructor gives the object, or the part or child the
        call is on, a handler before the call."""
        t = code.t
        for k in range(fn.open, upto):
            if re.match(r"On[A-Z]\w*$", t[k].text) and t[k + 1].text == "=":
                if t[k - 1].text not in (".", "->") or t[k - 1].text == "->" and t[k - 2].text == "this":
                    return True
                if root != "this" and t[k - 2].text == root:
                    return True
        return False

    def tail(self, place, body, paren, first, last):
        """What the statement holding the call does after it: the rest of
        its expression, a store of its answer, a call around it."""
        t, m = place.code.t, place.code.m
        close = m[paren]
        k = body.touches(close + 1, last)
        if k is not None:
            raise Fault(f"line {t[k].line} reads {t[k].text} after it")
        # Around the call: the target of an assignment and the calls whose
        # arguments it is run after it.
        k = first
        while k < place.start:
            x = t[k].text
            if x in ("(", "[", "{") and m[k] > close:
                if x == "(" and k > first and t[k - 1].kind == "id":
                    j = expression_start(t, m, k - 1)
                    hit = body.touches(j, k - 1)
                    if hit is not None and t[k - 1].text not in CASTS:
                        raise Fault(f"{t[k - 1].text} at line {t[k].line} runs after it")
                k += 1
                continue
            if x in ("(", "[", "{"):
                k = m[k] + 1
                continue
            if x in ("=", "+=", "-=", "|=", "&=", "*=", "/=") and k > first:
                j = expression_start(t, m, k - 1)
                if j == first or t[j - 1].text in (";", "{", "(", ","):
                    declared = t[k - 1].text in body.locals and body.locals[t[k - 1].text].kind != "object"
                    if not declared:
                        hit = body.touches(j, k - 1)
                        if hit is not None:
                            raise Fault(f"line {t[k].line} stores its answer in {t[hit].text}")
            k += 1

    @staticmethod
    def same_local_object(body, name):
        """What a local names, through the locals it was made from (a cast,
        a watch's component, a watch over a list of watches): a watch
        stands for its object."""
        seen = set()
        while name in body.locals and name not in seen:
            seen.add(name)
            loc = body.locals[name]
            if loc.kind not in ("object", "watch") or loc.answer:
                return name
            if not loc.alias or loc.origin is None or loc.origin == "new" or loc.origin not in body.locals:
                return name
            name = loc.origin
        return name

    def watch_covers(self, place, loc, body):
        """Whether a watch tells of the free of the call's object: a watch of
        one local object says nothing of another local object's free."""
        o = loc.origin
        if o is None or not place.root or o == "this" or o == place.root:
            return True
        if o not in body.locals or place.root not in body.locals:
            return True
        if body.locals[place.root].kind not in ("object", "watch"):
            return True
        if body.locals[place.root].shadowed or body.locals[o].shadowed:
            return True
        return self.same_local_object(body, o) == self.same_local_object(body, place.root)

    def watch_value(self, place, body, a, b, call_in_cond):
        """What the condition a..b is when the object was freed, as far
        as its watches (or the call's answer of whether it lives) tell:
        True, False or None."""
        t = place.code.t
        parts = []  # (negated, asks: "freed"|"alive")
        names = []
        self.asked = names
        self.asked_answer = False
        k = a
        ops = set()
        depth = 0
        while k <= b:
            x = t[k].text
            if x == "(":
                depth += 1
            elif x == ")":
                depth -= 1
            elif depth == 0 and x in ("&&", "||"):
                ops.add(x)
            if t[k].kind == "id" and t[k + 1].text == "." and t[k + 2].text in ("Freed", "Gone"):
                loc = body.locals.get(x)
                if loc is not None and loc.kind == "watch" and self.watch_covers(place, loc, body):
                    neg = t[k - 1].text == "!"
                    parts.append("alive" if neg else "freed")
                    names.append(x)
            if t[k].kind == "id" and t[k + 1].text == "(" and t[k + 2].text == ")" and t[k - 1].text not in (".", "->"):
                loc = body.locals.get(x)
                if loc is not None and loc.kind == "watch":
                    neg = t[k - 1].text == "!"
                    parts.append("alive" if neg else "freed")
                    names.append(x)
            if t[k].kind == "id" and t[k - 1].text not in (".", "->", "::") and t[k + 1].text not in (
                    ".", "->", "(", "::", "="):
                # A kept answer of whether the object lives.
                loc = body.locals.get(x)
                if loc is not None and loc.kind == "watch" and loc.answer:
                    neg = t[k - 1].text == "!"
                    parts.append("freed" if neg else "alive")
                    names.append(x)
            if call_in_cond and k == place.name and (LIVES.search(x) or x == OWN_FRAME):
                neg = t[place.start - 1].text == "!"
                parts.append("freed" if neg else "alive")
                self.asked_answer = True
            k += 1
        if not parts or len(ops) > 1:
            return None
        op = ops.pop() if ops else None
        if "freed" in parts and op in (None, "||"):
            return True
        if "alive" in parts and op in (None, "&&"):
            return False
        return None

    def asked_freed(self, body, a, b):
        """The locals that a condition's watches say live wherever it fails
        (its operands joined by || that ask w.Freed()), with what names the
        same object."""
        return self.asked_watches(body, a, b, "||", "freed")

    def asked_alive(self, body, a, b):
        """The locals that a condition's watches say live wherever it holds
        (its operands joined by && that ask !w.Freed()), with what names the
        same object."""
        return self.asked_watches(body, a, b, "&&", "alive")

    def asked_watches(self, body, a, b, joiner, answer):
        spans = self.operands(body.code.t, a, b, joiner)
        if spans is None:
            return set()
        objects = set()
        saved = getattr(self, "asked", None)
        for lo, hi in spans:
            if lo <= hi and self.watch_ask(body, lo, hi) == answer:
                loc = body.locals.get(self.asked[0])
                if loc is not None and loc.origin in body.locals:
                    objects.add(self.same_local_object(body, loc.origin))
        self.asked = saved
        return {n for n in body.locals if body.locals[n].kind == "object" and
                self.same_local_object(body, n) in objects}

    def follow_if(self, place, body, stmt, call_in_cond=False):
        """Follows an if after the call: the branch its watch says, or both.
        (ended, jump): ended when the way after the free ends there; jump
        "break" or "continue" when the watched branch leaves so. A branch
        that breaks out without a watch is followed as if it went on: the
        way on covers the way out."""
        t = place.code.t
        a, b = stmt.parts["cond"]
        value = self.watch_value(place, body, a + 1, b - 1, call_in_cond)
        if not call_in_cond:
            hit = self.guarded_touches(body, a + 1, b - 1)
            if hit is not None and value is None:
                raise Fault(f"line {t[hit].line} reads {t[hit].text} after it")
        if value is not None:
            self.watched = True
            self.watches.update(self.asked)
            self.answer_asked = self.answer_asked or self.asked_answer
            branch = stmt.parts["then"] if value else stmt.parts.get("else")
            if branch is None:
                return False, None
            return self.follow_items(place, body, branch.parts["items"] if branch.kind == "block" else [branch])
        ended = True
        alive = self.asked_alive(body, a + 1, b - 1)
        for role in ("then", "else"):
            branch = stmt.parts.get(role)
            if branch is None:
                ended = False
                continue
            # Each branch is followed as the way goes on in it (its own
            # watches asked), what the condition's watches say live read
            # freely in the branch it leads to.
            saved = body.allowed
            if role == "then":
                body.allowed = saved | alive
            try:
                stop, _ = self.follow_items(place, body, branch.parts["items"] if branch.kind == "block" else [branch])
            finally:
                body.allowed = saved
            ended = ended and (stop or ends_flow(branch, t, ("return", "throw")))
        return ended, None

    def follow_items(self, place, body, items):
        """Follows the statements after the call in its block: (ended, jump)
        with jump "break"/"continue" when one leaves the block."""
        t = place.code.t
        for s in items:
            if s.kind in ("empty", "case"):
                continue
            if s.kind == "if":
                stop, jump = self.follow_if(place, body, s)
                if stop or jump:
                    return stop, jump
                # After "if (w.Freed()) return;" the watched object lives.
                then = s.parts["then"]
                if s.parts.get("else") is None and ends_flow(then, t, ("return", "throw", "continue", "break")):
                    a, b = s.parts["cond"]
                    body.allowed = body.allowed | self.asked_freed(body, a + 1, b - 1)
                continue
            if s.kind in ("return", "throw"):
                hit = self.guarded_touches(body, s.start + 1, s.end - 1)
                if hit is not None:
                    raise Fault(f"line {t[hit].line} reads {t[hit].text} after it")
                return True, None
            if s.kind in ("break", "continue"):
                return False, s.kind
            if s.kind == "for" and (self.refound_loop(body, s) or self.watched_loop(body, s)):
                # A walk after it over a copy looked up again, or over
                # watches: an element freed meanwhile is passed over.
                continue
            hit = self.guarded_touches(body, s.start, s.end)
            if hit is not None:
                raise Fault(f"line {t[hit].line} reads {t[hit].text} after it")
        return False, None

    def guarded_touches(self, body, a, b):
        """body.touches over a..b, but what a watch guards within the
        expression is passed over: in "x && !w.Freed() && y" and
        "w.Freed() || y", y is read only while the object lives."""
        t = body.code.t
        operands = []
        depth, start, ops = 0, a, set()
        for k in range(a, b + 1):
            x = t[k].text
            if x in ("(", "[", "{"):
                depth += 1
            elif x in (")", "]", "}"):
                depth -= 1
            elif depth == 0 and x in ("&&", "||"):
                operands.append((start, k - 1))
                ops.add(x)
                start = k + 1
        operands.append((start, b))
        if len(ops) != 1:
            return body.touches(a, b)
        op = ops.pop()
        for lo, hi in operands:
            hit = body.touches(lo, hi)
            if hit is not None:
                return hit
            ask = self.watch_ask(body, lo, hi)
            if ask == ("alive" if op == "&&" else "freed"):
                self.watched = True
                self.watches.update(self.asked)
                return None
        return None

    def watch_ask(self, body, a, b):
        """ "alive" or "freed" for an operand that asks a watch (w.Freed(),
        !w.Freed(), w.Gone(), !w.Gone()), else None."""
        t = body.code.t
        k = a
        neg = False
        while k <= b and t[k].text in ("!", "("):
            neg = neg != (t[k].text == "!")
            k += 1
        if k + 2 <= b and t[k].kind == "id" and t[k + 1].text == "." and t[k + 2].text in ("Freed", "Gone"):
            loc = body.locals.get(t[k].text)
            if loc is not None and loc.kind == "watch":
                self.asked = [t[k].text]
                return "alive" if neg else "freed"
        if k == b and t[k].kind == "id":
            loc = body.locals.get(t[k].text)
            if loc is not None and loc.kind == "watch" and loc.answer:
                self.asked = [t[k].text]
                return "freed" if neg else "alive"
        return None

    def loop_again(self, body, loop):
        t = body.code.t
        hit = body.touches(loop.start, loop.end)
        if hit is None:
            return
        if self.cond_watched_loop(body, loop):
            return
        if not self.refound_loop(body, loop) and not self.watched_loop(body, loop):
            raise Fault(f"the loop at line {t[loop.start].line} goes on after it ({t[hit].text})")
        # A walk over the elements of a list, each looked up again or
        # watched: the last act is on one of them.
        self.walked = True

    def after_in_frame(self, place):
        """What follows a call that runs in a frame of its caller's object
        (a call of a method that ends in a walk over that object's
        children): its verdict with the object and its parts covered."""
        if place.callable.kind not in ("function", "lambda"):
            return Verdict("fault", "not in a function")
        self.walked = False
        body = Body(self, place.code, place.callable)
        body.frame_ok = True
        try:
            return self.after(place, body, place.paren)
        except Fault as f:
            return Verdict("fault", str(f))

    def cond_watched_loop(self, body, loop):
        """A loop whose condition asks watches first, before it touches
        anything: each round begins by asking them, so what they watch (and,
        for a watch of this object, its parts) is there for the rest of the
        round, the condition's rest and the body. The locals the body
        declares are made anew each round.

            TFreeWatch listWatch(list);
            for (int i = 0; !listWatch.Freed() && i < list->Count(); ++i) {
              auto* other = list->Items(i);
              ... other ...
            }
        """
        if loop.kind not in ("for", "while"):
            return False
        t = body.code.t
        a, b = loop.parts["cond"]
        parts = [a + 1]
        depth = 0
        for k in range(a + 1, b):
            depth += {"(": 1, "[": 1, "{": 1, ")": -1, "]": -1, "}": -1}.get(t[k].text, 0)
            if depth == 0 and t[k].text == ";":
                parts.append(k + 1)
        if loop.kind == "for":
            if len(parts) != 3:
                return False  # a range for
            cond, step = (parts[1], parts[2] - 2), (parts[2], b - 1)
        else:
            cond, step = (a + 1, b - 1), None
        if cond[0] > cond[1]:
            return False
        watched = set()
        conjuncts = self.conjuncts(t, cond[0], cond[1])
        n = 0
        while n < len(conjuncts) and self.watch_ask(body, *conjuncts[n]) == "alive":
            watched.add(body.locals[self.asked[0]].origin or "")
            n += 1
        if not n:
            return False
        stmt = loop.parts["body"]
        fresh = set(scan_locals(body.code, stmt.start, stmt.end)) - {
            k for k in body.locals if k not in scan_locals(body.code, stmt.start, stmt.end)}
        saved_allowed, saved_this = body.allowed, body.watched_this
        body.allowed = saved_allowed | fresh | (watched - {"this"})
        body.watched_this = saved_this or "this" in watched
        try:
            spans = conjuncts[n:] + ([step] if step and step[0] <= step[1] else []) + [(stmt.start, stmt.end)]
            return all(body.touches(lo, hi) is None for lo, hi in spans)
        finally:
            body.allowed, body.watched_this = saved_allowed, saved_this

    def watched_loop(self, body, loop):
        """A loop over a local list of watches, each round taking its
        element anew from its watch (watch.Component(), or a lookup that
        is given the watch: ListedGroup(this, watch)): an element that a
        handler freed is nullptr then, so what the round reads of it, and of
        what it was cast to, is live. What else the loop reads must be
        covered as always (this object's parts in a frame of it).

            std::deque<TFreeWatch> items = ...;
            for (const TFreeWatch& watch : items) {
              auto* c = static_cast<TControl*>(watch.Component());
              if (!c) continue;
              ... c ...
            }
        """
        if loop.kind != "for":
            return False
        code = body.code
        t, m = code.t, code.m
        a, b = loop.parts["cond"]
        watch_list = lambda name: name in body.locals and body.locals[name].kind == "watch" and not \
            body.locals[name].answer
        fresh = set()
        head = [x.text for x in t[a + 1:b]]
        if ":" in head:
            k = a + 1 + head.index(":")
            if not (k + 2 == b and t[k + 1].kind == "id" and watch_list(t[k + 1].text)):
                return False
            fresh.add(t[k - 1].text)
        else:
            # for (auto w = list.rbegin(); w != list.rend(); ++w)
            if not (t[a + 1].text == "auto" and t[a + 2].kind == "id" and t[a + 3].text == "=" and
                    t[a + 4].kind == "id" and watch_list(t[a + 4].text) and t[a + 5].text == "." and
                    t[a + 6].text in ("begin", "rbegin", "cbegin", "crbegin")):
                return False
            fresh.add(t[a + 2].text)
        stmt = loop.parts["body"]
        # The locals the body takes anew from the watch, in order.
        for k in range(stmt.start, stmt.end + 1):
            x = t[k]
            if x.kind != "id" or x.text not in body.locals or t[k + 1].text not in ("=", "{", "("):
                continue
            if not (t[k - 1].kind == "id" or t[k - 1].text in ("*", "&", ">")) or t[k - 1].text in ("return",):
                continue
            j = k + 2
            init = []
            end = m[k + 1] if t[k + 1].text in ("(", "{") else None
            while j < stmt.end and (end is None and t[j].text not in (";", ")") or end is not None and j < end):
                if t[j].text in ("(", "[", "{") and j in m and end is None:
                    init.extend(range(j, m[j] + 1))
                    j = m[j] + 1
                    continue
                init.append(j)
                j += 1
            words = [t[i].text for i in init]
            names = {w for w in words if w in fresh}
            if not names:
                continue
            # Taken from the watch, a cast of a fresh one, or what a fresh
            # one holds now (a live component's references are to live
            # ones: each is told of the other's free).
            taken = "Component" in words or any(
                t[i].kind == "id" and t[i + 1].text == "(" and re.match(r"(Listed|Watched|Component)", t[i].text)
                for i in init) or words[:1] in (["dynamic_cast"], ["static_cast"]) or words == [next(iter(names))] \
                or (len(words) >= 3 and words[0] in fresh and words[1] == "->")
            if taken:
                fresh.add(x.text)
        saved = body.allowed
        body.allowed = saved | fresh
        try:
            return body.touches(loop.start, loop.end) is None
        finally:
            body.allowed = saved

    def refound_loop(self, body, loop):
        """A loop, in a frame of this object, over a local copy of a list,
        whose body looks each element up in this object's list before it
        touches it (an element that a handler freed has left the list and
        is passed over; a free of this object ends the frame):

            for (T* c : copy) {
              if (std::find(FList.begin(), FList.end(), c) == FList.end()) continue;
              ... c ...
            }
            for (T* c : copy)
              if (HoldsChild(c) && ...) c->...;
        """
        if not body.frame_ok or loop.kind != "for":
            return False
        code = body.code
        t, m = code.t, code.m
        a, b = loop.parts["cond"]
        colon = None
        k = a + 1
        while k < b:
            if t[k].text in ("(", "[", "{"):
                k = m[k] + 1
                continue
            if t[k].text == ":":
                colon = k
                break
            k += 1
        if colon is None or t[colon - 1].kind != "id":
            return False
        var = t[colon - 1].text
        if colon + 2 == b and t[colon + 1].kind == "id":
            copy = t[colon + 1].text
            if copy not in body.locals or not self.copied_local(body, copy):
                return False
        elif not self.temporary_copy(body, colon + 1, b - 1):
            return False
        stmt = loop.parts["body"]
        items = [x for x in stmt.parts["items"]] if stmt.kind == "block" else [stmt]
        mentions = lambda x, y: any(t[i].text == var and t[i - 1].text not in (".", "->", "::") for i in range(x, y + 1))
        saved = body.allowed
        try:
            for n, s in enumerate(items):
                if not mentions(s.start, s.end):
                    if body.touches(s.start, s.end) is not None:
                        return False
                    continue
                if s.kind != "if" or "else" in s.parts:
                    return False
                ca, cb = s.parts["cond"]
                then = s.parts["then"]
                # Passed over when it left the list ("if (absent) continue;"),
                # or touched only when it is still there ("if (present &&
                # ...) ..."): the lookup comes first, and its answer decides.
                conjuncts = [(ca + 1, cb - 1)] if then.kind == "continue" else self.conjuncts(t, ca + 1, cb - 1)
                if not conjuncts or self.looks_up(body, conjuncts[0], var) != (
                        "absent" if then.kind == "continue" else "present"):
                    return False
                body.allowed = saved | {var}
                for lo, hi in conjuncts[1:]:
                    if body.touches(lo, hi) is not None:
                        return False
                if then.kind == "continue":
                    rest = items[n + 1:]
                    return all(body.touches(r.start, r.end) is None for r in rest)
                if body.touches(then.start, then.end) is not None:
                    return False
                return not any(mentions(r.start, r.end) for r in items[n + 1:]) and all(
                    body.touches(r.start, r.end) is None for r in items[n + 1:])
            return True
        finally:
            body.allowed = saved

    @staticmethod
    def operands(t, a, b, joiner):
        """The operands of a top-level joiner (&& or ||) in tokens a..b, or
        None when the other one joins at the top level too."""
        out, depth, start = [], 0, a
        for k in range(a, b + 1):
            x = t[k].text
            if x in ("(", "[", "{"):
                depth += 1
            elif x in (")", "]", "}"):
                depth -= 1
            elif depth == 0 and x in ("&&", "||"):
                if x != joiner:
                    return None
                out.append((start, k - 1))
                start = k + 1
        out.append((start, b))
        return out

    @classmethod
    def conjuncts(cls, t, a, b):
        """The operands of a top-level && in tokens a..b."""
        return cls.operands(t, a, b, "&&") or [(a, b)]

    def looks_up(self, body, span, var):
        """Whether tokens span ask whether var is still in a list of this
        object, and what their truth says: "present", "absent", or None when
        they ask no such thing. The asks: std::find over a member's range
        compared with its end (== absent, != present), a method of this
        object's that takes it (HoldsChild, Contains...: present; negated
        with !: absent), or its index (IndexOf... >= 0, > -1, != -1:
        present; < 0, == -1: absent)."""
        t, m = body.code.t, body.code.m
        a, b = span
        while t[a].text == "(" and m.get(a) == b:
            a, b = a + 1, b - 1
        words = [x.text for x in t[a:b + 1]]
        if var not in words:
            return None
        if "find" in words:
            k = words.index("find") + a
            if not (t[k + 1].text == "(" and t[k + 2].text in body.members and t[k + 2].text not in body.locals and
                    t[k + 3].text == "." and t[k + 4].text == "begin" and t[k + 5].text == "(" and
                    t[k + 6].text == ")" and t[k + 7].text == ","):
                return None
            member = t[k + 2].text
            close = m[k + 1]
            if not any(t[i].text == var for i in range(k + 2, close)):
                return None
            rest = [x.text for x in t[close + 1:b + 1]]
            if rest == ["==", member, ".", "end", "(", ")"]:
                return "absent"
            if rest == ["!=", member, ".", "end", "(", ")"]:
                return "present"
            return None
        neg = t[a].text == "!"
        k = a + 1 if neg else a
        if not (t[k].kind == "id" and t[k + 1].text == "(" and t[k].text in body.members and
                any(t[i].text == var for i in range(k + 2, m[k + 1]))):
            return None
        rest = [x.text for x in t[m[k + 1] + 1:b + 1]]
        if re.match(r"(Holds|Contains|Listed|Has)", t[k].text) and not rest:
            return "absent" if neg else "present"
        if re.match(r"IndexOf", t[k].text) and not neg:
            if rest in (["<", "0"], ["==", "-", "1"]):
                return "absent"
            if rest in ([">=", "0"], [">", "-", "1"], ["!=", "-", "1"]):
                return "present"
        return None

    def temporary_copy(self, body, a, b):
        """Whether tokens a..b (a loop's range) make a copy of a member list
        of this object: std::vector<T>(FMember)."""
        t, m = body.code.t, body.code.m
        if [x.text for x in t[a:a + 4]] != ["std", "::", "vector", "<"]:
            return False
        k = a + 3
        depth = 0
        while k <= b:
            depth += {"<": 1, ">": -1, ">>": -2}.get(t[k].text, 0)
            if depth <= 0:
                break
            k += 1
        return k + 3 == b and t[k + 1].text == "(" and m.get(k + 1) == b and t[k + 2].text in body.members and \
            t[k + 2].text not in body.locals

    def copied_local(self, body, name):
        """Whether a local list is a copy (not a reference to one)."""
        t = body.code.t
        scope = body.function or body.scope
        start = scope.head if scope.head is not None else scope.open
        for k in range(start, scope.close):
            if t[k].text == name and t[k + 1].text in ("=", "{", "(", ";") and (
                    t[k - 1].kind == "id" or t[k - 1].text == ">"):
                return True
            if t[k].text == name and t[k - 1].text in ("&", "&&"):
                return False
        return False

    def ends_of(self, place, body, items):
        """The locals of a block left after the call whose end may touch an
        object: made with arguments that touch one, of a class not known
        to leave a freed component alone."""
        t = place.code.t
        for s in items:
            if s.kind != "expr":
                continue
            x = t[s.start]
            if not (x.kind == "id" and re.match(r"T[A-Z]\w*$", x.text) and t[s.start + 1].kind == "id"):
                continue
            if x.text in HARMLESS_ENDS or t[s.start + 2].text not in ("(", "{"):
                continue
            if self.watched_end(place.code, body, x.text):
                continue
            if body.touches(s.start + 2, s.end) is not None:
                raise Fault(f"the end of the local {t[s.start + 1].text} ({x.text}) runs after it")

    def watched_end(self, code, body, name):
        """Whether a class ends by touching nothing unless a watch of its
        own says that what it touches lives: its destructor is
        "if (... && !Watch.Freed() && ...) ...;" alone, or begins with
        "if (Watch.Freed()) return;" (Gone() of a TLifeWatch likewise).

            struct TFormDone {
              TForm* F;
              TFreeWatch Watch;
              ~TFormDone() {
                if (!Watch.Freed()) F->Free();
              }
            };
        """
        found = self.destructor(code, name, body.function or body.scope)
        if found is None:
            return False
        dcode, dtor, hcode, holder = found
        ht, t = hcode.t, dcode.t
        # The class's watches: its fields of a watch type.
        watches = set()
        for k in range(holder.open + 1, holder.close):
            if ht[k].text in WATCH_TYPES and ht[k + 1].kind == "id" and ht[k + 2].text in (";", ","):
                watches.add(ht[k + 1].text)
        items = [i for i in dcode.block(dtor.open).parts["items"] if i.kind != "empty"]
        if not items or items[0].kind != "if" or "else" in items[0].parts:
            return False
        a, b = items[0].parts["cond"]

        def asks(lo, hi, neg):
            cond = [x.text for x in t[lo:hi + 1]]
            return len(cond) == 5 + neg and (cond[0] == "!") == bool(neg) and cond[neg] in watches and \
                cond[neg + 1] == "." and cond[neg + 2] in ("Freed", "Gone") and cond[neg + 3:] == ["(", ")"]

        # Alone, it runs only while the watch says its object lives.
        if any(asks(lo, hi, 1) for lo, hi in self.conjuncts(t, a + 1, b - 1)):
            return len(items) == 1
        then = items[0].parts["then"]
        return asks(a + 1, b - 1, 0) and ends_flow(then, t, ("return",)) and (
            then.kind == "return" or len([i for i in then.parts["items"] if i.kind != "empty"]) == 1)

    def destructor(self, code, name, scope):
        """The destructor of a class named name: one of a class defined in
        the function itself, else the product's (in its class or as
        NAME::~NAME): (its file's code, its scope, the class's file's code,
        the class's scope), or None."""
        local = next((s for s in code.o.scopes if s.kind == "function" and s.name == "~" + name and
                      scope.open < s.open < scope.close), None)
        if local is not None:
            return (code, local, code, local.parent) if local.parent is not None else None
        if name not in self.destructors:
            dtor = holder = None
            for path in self.files:
                other = self.code(path)
                for sc in other.o.scopes:
                    if dtor is None and sc.kind == "function" and sc.name in ("~" + name, name + "::~" + name):
                        dtor = (other, sc)
                    if holder is None and sc.kind == "class" and sc.name == name:
                        holder = (other, sc)
            self.destructors[name] = dtor + holder if dtor and holder else None
        return self.destructors[name]

    def end(self, place, body):
        """The call is its body's last act (or its way after a free ends)."""
        scope = body.scope
        kind = "free-stop" if self.watched else "last-act"
        # A stop on a free of the method's own object outside a frame of it:
        # the method ends early and tells its caller nothing, so its callers
        # are bound as by a last act.
        selfish = kind == "free-stop" and not body.frame_ok and not body.lifelong and (any(
            body.own_object(body.locals[w].origin or "") for w in self.watches if w in body.locals) or (
            self.answer_asked and body.own_object(place.root)))
        if scope.kind == "function":
            return Verdict(kind, "self" if selfish else "walk" if kind == "last-act" and self.walked else "")
        code = place.code
        t = code.t
        arg = argument_of(code, scope)
        if arg is None:
            h = scope.head
            if t[h - 1].text == "=" and t[h - 2].kind == "id" and t[h - 3].text in ("auto", "&", "&&"):
                return self.local_function(place, scope, t[h - 2].text)
            return Verdict("handler")
        name, paren, _ = arg
        if name in HANDLER_TAKERS:
            return Verdict("handler", f"given to {name}")
        if name in PASS_THROUGH or name in RUNS or name in FRAMES or name in FRAME_HELPERS:
            # The helper runs the lambda now and touches nothing after it
            # (a run or a frame on another object than the call's): the
            # call stands at the helper's.
            if kind == "free-stop" and (not selfish or name in FRAMES or name in FRAME_HELPERS):
                # A frame's stop ends its caller's frame too (InOwnFrame).
                return Verdict(kind)
            verdict = self.act_at(place, paren, body.frame_ok)
            if selfish and verdict.kind in ("last-act", "free-stop"):
                return Verdict("free-stop", "self")
            if body.frame_ok and (name in FRAMES or name in FRAME_HELPERS) and verdict.kind == "last-act":
                # In a frame of this object, and after it nothing but this
                # object and its parts is touched: a free of this object
                # ends the frame.
                return Verdict("frame", FRAME_END)
            return verdict
        raise Fault(f"in a lambda given to {name or 'a call'}, which the check does not know")

    def act_at(self, place, paren, frame_ok=False):
        """The call at paren (a helper running a lambda, a local lambda's
        call) stands for the call: its verdict."""
        code = place.code
        sub = Place(code, paren)
        sub.receiver = place.receiver
        sub.root = place.root
        if sub.callable.kind not in ("function", "lambda"):
            return Verdict("fault", "not in a function")
        body = Body(self, code, sub.callable)
        covered = self.covered(sub, body)
        if covered:
            return covered
        body.frame_ok = frame_ok or self.in_own_frame(sub, body)
        return self.after(sub, body, paren)

    def local_function(self, place, lam, name):
        """A lambda kept in a local: each call of it is the act; kept as a
        handler when it is only handed on."""
        code = place.code
        t = code.t
        outer = next((s for s in code.o.enclosing(lam.head) if s.kind in ("function", "lambda")), None)
        if outer is None:
            raise Fault("a lambda outside a function")
        verdicts = []
        handed = False
        for k in range(lam.close + 1, outer.close):
            if t[k].text == name and t[k - 1].text not in (".", "->", "::"):
                if t[k + 1].text == "(":
                    verdicts.append(self.act_at(place, k + 1))
                else:
                    handed = True
        if not verdicts:
            if handed:
                return Verdict("handler")
            raise Fault(f"the local {name} is never called")
        for v in verdicts:
            if v.kind == "fault":
                return v
        for v in verdicts:
            if v.kind != "last-act":
                return v
        return verdicts[0]


# ---------------------------------------------------------------------------
# Declarations: which methods carry the annotation, and the classes' bases.

class Declarations:
    def __init__(self, checker):
        self.checker = checker
        self.records = collections.defaultdict(list)  # qualified name -> [(annotated, virtual, file, line)]
        self.bases = collections.defaultdict(set)     # class -> base names
        self.members = collections.defaultdict(set)   # class -> member names (methods and fields)
        self.frame_only = set()                       # methods marked VANTREL_FRAME_ONLY
        self.field_types = {}                         # class::field -> the names in its type
        self.answer_types = {}                        # class::method -> the names in the type it answers
        for path in checker.files:
            self._read(path)
        # A function of a namespace defined outside it (N::F) is named as
        # the compiler's notes name it, without its namespace.
        for name in [n for n in self.records if without_namespaces(n) != n]:
            self.records[without_namespaces(name)].extend(self.records.pop(name))
        self.frame_only = {without_namespaces(n) for n in self.frame_only}

    def _read(self, path):
        code = self.checker.code(path)
        o, t = code.o, code.t
        for s in [o.root] + o.scopes:
            if s.kind == "namespace" and s.name:
                NAMESPACES.add(s.name)
            if s.kind not in ("namespace", "class"):
                continue
            if s.kind == "class" and s.name:
                self.bases[s.name] |= set(s.bases)
            self._declarations(code, s)

    def _declarations(self, code, scope):
        o, t, m = code.o, code.t, code.m
        prefix = o.qualified(scope) if scope.kind == "class" else ""
        if scope.kind == "class":
            prefix = scope.name
            p = scope.parent
            while p is not None:
                if p.kind == "class" and p.name:
                    prefix = p.name + "::" + prefix
                p = p.parent
        k = scope.open + 1
        end = scope.close
        start = k
        while k < end:
            x = t[k].text
            if x in ("public", "private", "protected") and k + 1 < end and t[k + 1].text == ":":
                k += 2
                start = k
                continue
            if x == "{":
                inner = o.scope_of_open.get(k)
                if inner is None or inner.kind == "init":
                    # A field's value in braces: the declaration goes on.
                    k = m[k] + 1
                    continue
                if inner.kind == "function":
                    self._record(code, prefix, start, k, inner)
                k = m[k] + 1
                if t[k].text == ";" if k < end else False:
                    k += 1
                start = k
                continue
            if x in ("(", "["):
                k = m[k] + 1
                continue
            if x == ";":
                self._record(code, prefix, start, k, None)
                k += 1
                start = k
                continue
            k += 1

    def _record(self, code, prefix, a, b, body):
        t, m = code.t, code.m
        words = [x.text for x in t[a:b]]
        # A field's value (after "=", or in braces) says nothing of what is
        # declared: a call in it does not make the declaration a method's.
        head = []
        k = a
        while k < b and not (t[k].text == "=" and t[k - 1].text != "operator") and not (
                t[k].text == "{" and body is None):
            head.append(t[k].text)
            if t[k].text in ("(", "[") and k in m:
                head.extend(x.text for x in t[k + 1:m[k] + 1])
                k = m[k]
            k += 1
        if "(" not in head:
            if prefix and words and words[0] not in ("using", "friend", "typedef", "class", "struct", "enum",
                                                     "union", "template", "static_assert"):
                self._fields(code, prefix, a, b)
            return
        name = body.name if body is not None else ""
        if not name:
            # A declaration: the name before the first parameter list that
            # is not an attribute's, a macro's or a template's.
            k = a
            while k < b:
                if t[k].text == "(" and t[k - 1].kind == "id" and t[k - 1].text not in (
                        "alignas", "decltype", "noexcept", "__attribute__", "deprecated") and t[k - 2].text != "[[":
                    name = code.o._name_before(k)
                    break
                if t[k].text in ("(", "["):
                    k = m[k]
                k += 1
        if not name:
            return
        full = name if "::" in name and not prefix else (prefix + "::" + name if prefix else name)
        if prefix and "::" in name:
            full = prefix + "::" + name.split("::")[-1]
        annotated = ANNOTATION in words
        virtual = "virtual" in words or "override" in words or "final" in words
        self.records[full].append((annotated, virtual, t[a].file, t[a].line, OWN_ANNOTATION in words))
        # The names in what a method answers (its type before its name).
        answer = []
        k = a
        while k < b and t[k].text != "(":
            if t[k].text == "[" and t[k + 1].text == "[" and k in m:
                k = m[k] + 1
                continue
            if t[k].kind == "id" and t[k].text not in (ANNOTATION, OWN_ANNOTATION, FRAME_ANNOTATION) and \
                    t[k + 1].text != "::":
                answer.append(t[k].text)
            k += 1
        if answer and "::" in full:
            self.answer_types.setdefault(full, tuple(answer[:-1]))
        if FRAME_ANNOTATION in words:
            self.frame_only.add(full)
        cls, _, member = full.rpartition("::")
        if cls:
            self.members[cls].add(member)

    def _fields(self, code, prefix, a, b):
        """The names a field declaration in a class declares, with the names
        in their type."""
        t, m = code.t, code.m
        k = a
        last = None
        types = [x.text for x in t[a:b] if x.kind == "id"]
        while k <= b:
            x = t[k].text
            if x in ("(", "[", "{") and k in m:
                if x == "[" and last is not None:
                    self.members[prefix].add(last)
                    last = None
                k = m[k] + 1
                continue
            if x == "<":
                depth = 0
                while k <= b:
                    depth += {"<": 1, ">": -1, ">>": -2}.get(t[k].text, 0)
                    if depth <= 0:
                        break
                    k += 1
                k += 1
                continue
            if x in ("=", ",", ";", ":") and last is not None:
                self.members[prefix].add(last)
                self.field_types[prefix + "::" + last] = tuple(n for n in types if n != last)
                last = None
                if x in ("=", ":"):
                    # Skip the first value or the bit width.
                    while k <= b and t[k].text not in (",", ";"):
                        if t[k].text in ("(", "[", "{") and k in m:
                            k = m[k]
                        k += 1
                    continue
            elif t[k].kind == "id":
                last = x
            k += 1

    def field_type(self, classes, name):
        for c in classes:
            found = self.field_types.get(c + "::" + name)
            if found is not None:
                return found
        return ()

    def answer_type(self, classes, name):
        """The names in the type a method of one of classes answers, or ()."""
        for c in classes:
            found = self.answer_types.get(c + "::" + name)
            if found is not None:
                return found
        return ()

    def is_component(self, types):
        """Whether a declared type names a component class."""
        return any(n == "TComponent" or "TComponent" in self.ancestors(n) for n in types)

    def members_of(self, classes):
        out = set()
        for c in classes:
            out |= self.members.get(c, set())
        return out

    def annotated(self, name):
        return any(r[0] for r in self.records.get(name, ()))

    def own_marked(self, name):
        return any(r[4] for r in self.records.get(name, ()))

    def ancestors(self, cls, seen=None):
        seen = set() if seen is None else seen
        for b in self.bases.get(cls, ()):
            if b not in seen:
                seen.add(b)
                self.ancestors(b, seen)
        return seen

    def overridden(self, name):
        """The virtual methods that name overrides: [qualified name]."""
        cls, _, member = name.rpartition("::")
        if not cls:
            return []
        return sorted(a + "::" + member for a in self.ancestors(cls)
                      if any(r[1] for r in self.records.get(a + "::" + member, ())))

    def family(self, name):
        """The virtual methods of the same name that name overrides or that
        override it: [qualified name]."""
        cls, _, member = name.rpartition("::")
        if not cls or not any(r[1] for r in self.records.get(name, ())):
            return []
        out = []
        for a in self.ancestors(cls):
            q = a + "::" + member
            if any(r[1] for r in self.records.get(q, ())):
                out.append(q)
        for c in list(self.bases):
            if cls in self.ancestors(c) and member in self.members.get(c, ()):
                out.append(c + "::" + member)
        return sorted(set(out))


# ---------------------------------------------------------------------------

NAMESPACES = {"{anonymous}", "std"}


def short_name(signature):
    """TStringList::Changed from 'virtual void TStringList::Changed()', the
    namespaces left out (as the outline names functions)."""
    return without_namespaces(_short_name(signature))


def _short_name(signature):
    sig = re.sub(r" \[with .*\]$", "", signature)
    depth = 0
    end = None
    for i, ch in enumerate(sig):
        if ch == "(" and depth == 0:
            end = i
            if sig[max(0, i - 8):i].endswith("operator"):
                continue
            break
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
    head = sig[:end] if end is not None else sig
    depth = 0
    cut = 0
    for i, ch in enumerate(head):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == " " and depth == 0:
            cut = i + 1
    name = head[cut:].lstrip("*&")
    return re.sub(r"<[^<>]*>", "", re.sub(r"<[^<>]*>", "", name))


def without_namespaces(name):
    """A qualified name without the namespaces it begins with (as
    short_name names a callee)."""
    parts = name.split("::")
    while len(parts) > 1 and parts[0] in NAMESPACES:
        parts.pop(0)
    return "::".join(parts)


def caller_name(checker, place):
    fn = place.function
    name = checker.code(place.code.o.tokens[place.paren].file).o.qualified(fn) if fn else "(file)"
    name = without_namespaces(name)
    if place.callable is not fn and place.initializer_of is None:
        name += " lambda"
    return name


class Call:
    __slots__ = ("kind", "where", "key", "caller", "function", "callee", "verdict", "static", "own", "part", "place",
                 "after", "framed")

    def __init__(self, **kw):
        self.place = None
        self.after = None  # what follows a covered call of a walk's method, in its frame
        self.framed = False  # its function is its object's message handling
        for k, v in kw.items():
            setattr(self, k, v)


def event_label(verdict):
    if verdict.kind == "fault":
        return verdict.text()
    if verdict.kind == "last-act":
        return "event"
    return "event, " + (verdict.why if verdict.kind == "handler" and verdict.why else verdict.kind)


# ---------------------------------------------------------------------------
# The resume at the end of a method: a caller that runs a frame of its own
# object goes on after a call of another object's method because that
# method resumes the caller's frame after the handlers it ran (a handler
# that freed the caller's object then ends the caller's frame there).

# Lambdas that a call runs before it returns.
RUN_NOW = FRAMES | set(PASS_THROUGH) | RUNS | set(FRAME_HELPERS)
# What a method leaves its caller's frame: "resumes" (every way out
# resumes it: what ran before the call is resumed too), "keeps" (every
# handler it runs is followed by a resume: a frame resumed before the call
# still is after it) or "leaves" (a way out follows a handler with no
# resume after it).
RESUME_CLASSES = ("resumes", "keeps", "leaves")
# A way that cannot be taken.
UNREACHED = object()


def join_ways(*states):
    """The state where ways meet: unresumed (the place of the call that may
    have run a handler) when any way is, else resumed (None)."""
    reached = [s for s in states if s is not UNREACHED]
    if not reached:
        return UNREACHED
    return next((s for s in reached if s is not None), None)


class Flow:
    __slots__ = ("out", "exits", "breaks", "continues")

    def __init__(self, out):
        self.out = out        # the state where the statement ends, or UNREACHED
        self.exits = []       # (state, token) at each return
        self.breaks = []
        self.continues = []

    def take(self, other):
        self.exits += other.exits
        self.breaks += other.breaks
        self.continues += other.continues


class Resumes:
    """Follows each marked method's ways (its lambdas that run at once
    included) with one state: resumed, or unresumed since a call that may
    have run a handler without resuming the innermost frame at its end.

    Such a call is InOwnFrame on the way where it answered true (its false
    way resumes; the branch that its answer leads to there, asked at once
    or kept in a bool, begins resumed), InDispatchFrame, and a call of a
    method that may return unresumed ("leaves"). A call resumes when it is
    dispatch_frames::Resume(), an event's (the handler's return resumes
    the innermost frame), or of a method that resumes on every way out; a
    method that resumes after each handler it runs ("keeps") leaves the
    state as it was. A call through a base names every override of it,
    and the least of them counts. A method is classed by following its
    body from an unresumed start ("resumes" when every way out is resumed)
    and from a resumed one ("keeps"), each class first assumed and taken
    back until none changes. A lambda given to an event or kept as a handler
    runs later: nothing of it counts at its place; one kept in a local runs
    at each call of it; one given to a call the check does not know may run
    or not."""

    def __init__(self, checker, located):
        self.checker = checker
        self.decl = checker.decl
        # The calls the compiler named, by file: {id(code): {close: (kind, callee, static)}}.
        self.calls = collections.defaultdict(dict)
        self.codes = {}
        for place, kind, callee, static in located:
            code = place.code
            self.codes[id(code)] = code
            self.calls[id(code)][code.m[place.paren]] = (kind, callee, static)
        self.sorted_calls = {k: sorted(v) for k, v in self.calls.items()}
        self.lambdas = {}
        self.resume_points = {}
        self.blocks = {}
        self.event_cache = {}
        # The marked methods and their bodies.
        decl = self.decl
        marked = {n for n, rs in decl.records.items() if any(r[0] or r[4] for r in rs)} | set(decl.frame_only)
        marked -= FRAMES
        self.bodies = collections.defaultdict(list)
        for path in checker.files:
            code = checker.code(path)
            for s in code.o.scopes:
                if s.kind == "function" and s.close is not None:
                    name = without_namespaces(code.o.qualified(s))
                    if name in marked:
                        self.bodies[name].append((code, s))
        self.descendants = collections.defaultdict(set)
        for cls in list(decl.bases):
            for a in decl.ancestors(cls):
                self.descendants[a].add(cls)
        self.cls = {name: "resumes" for name in self.bodies}
        self.reasons = {}
        self.family_cache = {}
        changed = True
        while changed:
            changed = False
            for name in sorted(self.bodies):
                found, reason = self.classify(name)
                if RESUME_CLASSES.index(found) > RESUME_CLASSES.index(self.cls[name]):
                    self.cls[name] = found
                    self.reasons[name] = reason
                    changed = True

    # -- what a call leaves

    def family(self, callee, static):
        """The methods a call may run: the one named, and (not named with
        its class) every override of it."""
        key = (callee, static)
        if key not in self.family_cache:
            names = [callee]
            cls, _, member = callee.rpartition("::")
            if cls and not static:
                names += sorted(d + "::" + member for d in self.descendants.get(cls, ())
                                if member in self.decl.members.get(d, ()))
            self.family_cache[key] = names
        return self.family_cache[key]

    def callee_class(self, callee, static):
        """What a call of a marked method leaves its caller's frame."""
        if callee in FRAMES:
            return "leaves"
        known = [self.cls[n] for n in self.family(callee, static) if n in self.cls]
        if not known:
            return "leaves"
        return max(known, key=RESUME_CLASSES.index)

    # -- the events of an expression

    def lambdas_of(self, code):
        key = id(code)
        if key not in self.lambdas:
            self.lambdas[key] = sorted((s for s in code.o.scopes if s.kind == "lambda" and s.head is not None),
                                       key=lambda s: s.head)
        return self.lambdas[key]

    def resumes_of(self, code):
        """The places of dispatch_frames::Resume() in a file (their ")")."""
        key = id(code)
        if key not in self.resume_points:
            t = code.t
            self.resume_points[key] = [k + 2 for k in range(2, len(t) - 2) if t[k].text == "Resume" and
                                       t[k + 1].text == "(" and t[k + 2].text == ")" and t[k - 1].text == "::" and
                                       t[k - 2].text == "dispatch_frames"]
        return self.resume_points[key]

    def local_lambda(self, code, lam):
        """The name of the local a lambda is kept in (auto f = [&] {...}),
        or None."""
        t = code.t
        h = lam.head
        if t[h - 1].text == "=" and t[h - 2].kind == "id" and t[h - 3].text in ("auto", "&", "&&", "const"):
            return t[h - 2].text
        return None

    def events(self, code, a, b, ctx):
        """What runs in tokens a..b that counts, in order: [(place, what,
        payload)]. A lambda written there counts as a whole (at its end)."""
        key = (id(code), a, b, ctx.key)
        if key in self.event_cache:
            return self.event_cache[key]
        t, m = code.t, code.m
        lams = self.lambdas_of(code)
        i = bisect.bisect_left([s.head for s in lams], a) if lams else 0
        inner = []
        while i < len(lams) and lams[i].head <= b:
            s = lams[i]
            if not inner or s.head > inner[-1].close:
                inner.append(s)
            i += 1
        inside = lambda k: any(s.head <= k <= s.close for s in inner)
        out = []
        for s in inner:
            if self.local_lambda(code, s) is not None:
                continue  # it runs at each call of it
            arg = argument_of(code, s)
            if arg and arg[0] in RUN_NOW:
                out.append((s.close, "run", s))
            elif arg and arg[0] in HANDLER_TAKERS:
                continue
            elif not arg and t[s.head - 1].text == "=" and re.match(r"F?On[A-Z]", t[s.head - 2].text):
                continue  # given to an event as its handler
            else:
                out.append((s.close, "maybe", s))
        calls = self.sorted_calls.get(id(code), [])
        lo = bisect.bisect_left(calls, a)
        for close in calls[lo:bisect.bisect_right(calls, b)]:
            if not inside(close):
                out.append((close, "call", self.calls[id(code)][close]))
        points = self.resumes_of(code)
        lo = bisect.bisect_left(points, a)
        for close in points[lo:bisect.bisect_right(points, b)]:
            if not inside(close):
                out.append((close, "resume", None))
        for k in range(a, b + 1) if ctx.local_lambdas else ():
            x = t[k]
            if x.kind == "id" and x.text in ctx.local_lambdas and t[k + 1].text == "(" and \
                    t[k - 1].text not in (".", "->", "::") and not inside(k):
                out.append((m[k + 1], "run", ctx.local_lambdas[x.text]))
        out.sort(key=lambda e: e[0])
        self.event_cache[key] = out
        return out

    def effect(self, code, a, b, state, ctx):
        """The state after tokens a..b run."""
        if state is UNREACHED or a > b:
            return state
        for place, what, payload in self.events(code, a, b, ctx):
            if what == "resume":
                state = None
            elif what == "call":
                kind, callee, static = payload
                if kind in ("event-call", "event-last-act"):
                    state = None
                else:
                    found = self.callee_class(callee, static)
                    if found == "resumes":
                        state = None
                    elif found == "leaves":
                        state = place
            elif what == "run":
                state = self.lambda_end(code, payload, state, ctx)
            else:  # a lambda that may run or not
                state = join_ways(state, self.lambda_end(code, payload, state, ctx))
        return state

    def lambda_end(self, code, lam, state, ctx):
        flow = self.flow(code, self.block(code, lam.open), state, ctx)
        return join_ways(flow.out, *(s for s, _ in flow.exits))

    def block(self, code, open_):
        key = (id(code), open_)
        if key not in self.blocks:
            self.blocks[key] = code.block(open_)
        return self.blocks[key]

    # -- the ways through a body

    def answered(self, code, a, b, ctx):
        """The InOwnFrame whose answer a condition (tokens a..b) asks: its
        "(" and the branch its false answer leads to ("then" or "else"),
        or None."""
        t, m = code.t, code.m
        neg = t[a].text == "!"
        k = a + 1 if neg else a
        if t[k].text == OWN_FRAME and t[k + 1].text == "(" and m[k + 1] == b:
            return m[k + 1], "then" if neg else "else"
        if k == b and t[k].text in ctx.answers:
            return ctx.answers[t[k].text], "then" if neg else "else"
        return None

    def flow(self, code, stmt, state, ctx):
        t, m = code.t, code.m
        kind = stmt.kind
        if state is UNREACHED:
            return Flow(UNREACHED)
        if kind == "block":
            f = Flow(state)
            for item in stmt.parts["items"]:
                if item.kind == "case":
                    f.out = join_ways(f.out, ctx.switch_state)
                inner = self.flow(code, item, f.out, ctx)
                f.take(inner)
                f.out = inner.out
            return f
        if kind in ("expr", "goto"):
            state = self.effect(code, stmt.start, stmt.end - 1, state, ctx)
            if kind == "goto":
                f = Flow(UNREACHED)
                f.exits.append((state, stmt.start))
                return f
            return Flow(state)
        if kind == "return":
            state = self.effect(code, stmt.start + 1, stmt.end - 1, state, ctx)
            f = Flow(UNREACHED)
            f.exits.append((state, stmt.start))
            return f
        if kind == "throw":
            return Flow(UNREACHED)
        if kind == "break":
            f = Flow(UNREACHED)
            f.breaks.append(state)
            return f
        if kind == "continue":
            f = Flow(UNREACHED)
            f.continues.append(state)
            return f
        if kind in ("empty", "case"):
            return Flow(state)
        if kind == "if":
            a, b = stmt.parts["cond"]
            after = self.effect(code, a + 1, b - 1, state, ctx)
            starts = {"then": after, "else": after}
            asked = self.answered(code, a + 1, b - 1, ctx)
            if asked is not None and after in (None, asked[0]):
                starts[asked[1]] = None
            f = Flow(UNREACHED)
            outs = []
            for role in ("then", "else"):
                branch = stmt.parts.get(role)
                if branch is None:
                    outs.append(starts[role])
                    continue
                inner = self.flow(code, branch, starts[role], ctx)
                f.take(inner)
                outs.append(inner.out)
            f.out = join_ways(*outs)
            return f
        if kind in ("for", "while", "do"):
            body = stmt.parts["body"]
            if kind == "do":
                head = (body.end + 1, stmt.end - 1)
            else:
                a, b = stmt.parts["cond"]
                head = (a + 1, b - 1)
            # The state where each round begins: the first's, joined with
            # the state where a round goes round again (its condition asked).
            entry = state if kind == "do" else self.effect(code, head[0], head[1], state, ctx)
            for _ in range(3):
                inner = self.flow(code, body, entry, ctx)
                again = self.effect(code, head[0], head[1], join_ways(inner.out, *inner.continues), ctx)
                grown = join_ways(entry, again)
                if (grown is None) == (entry is None):
                    break
                entry = grown
            f = Flow(join_ways(entry if kind != "do" else UNREACHED, again, *inner.breaks))
            f.exits += inner.exits
            return f
        if kind == "switch":
            a, b = stmt.parts["cond"]
            after = self.effect(code, a + 1, b - 1, state, ctx)
            saved = ctx.switch_state
            ctx.switch_state = after
            try:
                inner = self.flow(code, stmt.parts["body"], after, ctx)
            finally:
                ctx.switch_state = saved
            f = Flow(join_ways(inner.out, after, *inner.breaks))
            f.exits += inner.exits
            f.continues += inner.continues
            return f
        if kind == "try":
            body = self.flow(code, stmt.parts["body"], state, ctx)
            f = Flow(body.out)
            f.take(body)
            # A handler begins wherever the body may have raised.
            seen = join_ways(state, body.out, *(s for s, _ in body.exits), *body.breaks, *body.continues)
            if seen is None and self.events(code, stmt.parts["body"].start, stmt.parts["body"].end, ctx):
                seen = self.first_unresumed(code, stmt.parts["body"], ctx)
            for h in stmt.parts["handlers"]:
                inner = self.flow(code, h, seen, ctx)
                f.take(inner)
                f.out = join_ways(f.out, inner.out)
            return f
        raise ValueError(f"unknown statement {kind}")

    def first_unresumed(self, code, body, ctx):
        """The first call in a try's body that may leave a handler
        unresumed: where a handler of the try may begin."""
        for place, what, payload in self.events(code, body.start, body.end, ctx):
            if what != "resume" and not (what == "call" and payload[0] in ("event-call", "event-last-act")):
                return place
        return None

    def resumed_after(self, place):
        """Whether the statement that holds a call is followed in its block
        by dispatch_frames::Resume()."""
        code = place.code
        t = code.t
        steps = code.path(self.block(code, place.callable.open), place.paren)
        if len(steps) < 2 or steps[-1][0] is None or steps[-1][0].kind != "expr":
            return False
        holder, role = steps[-2][0], steps[-1][1]
        if holder.kind != "block":
            return False
        items = holder.parts["items"]
        n = role[1] + 1
        if n >= len(items) or items[n].kind != "expr":
            return False
        k = items[n].start
        return [x.text for x in t[k:k + 6]] == ["dispatch_frames", "::", "Resume", "(", ")", ";"]

    # -- a method

    def context(self, code, fn):
        """What a body's ways need: its lambdas kept in locals, and its
        bools that keep an InOwnFrame's answer (name -> that call's ")")."""
        ctx = Context()
        ctx.key = (id(code), fn.open)
        t, m = code.t, code.m
        for lam in self.lambdas_of(code):
            if fn.open < lam.head < fn.close:
                name = self.local_lambda(code, lam)
                if name is not None:
                    ctx.local_lambdas[name] = lam
        stores = collections.defaultdict(list)
        for k in range(fn.open + 1, fn.close):
            if t[k].kind == "id" and t[k + 1].text in ("=", "(", "{") and t[k - 1].text not in (".", "->", "::"):
                if t[k + 1].text != "=" and t[k - 1].text != "bool":
                    continue
                nxt = t[k + 2]
                if nxt.text == OWN_FRAME and t[k + 3].text == "(":
                    stores[t[k].text].append(m[k + 3])
                elif t[k + 1].text == "=":
                    stores[t[k].text].append(None)
        ctx.answers = {name: places[0] for name, places in stores.items() if len(places) == 1 and
                       places[0] is not None}
        return ctx

    def ways_out(self, code, fn, start):
        """The ways out of a body that follow a handler with no resume:
        [(token of the way out, token of the call)]."""
        ctx = self.context(code, fn)
        flow = self.flow(code, self.block(code, fn.open), start, ctx)
        ways = list(flow.exits)
        if flow.out is not UNREACHED:
            ways.append((flow.out, fn.close))
        return [(k, s) for s, k in ways if s is not None and s is not UNREACHED]

    def classify(self, name):
        """What a method leaves its caller's frame, and its ways out that
        make it so: (class, [(code, way out, call)])."""
        worst, reason = "resumes", []
        for code, fn in self.bodies[name]:
            bad = self.ways_out(code, fn, None)
            if bad:
                worst = "leaves"
                reason += [(code, way, call) for way, call in bad]
            elif worst == "resumes" and self.ways_out(code, fn, -1):
                worst = "keeps"
        return worst, reason

    def faults(self, names):
        """The frame methods among names that may return unresumed."""
        out = []
        for name in sorted(names):
            if self.cls.get(name) != "leaves":
                continue
            code, way, call = self.reasons[name][0]
            t = code.t
            what = "its end" if t[way].text == "}" else f"line {t[way].line}"
            out.append(f"{t[way].file}:{t[way].line}: {name} does not resume its caller's frame at {what}, after "
                       f"line {t[call].line} may have run a handler")
        return out


class Context:
    __slots__ = ("key", "local_lambdas", "answers", "switch_state")

    def __init__(self):
        self.key = None
        self.local_lambdas = {}
        self.answers = {}
        self.switch_state = UNREACHED


def run(checker, notes):
    """The list's lines and the faults: ([line], [fault])."""
    decl = checker.decl = Declarations(checker)
    checker.frame_only = set(decl.frame_only)
    for note in notes:
        if note.kind == "frame-only":
            checker.frame_only.add(short_name(note.callee))
    seen = set()
    calls = []
    # Every call the compiler named, for the resumes: (place, kind, callee,
    # named with its class).
    located = []
    for note in notes:
        if note.kind == "event-call":
            key = (note.kind, note.file, note.line, note.col, note.context[1] if note.context else "")
            if key not in seen:
                seen.add(key)
                place = checker.locate(note)
                if place is not None and not getattr(place, "reference", False):
                    located.append((place, note.kind, "", False))
            continue
        key = (note.kind, note.file, note.line, note.col, note.context[1] if note.context else "")
        if key in seen:
            continue
        seen.add(key)
        place = checker.locate(note)
        if place is None:
            continue
        t = place.code.t
        caller = caller_name(checker, place)
        if note.kind == "event-last-act":
            if t[place.name].text == DOOR:
                place.of_door()
                callee = DOOR
            else:
                callee = place.receiver + t[place.name].text
            verdict = checker.classify(place, event=True)
            cls = caller.split("::")[0]
            if verdict.kind == "last-act" and cls in LIFELONG:
                # The application's own events: nothing frees the
                # application before the program ends.
                verdict = Verdict("lifelong")
            elif verdict.kind == "last-act" and (cls == "TThread" or "TThread" in decl.ancestors(cls)):
                # A thread freed inside its own synchronized call ends once
                # that call returned (TThread::FreeLater): its code goes on.
                verdict = Verdict("ends-later")
        else:
            callee = short_name(note.callee)
            if "::" not in callee and not place.receiver and place.callable.kind in ("function", "lambda") and not \
                    getattr(place, "reference", False):
                place.of_first_argument(Body(checker, place.code, place.callable).locals)
            verdict = checker.classify(place)
            if verdict.kind == "fault" and note.file.startswith(PROGRAM_FOLDER):
                # The program's own code goes on after the call: the
                # handlers that can run there are the program's own and the
                # library's links, and none of them frees a window, control
                # or component (a window's close hides it; the main window's
                # close ends the message loop, and the windows are freed
                # after it).
                verdict = Verdict("program")
        # A call named with its class (an inherited method's) binds to that
        # method alone; any other may reach each of its family.
        static = bool(re.match(r"^(this->)?[A-Za-z_]\w*::$", place.receiver))
        # A frame's call on the caller's own object (this, or the component
        # whose part it is) makes the caller a frame method when it binds.
        where_body = Body(checker, place.code, place.callable) if place.callable.kind in (
            "function", "lambda") and not getattr(place, "reference", False) else None
        own = note.kind == "own-frame" and where_body is not None and where_body.own_object(place.root)
        # A call on the caller's own object or a part of it: the frame that a
        # method which runs only as a frame runs in covers it.
        part = where_body is not None and where_body.part_of_this(place.root)
        if note.kind != "event-last-act" and verdict.kind == "last-act" and part and (
                where_body.thread or where_body.lifelong):
            # A thread's own code goes on with the thread, which outlives
            # it; the application and the screen live until the program
            # ends: a frame of their own, or a last act on them, binds no
            # caller.
            verdict = Verdict("ends-later" if where_body.thread else "lifelong")
        if not getattr(place, "reference", False):
            located.append((place, note.kind, callee, static))
        calls.append(Call(kind=note.kind, where=f"{note.file}:{note.line}", key=(note.file, note.line, caller, callee),
                          caller=caller, function=caller.replace(" lambda", ""), callee=callee, verdict=verdict,
                          static=static, own=own, part=part, place=place,
                          framed=place.function is not None and checker.message_handler(place.code, place.function)))
    # The methods whose last act binds their callers: those that end in an
    # event's call, and in turn those that end in a bound call.
    # InOwnFrame binds what follows it as a frame method's call does; the
    # frame methods (own) are those that run it on their own object, or end
    # in a call of one on it, and bind their callers.
    # (An event of its own object or a part at the end of a method that
    # runs only as a frame of it binds nothing past that frame.)
    live = {c.function for c in calls if c.kind == "event-last-act" and c.verdict.kind == "last-act" and not (
        c.function in checker.frame_only and c.part)} | FIRST_FRAMES
    own = set(FIRST_FRAMES)

    def reaches(names, name):
        """Whether a call of name may run a method of names: itself, or (a
        virtual call) an override in a class derived from its own."""
        if name in names:
            return True
        cls, _, member = name.rpartition("::")
        return bool(cls) and any(
            l.rpartition("::")[2] == member and cls in decl.ancestors(l.rpartition("::")[0]) for l in names)

    def binds(c):
        if c.kind not in ("last-act", "own-frame"):
            return True
        return c.callee in live if c.static else reaches(live, c.callee)

    def binds_own(c):
        """A call on the caller's own object of a frame method."""
        return c.own and (c.callee in own if c.static else reaches(own, c.callee))

    def ends_early(c):
        """A call after which its method stops when its own object was freed:
        the method's callers learn nothing of it, unless its answer tells
        whether the object lives."""
        return c.verdict.kind == "free-stop" and c.verdict.why == "self" and not LIVES.search(c.function) and (
            c.kind == "event-last-act" or binds(c))

    def ends_in_walk(c):
        """A call of a method that ends in a walk over its object's
        children, after which its caller ends too."""
        return c.after is not None and c.after.kind == "last-act"

    changed = True
    frame_bound = {}
    # The methods that run only as a frame of their object and end in a walk
    # over its children, looked up again (or watched) each: a last act on a
    # child, which the frame does not cover. Their callers run in that
    # frame; what follows each call there touches only the object and its
    # parts, or the caller ends in the walk too.
    walk_bound = set()
    while changed:
        changed = False
        for c in calls:
            bound = ends_early(c) or c.kind in ("last-act", "own-frame") and c.verdict.kind == "last-act" and binds(
                c) or ends_in_walk(c)
            if not bound:
                continue
            if c.function in checker.frame_only or ends_in_walk(c) and c.framed:
                # Its callers run in a frame of its object, which covers
                # the object and its parts; a last act on another object
                # would bind them past that frame. (So do the callers of a
                # message handling that ends in a walk.)
                if ends_in_walk(c) or not c.part and c.verdict.why == "walk":
                    if c.function not in walk_bound:
                        walk_bound.add(c.function)
                        changed = True
                elif not c.part:
                    frame_bound.setdefault(c.function, c)
                continue
            if c.function not in live:
                live.add(c.function)
                changed = True
            if c.function not in own and c.kind in ("last-act", "own-frame") and binds_own(c):
                own.add(c.function)
                changed = True
        for c in calls:
            if c.after is not None or c.verdict.kind not in ("frame", "message") or c.place is None:
                continue
            if not (c.callee in walk_bound if c.static else reaches(walk_bound, c.callee)):
                continue
            c.after = checker.after_in_frame(c.place)
            changed = True
            if c.after.kind == "fault":
                c.verdict = Verdict("fault", f"{c.after.why}, and {c.callee} ends in a walk over its object's "
                                             f"children, which may free any of them")
    # A caller that goes on in a frame of its own object after a call of
    # another object's method stands on that method's resume of its frame:
    # a frame method resumes it on every way out that follows a handler.
    resumes = Resumes(checker, located)
    for c in calls:
        if c.verdict.kind == "frame" and c.verdict.why == FRAME_END and c.kind != "event-last-act" and \
                resumes.callee_class(c.callee, c.static) == "leaves" and not resumes.resumed_after(c.place):
            c.verdict = Verdict("fault", f"its frame goes on after it, but {c.callee} may return without resuming "
                                         f"that frame after a handler")
    lines = {}
    faults = resumes.faults(n for n, rs in decl.records.items() if any(r[4] for r in rs) and n not in FIRST_FRAMES)
    for name, c in sorted(frame_bound.items()):
        faults.append(f"{c.where}: {name} runs only as a frame of its object but ends in a last act on another "
                      f"one ({c.callee}), which that frame does not cover")
    for c in calls:
        if c.kind == "event-last-act":
            label = event_label(c.verdict)
        elif c.kind == "frame-only":
            v = c.verdict
            if v.kind not in ("frame", "message", "fault") or v.why == FRAME_END:
                # (A last act at the end of a frame of another object, its
                # caller's, runs in no frame of its own object.)
                v = c.verdict = Verdict("fault", f"runs outside a frame of its object ({v.kind})")
            label = "frame-only, " + v.kind if v.kind != "fault" else v.text()
        elif not binds(c):
            label = "static, ends in no last act" if c.kind == "last-act" else "static, runs no frame of its own"
            c.verdict = Verdict("static")
        else:
            label = c.verdict.text()
            if c.verdict.kind == "handler" and c.verdict.why:
                label = "handler, " + c.verdict.why
        if c.verdict.kind == "fault":
            faults.append(f"{c.where}: {c.caller} calls {c.callee}: {c.verdict.why}")
        lines[c.key] = f"{c.where}\t{c.caller}\t{c.callee}\t{label}"
    first = {}
    for c in calls:
        if c.verdict.kind == "last-act" or c.verdict.kind == "free-stop" and c.verdict.why == "self":
            first.setdefault(c.function, c.where)
    # Each method that binds its callers is marked: a frame method
    # VANTREL_OWN_FRAME, one that ends in a bound last act VANTREL_LAST_ACT;
    # and so is its whole virtual family (with either mark); a mark on
    # anything else says what is not so. InOwnFrame is the first frame.
    live -= FIRST_FRAMES
    own -= FIRST_FRAMES
    wanted = set()
    for name in sorted(live):
        wanted |= {name} | set(decl.overridden(name))
        if name in own:
            if not decl.own_marked(name):
                faults.append(f"{first.get(name, '?')}: {name} runs as a frame of its own object but is not marked "
                              f"{OWN_ANNOTATION}")
            if decl.annotated(name):
                faults.append(f"{first.get(name, '?')}: {name} is marked {ANNOTATION} but runs as a frame of its own "
                              f"object: its mark is {OWN_ANNOTATION}")
        elif not decl.annotated(name):
            faults.append(f"{first.get(name, '?')}: {name} ends in a last act but is not marked {ANNOTATION}")
    for name in sorted(wanted - live):
        if not decl.annotated(name) and not decl.own_marked(name) and name in decl.records:
            rec = decl.records[name][0]
            frame = any(name in decl.overridden(o) for o in own)
            faults.append(f"{rec[2]}:{rec[3]}: {name} is overridden by one that "
                          f"{'runs as a frame of its own object' if frame else 'ends in a last act'} but is not "
                          f"marked {OWN_ANNOTATION if frame else ANNOTATION}")
    # A method that runs only as a frame: what it overrides is so marked
    # too, so that a call through a base is named as well.
    for name in sorted(decl.frame_only):
        for base in decl.overridden(name):
            if base not in decl.frame_only:
                rec = decl.records[base][0]
                faults.append(f"{rec[2]}:{rec[3]}: {base} is overridden by {name}, which runs only as a frame, but "
                              f"is not marked {FRAME_ANNOTATION}")
    # And what overrides it is marked too, so that a call of the override
    # itself is named and checked as well.
    for name in sorted(n for n in decl.records if n not in decl.frame_only and any(r[1] for r in decl.records[n])):
        bases = [b for b in decl.overridden(name) if b in decl.frame_only]
        if bases:
            rec = decl.records[name][0]
            faults.append(f"{rec[2]}:{rec[3]}: {name} overrides {bases[0]}, which runs only as a frame, but is not "
                          f"marked {FRAME_ANNOTATION}")
    for name in sorted(n for n, rs in decl.records.items() if any(r[0] for r in rs)):
        if name not in wanted:
            rec = next(r for r in decl.records[name] if r[0])
            faults.append(f"{rec[2]}:{rec[3]}: {name} is marked {ANNOTATION} but ends in no last act")
    for name in sorted(n for n, rs in decl.records.items() if any(r[4] for r in rs)):
        if name not in FIRST_FRAMES and name not in own and name not in wanted - live:
            rec = next(r for r in decl.records[name] if r[4])
            faults.append(f"{rec[2]}:{rec[3]}: {name} is marked {OWN_ANNOTATION} but runs no frame of its own object")
    ordered = [lines[k] for k in sorted(lines, key=lambda k: (k[0], k[1], k[2], k[3]))]
    return ordered, faults


def read_known(path):
    """The callers whose faults are known and left: name -> why."""
    known = {}
    try:
        with open(path, encoding="utf-8") as f:
            for row in f:
                row = row.rstrip("\n")
                if not row or row.startswith("#"):
                    continue
                name, _, why = row.partition("\t")
                known[name] = why
    except FileNotFoundError:
        pass
    return known


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    how = parser.add_mutually_exclusive_group(required=True)
    how.add_argument("--notes", help="the folder of the build's compiler notes (tools/compiler_notes.py)")
    how.add_argument("--compile", action="store_true", help="compile the product's sources here")
    parser.add_argument("--list", help="the committed list (default: tools/last_acts.txt)")
    parser.add_argument("--known", help="the callers whose faults are known and left (default: "
                                        "tools/last_acts_known.txt)")
    parser.add_argument("--write", action="store_true", help="write the list instead of comparing")
    parser.add_argument("--save", help="with --compile: keep the notes in this folder (for --notes)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    listing = args.list or os.path.join(root, "tools", "last_acts.txt")
    known = read_known(args.known or os.path.join(root, "tools", "last_acts_known.txt"))
    sources = product_sources(root)
    if args.compile:
        found = compile_notes(root, sources, args.jobs)
        if args.save:
            for source, (text, cwd) in found.items():
                path = os.path.join(args.save, source.replace("/", "_").strip("()") + ".notes")
                os.makedirs(args.save, exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(f"source\t{source if source != '(pch)' else '(pch)'}\t{cwd}\n{text}")
    else:
        found = read_notes(root, args.notes)
        missing = [s for s in sources if s not in found]
        if missing:
            print(f"last_acts.py: no compiler notes of {len(missing)} sources (first {missing[0]}): build the "
                  f"product first", file=sys.stderr)
            return 2
    notes = []
    for source in sorted(found):
        text, cwd = found[source]
        notes += parse_notes(text, root, cwd)
    checker = Checker(root)
    lines, faults = run(checker, notes)
    # Faults known and left are told, not failed; a known caller with no
    # fault left fails, so that the list of them stays true.
    told = []
    seen = set()
    for f in list(faults):
        m = re.match(r"^\S+: (.+?)(?: lambda)? calls ", f)
        if m and m.group(1) in known:
            faults.remove(f)
            told.append(f"known ({known[m.group(1)]}): {f}")
            seen.add(m.group(1))
    for name in sorted(set(known) - seen):
        faults.append(f"{name} is listed as known but has no fault left")
    counts = collections.Counter(l.split("\t")[3].split(":")[0].split(",")[0] for l in lines)
    if args.write:
        with open(listing, "w", encoding="utf-8") as f:
            f.write("".join(l + "\n" for l in lines))
    else:
        try:
            with open(listing, encoding="utf-8") as f:
                committed = f.read().splitlines()
        except FileNotFoundError:
            committed = []
        if committed != lines:
            old, new = set(committed), set(lines)
            for l in sorted(old - new):
                faults.append("listed but not found: " + l)
            for l in sorted(new - old):
                faults.append("found but not listed: " + l)
            if old == new:
                faults.append("the list's order differs")
    for f in told + faults:
        print(f)
    print("places: " + str(len(lines)) + "; " + ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
