#!/usr/bin/env python3
"""The sweep: frees at every event call that the tests reach, by every way
they reach it, and fails when the library touches what was freed.

    sweep.py --sites FILE [--build DIR] [--jobs N] [--only REGEX]
             [--kinds component,parent,form,before,after,item] [--known FILE]
             [--links FILE] [--program-way] [--list] [--log FILE]
    sweep.py --self-test [--build DIR]

FILE is what the test programs wrote with VANTREL_EVENT_SITES set
(tests/support/EventCallCore.h): every place of an event call, each way it
was reached (the code addresses of the frames that called it, from the
event's call outward through the test's code, and the code that ran its
handler) and, for each kind of free (the object whose event it is, its
parent, its form or top owner, its neighbours: the control before it and
the one after it in its parent's list of controls, and the item that the
handler was handed: an object that is no component and that a collection
or a list holds, a list's row or column, a status panel, or else the item
at an index that the event hands (the table of index events,
tools/index_events.py), freed from its owner as a handler would), the
test that reached it so with that kind applying, chosen by a rule that
holds on any machine.

A way's chain is its frames up to the first frame of the test's own code:
the library's frames between the test and the handler, the system's frames
among them (the test programs walk the stack through the system's calls
back into them: tests/support/StackWalk.h). Each frame reads as places in
the sources, its code's and those of the functions it was inlined into,
and is told the library's, the program's, the test's or the runtime's by
those places' source files (a template of the library's headers is the
library's whichever object the linker took it from). Ways are told apart
by their chains, so that the same chain reached from several tests or
programs is one. Who made a handler, the linker's map of each program
tells (<program>.map). Each
chain with a program's handler (a handler made in the library's own code is
one of its links, which no program's handler runs; a handler of the
program in app/ is the program's own, and the program's handlers free
nothing: neither is swept) is swept once with each kind of free that
applies, by the test of lowest rank (its handler freed nothing there; then
one whose handler freed something else; never one whose handler freed the
object of that kind), then of the first program and test by name. The runs
come in the order of their places, kinds and chains: the same runs, tests
and order on every machine, under any load, with any number of jobs.

A test program runs a plan of runs in one start (tests/support/Sweep.h):
each run its test, with the free right after the handler returns at the
run's place and way, and from then on a freed block faults when it is
touched. The tests' way (the default) releases the memory of what the run
frees at once, also that of a component freed while a dispatch frame runs.
The program's way (--program-way; ctest event_sweep_program) keeps that
memory until a loop's top, as the program does (base/Object.h,
TObject::Free), the test's end at the latest, and gives it back there: from
then on a touch of it faults ("returned memory"). The tests' pumps
(ProcessMessages outside any handler) give it back after each message, as
the application's loop does between rounds. Run so, an access
violation anywhere after the free (a destroyed object's part that its end
took away), also one that the system would swallow, and the library's
refusal of a handler or a window for a destroyed component (the check's
hook, tests/support/ProgramWay.h) are faults too, judged as a touch of
freed memory is. A touch of returned memory that the judge below puts down
to the test is the library's all the same when the library's code that
made it was entered by the system since (a message, a timer): the library
kept a pointer past the loop's top. A run is clean when its test ends without the library touching
freed memory; the program goes on with the next run. A fault ends the
program; the driver judges it and starts the program again with the runs
left. The fault is the library's when the innermost frame of the fault
that was already running at the free is the product's code (the call that
ran the handler is still under way), or when it happens on another thread;
it is the test's when that frame is the test's own code (the library had
returned to it); a touch of memory freed in an earlier run of the same
start is decided by whose code made it. An item run whose free changed
another item of the item's owner by the time the library returned to the
test's frame (its neighbour check, tests/support/Neighbours.h: a write by
a saved index) fails as the library's fault too ("another item changed",
with what changed); a change that the same test leaves with nothing freed
(its reference pass, which the plan puts before each item run as
"item-reference" under the run's index made negative) is no fault. A run fails the sweep when the
library touches freed memory, when it hangs, when the heap check reports a
fault, when the program ends without a word, and when its free never
happened ("not fired"), unless the place is listed with why in the known
file; what the test asserts after the free does not count. An entry of the
known file that no run uses fails too. Each way has a known file of its
own (tools/sweep/known.txt, known-program.txt).

Runs go several programs at a time (--jobs, default: twice the cores this
process may use, at most 4: a run waits on wine's server and the display
about half its time), each in a wine of its own (prefix copied from the tests'
prefix, its own Xvfb and wineserver); runs of lab tests go one program at
a time through the lab; never two starts of one program at once (a
program's tests share their work folders).

--self-test runs the sweep's own test program (test_sweep_self.exe) at its
places and checks the verdicts of its cases, both ways.
"""
import argparse
import bisect
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KINDS = ["component", "parent", "form", "before", "after", "item"]
# The sweep's own test program counts its stand-in for the library as the
# product's code.
# The window procedure that runs a timer's tick (base/ExtCtrls.cpp).
TIMER_TICK = "TTimer::TimerWndProc("
PRODUCT = ("base/", "net/", "ui/", "update/", "app/", "tests/sweep/SweptLibrary")
TESTS = ("tests/", "googletest/")
LIBRARY_SOURCES = ("base/", "net/", "ui/", "update/", "tests/sweep/SweptLibrary")
# Runs of one program in one start at most; and the time a run may take
# from its start (its test), before it counts as hung, and a start's own
# time before its first run (a lab's start included).
BATCH = 50
RUN_SECONDS = {False: 120, True: 240}
START_SECONDS = {False: 120, True: 300}


def winpath(path):
    return "Z:" + path.replace("/", "\\")


def unixpath(path):
    if re.match(r"^[A-Za-z]:\\", path) and path[0] in "Zz":
        return path[2:].replace("\\", "/")
    return path


# ---------------------------------------------------------------------------
# The programs


def ctest_programs(build):
    """Each test program of ctest: whether it runs in the lab, and how."""
    done = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True,
                          check=True)
    programs = {}
    for test in json.loads(done.stdout).get("tests", []):
        command = test.get("command") or []
        if len(command) < 2:
            continue
        if command[0].endswith("tools/wine/test.sh"):
            exe, rest, lab = command[1], command[2:], None
        elif command[0].endswith("tools/lab/lab.sh") and "--" in command:
            at = command.index("--")
            exe, rest = command[at + 1], command[at + 2:]
            lab = [a for a in command[2:at] if a != "--test"]
        else:
            continue
        if not exe.endswith(".exe") or os.path.basename(exe).startswith("fuzz_"):
            continue
        key = os.path.realpath(exe)
        if key in programs and programs[key]["lab"] is None:
            continue
        programs[key] = {"exe": exe, "args": [a for a in rest if not a.startswith("--gtest")], "lab": lab}
    return programs


class LinkMap:
    """Which object each piece of a program's code came from, from the
    linker's map beside the program (<program>.map): the library's archives
    (base/, net/, ui/, update/), the program's (app/), the runtime's (the
    compiler's and the system's libraries), or the test's own code (the
    rest: the tests, their support, GoogleTest). It tells who made a
    handler (the code that runs it is instantiated where the handler was
    made); whose a frame of a chain is, its source tells (owner_of)."""

    LIBRARY = re.compile(r"(^|/)(base|net|ui|update)/(\S+/)?lib\w+\.a\(")
    PROGRAM = re.compile(r"(^|/)app/lib\w+\.a\(")
    # The sweep's own test program's stand-in for the library.
    STAND_IN = "sweep/SweptLibrary.cpp"
    RUNTIME = re.compile(r"(^/usr/|mingw|/gcc/|libstdc\+\+|libgcc|libwinpthread|crt\w*\.o|dllcrt|libmsvcrt)")

    def __init__(self, exe):
        self.starts, self.ends, self.kinds = [], [], []
        self.base = Symbols.image_base(exe) if os.path.exists(exe) else 0x140000000
        try:
            f = open(exe + ".map", encoding="utf-8", errors="replace")
        except OSError:
            return
        pieces = []
        pending = None
        with f:
            for line in f:
                if pending is not None:
                    m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
                    if m:
                        pieces.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
                    pending = None
                    continue
                m = re.match(r"^ (\.text\S*)(\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*))?$", line)
                if not m:
                    continue
                if m.group(2):
                    pieces.append((int(m.group(3), 16), int(m.group(4), 16), m.group(5)))
                else:
                    pending = m.group(1)
        pieces.sort()
        for start, size, source in pieces:
            if not size:
                continue
            source = source.replace("\\", "/")
            if self.LIBRARY.search(source) or self.STAND_IN in source:
                kind = "library"
            elif self.PROGRAM.search(source):
                kind = "program"
            elif self.RUNTIME.search(source):
                kind = "runtime"
            else:
                kind = "test"
            self.starts.append(start)
            self.ends.append(start + size)
            self.kinds.append(kind)

    def kind_of(self, rva):
        """library, program, runtime or test for code at rva; "" for none
        (another module's code, or no code of the map)."""
        if not rva:
            return ""
        at = self.base + rva
        i = bisect.bisect_right(self.starts, at) - 1
        return self.kinds[i] if i >= 0 and at < self.ends[i] else ""


class Symbols:
    """Names and source places of the code addresses of one program, from
    one addr2line that reads the program's debug lines once: for each
    address the function and place of its code, innermost first, then
    the functions it was inlined into, each at the place of its call."""

    ADDRESS = re.compile(r"^0x[0-9a-f]{8,16}$")

    def __init__(self, exe):
        self.exe = exe
        self.base = self.image_base(exe)
        self.cache = {}
        self.lock = threading.Lock()
        tools = ["x86_64-w64-mingw32-addr2line", "addr2line"]
        tool = next((t for t in tools if shutil.which(t)), None)
        self.proc = None
        if tool:
            self.proc = subprocess.Popen([tool, "-a", "-i", "-f", "-C", "-e", exe], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True, bufsize=1)

    @staticmethod
    def image_base(exe):
        for tool in ("x86_64-w64-mingw32-objdump", "objdump"):
            if shutil.which(tool):
                done = subprocess.run([tool, "-p", exe], capture_output=True, text=True)
                m = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", done.stdout, re.M)
                if m:
                    return int(m.group(1), 16)
        return 0x140000000

    def inlines(self, rvas):
        """rva -> [(function, file:line), ...]: the code's own function
        first, then those it was inlined into, outward."""
        with self.lock:
            wanted = [r for r in dict.fromkeys(rvas) if r not in self.cache]
            if self.proc and wanted:
                # All at once, and an address of no code last: each answer
                # is its address's line, then two lines per function, up to
                # the next address's line.
                self.proc.stdin.write("".join(hex(self.base + r) + "\n" for r in wanted) + "0x0\n")
                self.proc.stdin.flush()
                line = self.proc.stdout.readline()
                for r in wanted + [None]:
                    entries = []
                    line = self.proc.stdout.readline()
                    while line and not self.ADDRESS.match(line.rstrip("\n")):
                        where = self.proc.stdout.readline()
                        entries.append((line.rstrip("\n") or "??", where.rstrip("\n") or "??:0"))
                        if r is None:
                            break
                        line = self.proc.stdout.readline()
                    if r is not None:
                        self.cache[r] = entries or [("??", "??:0")]
            for r in wanted:
                self.cache.setdefault(r, [("??", "??:0")])
            return {r: self.cache[r] for r in rvas}

    def lookup(self, rvas):
        """rva -> (function, file:line) of the code's own (innermost)
        function."""
        return {r: entries[0] for r, entries in self.inlines(rvas).items()}

    def close(self):
        if self.proc:
            self.proc.stdin.close()
            self.proc.wait()


def source_of(where):
    """The source's path from the project's top folder on: the first of
    the top folders in the path."""
    path = where.rsplit(":", 1)[0].replace("\\", "/")
    first = None
    for top in ("base/", "net/", "ui/", "update/", "app/", "tests/", "bench/", "tools/"):
        at = 0 if path.startswith(top) else path.find("/" + top)
        if at < 0:
            continue
        at = at if at == 0 and path.startswith(top) else at + 1
        if first is None or at < first:
            first = at
    if first is not None:
        return path[first:]
    if "googletest" in path:
        return "googletest/" + os.path.basename(path)
    return ""


def owner_of(where):
    """Whose code a place of the debug lines is, by its source file: the
    library's (base/, net/, ui/, update/, and the sweep's own stand-in for
    it), the program's (app/), the test's (tests/, GoogleTest) or the
    runtime's (the compiler's and the system's headers and libraries). A
    template or inline function of a library's header is the library's
    code wherever the linker took it from."""
    source = source_of(where)
    if source.startswith(LIBRARY_SOURCES):
        return "library"
    if source.startswith("app/"):
        return "program"
    if source.startswith(TESTS) or re.search(r"/(gtest|gmock)/", where.replace("\\", "/")):
        return "test"
    return "runtime"


def side_of(source):
    if source.startswith(PRODUCT):
        return "product"
    if source.startswith(TESTS):
        return "test"
    return "neutral"


def place_of(name_where):
    """A frame's place in the sources, as a chain reads it."""
    function, where = name_where
    line = where.rsplit(":", 1)[1] if ":" in where else "0"
    line = line.split(" ")[0]
    source = source_of(where) or os.path.basename(where.rsplit(":", 1)[0])
    return f"{source}:{line}"


# ---------------------------------------------------------------------------
# The ways and the runs


class Way:
    """One recorded way of a place in one program, with the tests of each
    kind of free."""

    def __init__(self, site, program, frames, handler, best):
        self.site, self.program, self.frames, self.handler, self.best = site, program, frames, handler, best


def read_sites(path, programs):
    """Places (site -> function) and ways from the file; ways of programs
    that are no test program of this build are left out."""
    functions, ways = {}, []
    with open(path, encoding="utf-8", errors="replace") as f:
        for row in f:
            parts = row.rstrip("\n").split("\t")
            if len(parts) < 3:
                continue
            site, function = parts[0], parts[2]
            functions.setdefault(site, function)
            if len(parts) < 5 + 2 * len(KINDS) or parts[4] == "-":
                continue
            program = unixpath(parts[3])
            if os.path.realpath(program) not in programs:
                continue
            way = parts[4]
            frames_text, _, handler = way.partition(">")
            try:
                frames = [int(x, 16) for x in frames_text.split(".") if x]
                handler = int(handler or "0", 16)
            except ValueError:
                continue
            best = {}
            for k, kind in enumerate(KINDS):
                test, rank = parts[5 + 2 * k], parts[6 + 2 * k]
                if test != "-":
                    best[kind] = (int(rank), test)
            ways.append(Way(site, program, frames, handler, best))
    return functions, ways


class Run:
    def __init__(self, site, kind, program, test, path, chain=()):
        self.site, self.kind, self.program, self.test, self.path = site, kind, program, test, path
        self.chain = chain
        self.index = 0
        self.verdict = None  # "library", "hang", "heap", "test", "clean", "not fired", "no end", "no start"
        self.detail = ""
        self.notes = []
        self.trigger = []
        self.fault = []
        self.deciding = ""
        self.output = ""
        self.suspect = False
        self.confirming = False


# A virtual method's door (ProgramDoor): a program's override runs there
# on every way the method is called, and no test's handler tells which ways
# a program takes, so a door is reached by far more chains than an event's
# call. What the free there meets is the library's code it returns to, the
# call of the door's method: its runs are told apart by the door's place,
# the kind and the chain's first DOOR_PLACES places (the door's own and the
# call's). They free what a program's override would: its object or the row
# it was handed, and the object's neighbours.
# The sweep frees there and after a replaced window procedure as at any
# place (--no-doors leaves them out, for a quicker look at the event calls).
DOOR_PLACES = 3
# The known entries that explain a run whose free never happens.
NOT_FIRED = ("not-fired", "not-fired-at-times")
SELF_PROGRAM = "test_sweep_self.exe"
DOOR_KINDS = ("component", "item", "before", "after")
_program_doors = {}
_window_proc_doors = {}


def is_program_door(site):
    """Whether the place is a virtual method's door (ProgramDoor)."""
    if site not in _program_doors:
        path, _, line = site.rpartition(":")
        text = ""
        try:
            with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                for n, t in enumerate(f, 1):
                    if n == int(line):
                        text = t
                        break
        except (OSError, ValueError):
            pass
        _program_doors[site] = "ProgramDoor(" in text
        _window_proc_doors[site] = "TDoorCall door(" in text
    return _program_doors[site]


def is_window_proc_door(site):
    """Whether the place is a replaced window procedure's door (TDoorCall)."""
    is_program_door(site)
    return _window_proc_doors[site]


def plan_runs(functions, ways, programs, kinds, only=None, stand_in=False, doors=True):
    """The runs: for each place, kind and chain, the chosen test; and what
    was seen besides (places with only the library's links, ways that no
    test lets the sweep free at)."""
    maps, symbols = {}, {}

    def link_map(program):
        if program not in maps:
            maps[program] = LinkMap(program)
        return maps[program]

    # The ways of the places swept.
    cut = []
    for w in ways:
        # The places of the tests' own code are no one's; those of the
        # sweep's own stand-in for the library only in its self-test.
        if w.site.startswith("tests/") and not (stand_in and LinkMap.STAND_IN in w.site):
            continue
        # The self-test's program reaches the library's places through the
        # stand-in's deliberate faults: only the self-test runs it.
        if not stand_in and os.path.basename(w.program) == SELF_PROGRAM:
            continue
        # The doors of a virtual method and of a replaced window procedure
        # unless left out (--no-doors).
        if not (doors or stand_in) and (is_program_door(w.site) or is_window_proc_door(w.site)):
            continue
        if only and not re.search(only, w.site):
            continue
        cut.append((w, link_map(w.program).kind_of(w.handler)))
    # The frames read as places in the sources, with the functions they
    # were inlined into, a program at a time.
    wanted = {}
    for w, handler in cut:
        wanted.setdefault(w.program, set()).update(r for r in w.frames if r)
    for program, rvas in sorted(wanted.items()):
        sym = Symbols(program)
        symbols[program] = sym.inlines(sorted(rvas))
        sym.close()
    groups = {}
    links, program_handlers, swept_handlers = set(), set(), set()
    for w, handler in cut:
        if handler == "library":
            links.add(w.site)
            continue
        if handler == "program":
            program_handlers.add(w.site)
            continue
        swept_handlers.add(w.site)
        names = symbols[w.program]
        # A way's chain: its frames up to the first of the test's own code,
        # told by the source of each frame's code (a template or inline
        # function of the library's headers is the library's, whichever
        # object the linker took it from); a frame's place is its code's
        # with the places of the functions it was inlined into, so that
        # callers that inline one helper are chains of their own. The
        # library's code inlined into the test's frame ends the chain (the
        # runtime's there is the test's own use of it).
        places, end = [], len(w.frames)
        for i, r in enumerate(w.frames):
            if not r:
                places.append(("?",))
                continue
            entries = names[r]
            owners = [owner_of(where) for _, where in entries]
            if "test" in owners:
                end = i
                places.append(tuple(place_of(e) for e, o in zip(entries, owners)
                                    if o in ("library", "program")))
                break
            places.append(tuple(place_of(e) for e in entries))
        # A timer ticks whenever its time has passed, inside whatever loop
        # runs then: which loops a test's ticks land in is a matter of time.
        # A way through a tick is the frames from the handler out to the
        # timer's window procedure, whichever loop dispatched the tick: the
        # run frees at the first tick whose way begins so and whose handler
        # is the way's.
        tick = next((i for i, r in enumerate(w.frames[:end])
                     if r and any(f.startswith(TIMER_TICK) for f, _ in names[r])), None)
        if tick is not None:
            chain = tuple(p for frame in places[:tick + 1] for p in frame)
            path = ".".join(f"{r:x}" for r in w.frames[:tick + 1]) + f">{w.handler:x}"
        else:
            chain = tuple(p for frame in places for p in frame)
            path = ".".join(f"{r:x}" for r in w.frames[:end + 1])
        lab = programs[os.path.realpath(w.program)]["lab"] is not None
        door = is_program_door(w.site)
        if door:
            chain = chain[:DOOR_PLACES]
        for kind in kinds:
            if kind not in w.best or (door and kind not in DOOR_KINDS):
                continue
            rank, test = w.best[kind]
            key = (w.site, kind, chain)
            choice = (rank, lab, os.path.basename(w.program), test, path, w.program)
            if key not in groups or choice < groups[key]:
                groups[key] = choice
    runs, never = [], []
    for key in sorted(groups):
        site, kind, chain = key
        rank, lab, _, test, path, program = groups[key]
        if rank >= 2:
            never.append((site, kind, test, chain))
            continue
        runs.append(Run(site, kind, program, test, path, chain))
    for i, r in enumerate(runs, 1):
        r.index = i
    only_links = sorted(links - swept_handlers - program_handlers)
    only_program = sorted(program_handlers - swept_handlers)
    return runs, never, only_links, only_program


# ---------------------------------------------------------------------------
# Wines of their own


class Slot:
    """A wine of its own: prefix, Xvfb, wineserver."""

    def __init__(self, build, index):
        self.home = os.path.join(build, "sweep", f"wine{index}")
        self.build = build
        self.index = index

    def env(self):
        return dict(os.environ, VANTREL_BUILD_DIR=self.build, VANTREL_WINE_HOME=self.home)

    def up(self):
        # A fresh copy of the tests' prefix: what an earlier sweep's runs
        # left in theirs goes.
        source = os.path.join(self.build, "wine", "prefix")
        prefix = os.path.join(self.home, "prefix")
        self.down()
        shutil.rmtree(self.home, ignore_errors=True)
        os.makedirs(self.home, exist_ok=True)
        if os.path.isdir(source):
            subprocess.run(["cp", "-a", source, prefix], check=True)
        subprocess.run([os.path.join(ROOT, "tools/wine/env.sh"), "setup"], env=self.env(), check=True,
                       stdout=subprocess.DEVNULL)

    def down(self):
        subprocess.run([os.path.join(ROOT, "tools/wine/env.sh"), "teardown"], env=self.env(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ---------------------------------------------------------------------------
# One start of a program with a plan


def read_report(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def sections(lines):
    """The report's lines by run: each run's own lines (its "fired",
    "trigger" and "note" lines), and its fault blocks (a "fault" line, its
    "frame" lines and "end"), each with the ask that followed it, if any,
    and whether the run went on after it."""
    own, faults = {}, []
    current = None
    i = 0
    while i < len(lines):
        parts = lines[i].split("\t")
        tag = parts[0]
        if tag == "begin":
            current = int(parts[1])
            own[current] = []
        elif tag == "fault":
            j = i + 1
            while j < len(lines) and lines[j].startswith("frame\t"):
                j += 1
            block = lines[i:j]
            if j < len(lines) and lines[j] == "end":
                j += 1
            ask = None
            if j < len(lines) and lines[j].startswith("ask\t"):
                ask = int(lines[j].split("\t")[2])
                j += 1
            went_on = j < len(lines) and lines[j].startswith("continued\t")
            if went_on:
                j += 1
            faults.append({"run": current, "block": block, "ask": ask, "went_on": went_on})
            i = j
            continue
        elif current is not None and tag in ("fired", "trigger", "note", "changed"):
            own[current].append(lines[i])
        i += 1
    return own, faults


def fault_run(fault, by_index):
    """The run that a fault block counts for: the run that freed the memory
    when it was an earlier one of this start, else the run under way."""
    head = fault["block"][0].split("\t")
    owner = int(head[6]) if len(head) > 6 else -1
    return by_index.get(owner) if owner in by_index else by_index.get(fault["run"])


def judge_fault(run, fault, own, symbols):
    """Judges one fault block for run (with its run's trigger)."""
    head = fault["block"][0].split("\t")
    if fault["run"] is not None and run.index != fault["run"]:
        # Memory freed in an earlier run of this start, touched in a later
        # one: decided by whose code touched it.
        head[4] = "before"
    run.trigger = own.get(run.index, [])
    run.fault = ["\t".join(head)] + fault["block"][1:]
    run.verdict = "fault"
    judge(run, symbols)


def start_batch(batch, info, slot, out_dir, name, symbols, program_way=False):
    """Runs the runs of batch (of one program) in one start, until the end
    or the first run that ends the program. A fault of a run's own free on
    its own thread is judged as it happens: a touch made by the test's own
    code lets the program go on (the driver answers its ask). Returns the
    runs that were done, each with its verdict, and those left."""
    lab = info["lab"] is not None
    plan = os.path.join(out_dir, name + ".plan")
    report = os.path.join(out_dir, name + ".report")
    answer = report + ".answer"
    with open(plan, "w", encoding="utf-8", newline="\n") as f:
        for r in batch:
            # An item run's reference pass first: its test with nothing
            # freed, under the run's index made negative (no run of its
            # own: its lines count for none).
            if r.kind == "item":
                f.write(f"{-r.index}\t{r.test}\t{r.site}\titem-reference\t{r.path}\n")
            f.write(f"{r.index}\t{r.test}\t{r.site}\t{r.kind}\t{r.path}\n")
    env = slot.env()
    env.pop("VANTREL_EVENT_SITES", None)
    env.pop("VANTREL_PROGRAM_WAY", None)
    env.update(VANTREL_SWEEP_PLAN=winpath(plan), VANTREL_SWEEP_REPORT=winpath(report))
    if program_way:
        env.update(VANTREL_PROGRAM_WAY="1")
    args = [info["exe"], "--gtest_color=no"] + info["args"]
    if lab:
        env.pop("VANTREL_WINE_HOME", None)
        command = [os.path.join(ROOT, "tools/lab/lab.sh"), "run"] + info["lab"] + ["--"] + args
    else:
        command = [os.path.join(ROOT, "tools/wine/run.sh")] + args
    by_index = {r.index: r for r in batch}
    judged = {}  # ask number -> the run it judged
    for attempt in range(2):
        for path in (report, answer):
            if os.path.exists(path):
                os.remove(path)
        judged.clear()
        out_path = os.path.join(out_dir, name + ".out")
        with open(out_path, "wb") as out:
            proc = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            # Each run has its time from its beginning; the start its own
            # before the first.
            begun, since, hung, killed = None, time.monotonic(), None, False
            while proc.poll() is None:
                time.sleep(0.05)
                lines = read_report(report)
                last = None
                for line in lines:
                    if line.startswith("begin\t"):
                        last = int(line.split("\t")[1])
                    elif line.startswith("ran\t") and last == int(line.split("\t")[1]):
                        last = None
                if last != begun:
                    begun, since = last, time.monotonic()
                own, faults = sections(lines)
                for fault in faults:
                    ask = fault["ask"]
                    if ask is None or ask in judged:
                        continue
                    run = fault_run(fault, by_index)
                    go_on = False
                    if run is not None:
                        judge_fault(run, fault, own, symbols)
                        judged[ask] = run
                        go_on = run.verdict == "test" and run.index == fault["run"]
                    with open(answer + ".new", "w") as f:
                        f.write(f"{'continue' if go_on else 'end'} {ask}\n")
                    os.replace(answer + ".new", answer)
                limit = RUN_SECONDS[lab] if begun is not None else START_SECONDS[lab]
                if time.monotonic() - since > limit:
                    hung, killed = begun, True
                    try:
                        os.killpg(proc.pid, 9)
                    except ProcessLookupError:
                        pass
                    proc.wait()
                    break
        with open(out_path, "rb") as f:
            output = f.read().decode("utf-8", "replace")
        lines = read_report(report)
        if "test main: started" in output or lines or killed:
            break
        time.sleep(1)
    return settle_batch(batch, by_index, lines, output, hung, killed, symbols)


def settle_batch(batch, by_index, lines, output, hung, killed, symbols):
    """Gives each run of the start its verdict from the report; returns the
    runs done and the runs left."""
    own, faults = sections(lines)
    output_tail = output[-3000:]
    done = {}
    went_on = set()
    ended_by = None
    for fault in faults:
        run = fault_run(fault, by_index)
        if fault["run"] in went_on:
            # A run that went on after its test's own touch: what its test
            # does afterwards is no verdict; the program ended there.
            ended_by = fault
            break
        if run is None:
            continue
        if run.index not in done:
            if run.verdict != "test" or fault["ask"] is None:
                judge_fault(run, fault, own, symbols)
            done[run.index] = run
        if fault["went_on"]:
            went_on.add(fault["run"])
            continue
        ended_by = fault
        break
    current = None
    for line in lines:
        parts = line.split("\t")
        tag = parts[0]
        if tag == "begin":
            current = int(parts[1])
        elif tag == "ran":
            run = by_index.get(int(parts[1]))
            current = None
            if run is None or run.index in done:
                continue
            fired = any(l.startswith("fired\t") for l in own.get(run.index, []))
            heap = int(parts[2]) if len(parts) > 2 else 0
            run.notes = [l.split("\t", 2)[2] for l in own.get(run.index, []) if l.startswith("note\t")]
            changed = [l.split("\t", 2)[2] for l in own.get(run.index, []) if l.startswith("changed\t")]
            run.trigger = own.get(run.index, [])
            if changed:
                # The neighbour check of an item run: the library's code
                # that went on after the handler changed another item of
                # the freed item's owner (a write by a saved index).
                run.verdict, run.deciding = "library", NEIGHBOUR_FAULT
                run.detail = (f"{NEIGHBOUR_FAULT}: freeing the handed item changed other items of its owner by "
                              "the time the library returned to the test:\n" +
                              "\n".join(f"      {c}" for c in changed))
            elif heap:
                run.verdict, run.detail = "heap", f"the heap check found {heap} fault(s) in the run's test"
            elif fired:
                run.verdict = "clean"
            else:
                run.verdict, run.detail = "not fired", "; ".join(sorted(set(run.notes)))
            done[run.index] = run
        elif tag in ("settled", "hang"):
            run = by_index.get(int(parts[1]))
            if run is not None and run.index not in done:
                run.trigger = own.get(run.index, [])
                if tag == "settled":
                    run.verdict = "clean"
                else:
                    run.verdict, run.detail = "hang", parts[2] if len(parts) > 2 else "no answer"
                done[run.index] = run
            current = None
            break
        elif tag == "fault" and ended_by is not None and line == ended_by["block"][0]:
            break
    if current is not None and current in by_index and current not in done and ended_by is None:
        run = by_index[current]
        run.trigger = own.get(run.index, [])
        run.output = output_tail
        if hung == current:
            run.verdict, run.detail = "hang", f"ran past {RUN_SECONDS[False]} s (or {RUN_SECONDS[True]} s in the lab)"
        else:
            run.verdict, run.detail = "no end", "the program ended without a word during the run:\n" + output_tail
        done[run.index] = run
    if not done:
        # The program never came to a run (it did not start, or hung or
        # ended before its first): the first run says so; the rest wait.
        first = batch[0]
        first.verdict = "no start"
        first.detail = ("killed: no run began within its time\n" if killed else "") + output_tail
        first.output = output_tail
        return [first], batch[1:]
    for run in done.values():
        if not run.output:
            run.output = output_tail
    # A run that failed after another run of this start went on past its
    # test's own touch may have met what that test left behind: it is run
    # again in a start of its own.
    positions = {r.index: i for i, r in enumerate(batch)}
    first_on = min((positions[i] for i in went_on if i in positions), default=None)
    if first_on is not None:
        for run in done.values():
            if positions[run.index] > first_on and run.verdict in FAILING and not run.confirming:
                run.suspect = True
    # A run that faulted before its own free, and not on memory that was
    # freed or given back (whose run is known), met what the runs before it
    # left (a system library's state) or a fault of its test's own: it is
    # run again in a start of its own, where only its own test can bring
    # the fault back.
    ran_before = set()
    for line in lines:
        if line.startswith("begin\t"):
            index = int(line.split("\t")[1])
            if index >= 0:
                ran_before.add(index)
    for fault in faults:
        head = fault["block"][0].split("\t")
        run = by_index.get(fault["run"])
        if (run is None or run.index not in done or run.confirming or run.verdict not in FAILING
                or len(head) <= 4 or head[4] != "before" or "memory" in head[1]):
            continue
        if any(positions.get(i, len(batch)) < positions[run.index] for i in ran_before):
            run.suspect = True
    # The runs not done go to a new start (one begun and left undone, as
    # when its program ended in a fault counted for an earlier run, too).
    left = [r for r in batch if r.index not in done]
    return [r for r in batch if r.index in done], left


# ---------------------------------------------------------------------------
# Whose fault


def parse_frames(lines, tag):
    frames = []
    for line in lines:
        parts = line.split("\t")
        if parts[0] == tag and len(parts) >= 5:
            frames.append((parts[1], int(parts[2], 16), int(parts[3], 16), int(parts[4], 16)))
    return frames


def judge(run, symbols):
    """Decides a run that ended at a fault: library or test."""
    lines = run.trigger + run.fault
    fault_at = next(i for i, l in enumerate(lines) if l.startswith("fault\t"))
    head = lines[fault_at].split("\t")
    what, thread, address, when = head[1], head[2], head[3], head[4] if len(head) > 4 else "after"
    trigger = parse_frames(lines[:fault_at], "trigger")
    fault = parse_frames(lines[fault_at:], "frame")
    rvas = [f[1] for f in trigger + fault if f[0] == "main"] + [f[2] for f in trigger + fault if f[0] == "main" and f[2]]
    names = symbols.lookup(rvas)
    if what.startswith(REFUSALS):
        # A refusal: the library's frames that refused (the event's call,
        # the window's making) are no one's; the code that asked decides,
        # as the code that touches freed memory does.
        while fault and fault[0][0] == "main" and any(
                re.match(REFUSING, names[rva][0]) for rva in (fault[0][1], fault[0][2]) if rva):
            fault = fault[1:]

    def side(frame):
        module, pc, function, _ = frame
        if module != "main":
            return "neutral"
        # By the function's start, else (a lambda whose first line names
        # no source) by the place it runs at.
        source = source_of(names[function][1]) if function else ""
        return side_of(source or source_of(names[pc][1]))

    def show(frames, limit=14):
        out = []
        for module, pc, function, sp in frames[:limit]:
            if module == "main":
                name, where = names[pc]
                out.append(f"      {name}  {source_of(where) or where}")
            else:
                out.append(f"      {module}+{pc:x}")
        return "\n".join(out)

    decided = None
    deciding = None
    if when == "before":
        # A block freed before the sweep's free (large blocks go at once):
        # whoever's code touched it.
        for frame in fault:
            if side(frame) != "neutral":
                decided, deciding = ("library" if side(frame) == "product" else "test"), frame
                break
    elif thread == "other":
        decided = "library"
    else:
        # A frame of the fault was already running at the free when the
        # same function ran there at the same stack place, and its caller
        # did too, suspended at the same return address (a second call
        # from the same frame, as a test's next Perform or its pump's next
        # ProcessMessages, is a new one: its caller went on meanwhile).
        # The innermost such frame decides, unless code of the test's own,
        # run anew since (a timer's step, a handler of another object),
        # made the touch: that is the test's.
        # (A frame of a system library, whose function is not known, by
        # its return address.)
        key = lambda f: (f[0], f[2], f[3]) if f[2] else (f[0], "at", f[1], f[3])
        at = {}
        for j, frame in enumerate(trigger):
            at.setdefault(key(frame), j)
        # An event's call (TEvent::Call) runs its handler and then its
        # resume check, straight, with no loop: found at the fault back at
        # its handler's call although it was in its resume check at the free
        # (where the free happens), it is a call made anew at the same place
        # (the next tick of a timer, the next message of a loop), and the
        # touch is its handler's, run anew: the test's side, like code of
        # the test's own run anew.
        def event_call(frame):
            return frame[0] == "main" and frame[2] and re.match(r"TEvent<.*>::Call\(", names[frame[2]][0])
        running = [False] * len(fault)
        renewed = [False] * len(fault)
        for i in range(len(fault) - 1, -1, -1):
            j = at.get(key(fault[i]))
            if j is None:
                continue
            if i + 1 >= len(fault) or j + 1 >= len(trigger):
                running[i] = True
            else:
                caller, then = fault[i + 1], trigger[j + 1]
                running[i] = running[i + 1] and caller[1] == then[1] and caller[3] == then[3]
            if running[i] and event_call(fault[i]) and fault[i][1] < trigger[j][1]:
                running[i] = False
                renewed[i] = True
        # The frame that decides may have been waiting, at the free, for a
        # call of the test's own (a timer's handler of the test's, whose
        # inner handler freed): still at that call at the fault, it is
        # still waiting, and the touch happened inside the test's call
        # (its frame may be gone from the fault's stack, replaced by the
        # callee it ends with). The innermost frame of the fault waits for
        # nothing: it made the touch, at the instruction after its call
        # when that is where it stands.
        def waits_for_test(i):
            j = at[key(fault[i])]
            if i == 0 or fault[i][1] != trigger[j][1] or running[i - 1]:
                return False
            inner = next((side(t) for t in reversed(trigger[:j]) if side(t) != "neutral"), "neutral")
            return inner == "test"
        anew_test = False
        for i, frame in enumerate(fault):
            if running[i] and side(frame) != "neutral":
                library = side(frame) == "product" and not anew_test and not waits_for_test(i)
                decided, deciding = ("library" if library else "test"), frame
                break
            if side(frame) == "test" or renewed[i]:
                anew_test = True
    if decided is None:
        decided = "test"
    if "of returned memory" in what and decided != "library":
        # Memory given back at a loop's top (the program's way), touched by
        # the library's code that the system entered since (a message, a
        # timer, a hook): the library kept a pointer past the loop's top.
        # Touched by the library's code that the test's own code called, it
        # is the test's: the test handed over what it had freed.
        inner = next((i for i, frame in enumerate(fault) if side(frame) != "neutral"), None)
        if inner is not None and side(fault[inner]) == "product":
            outer = next((i for i in range(inner, len(fault)) if side(fault[i]) == "test"), len(fault))
            if any(frame[0] != "main" for frame in fault[inner:outer]):
                decided, deciding = "library", fault[inner]
    who = ""
    if deciding is not None:
        name, where = names[deciding[2]] if deciding[0] == "main" else ("?", "?")
        who = f"decided by the frame of {name} ({source_of(where) or where})"
        run.deciding = name
    run.verdict = decided
    run.detail = (f"{what} at {address} on the {'worker' if thread == 'other' else 'main'} thread, {when} the free; "
                  f"{who}\n    at the fault:\n{show(fault)}\n    at the free:\n{show(trigger)}")




# ---------------------------------------------------------------------------


def sweep(runs, programs, build, jobs, log, program_way=False):
    """Runs the runs, a program's runs BATCH at a time in one start, several
    programs at a time (those of lab tests one at a time beside them); a
    start that ends early is followed by one with the runs left. The
    program's way: the programs keep freed memory until a loop's top."""
    out_dir = os.path.join(build, "sweep", "program-reports" if program_way else "reports")
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir, exist_ok=True)
    slots = [Slot(build, i) for i in range(jobs)]
    lock = threading.Lock()
    symbols = {}
    info_of = lambda r: programs[os.path.realpath(r.program)]
    # The batches: a program's runs in the order of the list, BATCH at a
    # time; the programs with the most runs first, since a program's batches
    # run one after the other (then in the runs' order). The verdicts do not
    # depend on this order, only the time the whole takes.
    by_program = {}
    for r in runs:
        by_program.setdefault(os.path.realpath(r.program), []).append(r)
    queues = {False: [], True: []}
    for key in sorted(by_program, key=lambda k: (-len(by_program[k]), by_program[k][0].index)):
        todo = by_program[key]
        lab = programs[key]["lab"] is not None
        for i in range(0, len(todo), BATCH):
            queues[lab].append(todo[i:i + BATCH])
    done_count = [0]
    starts = [0]
    started = time.monotonic()
    busy = set()
    freed = threading.Condition(lock)

    def worker(slot, lab):
        pending = queues[lab]
        while True:
            with lock:
                while True:
                    if not pending and not any(k for k in busy if (programs[k]["lab"] is not None) == lab):
                        return
                    at = next((i for i, b in enumerate(pending) if os.path.realpath(b[0].program) not in busy), None)
                    if at is not None:
                        break
                    freed.wait(1.0)
                batch = pending.pop(at)
                key = os.path.realpath(batch[0].program)
                busy.add(key)
                starts[0] += 1
                name = f"start{starts[0]:05d}"
            info = info_of(batch[0])
            with lock:
                sym = symbols.setdefault(info["exe"], Symbols(info["exe"]))
            try:
                done, left = start_batch(batch, info, slot, out_dir, name, sym, program_way)
            except Exception as e:  # a start that the driver could not make
                batch[0].verdict, batch[0].detail = "no start", f"the driver failed: {e}"
                done, left = [batch[0]], batch[1:]
            # A suspect run is run again alone, once.
            again = [r for r in done if r.suspect]
            for r in again:
                r.suspect, r.confirming = False, True
                r.verdict, r.detail, r.trigger, r.fault, r.output, r.deciding = None, "", [], [], "", ""
            done = [r for r in done if r not in again]
            with lock:
                for r in again:
                    pending.insert(0, [r])
                if left:
                    pending.insert(0, left)
                busy.discard(key)
                freed.notify_all()
                done_count[0] += len(done)
                n = done_count[0]
            if log:
                for run in done:
                    print(f"sweep: [{n}/{len(runs)}] {run.site} {run.kind}: {run.verdict} ({run.test})", file=log,
                          flush=True)

    ups = [threading.Thread(target=slot.up) for slot in slots]
    for t in ups:
        t.start()
    for t in ups:
        t.join()
    try:
        threads = [threading.Thread(target=worker, args=(slot, False)) for slot in slots]
        if queues[True]:
            threads.append(threading.Thread(target=worker, args=(slots[0], True)))
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        for slot in slots:
            slot.down()
        for sym in symbols.values():
            sym.close()
    print(f"sweep: {len(runs)} runs in {starts[0]} starts of their programs, {time.monotonic() - started:.0f} s "
          f"with {jobs} at a time", flush=True)
    return runs


def read_known(path):
    """The places known and left, each with why: place, kind, and a regular
    expression that the deciding frame's function must match, or
    "not-fired" for a run whose free never happens."""
    known = []
    if not path:
        return known
    with open(path, encoding="utf-8") as f:
        for row in f:
            if not row.strip() or row.startswith("#"):
                continue
            parts = row.rstrip("\n").split("\t")
            if len(parts) >= 4:
                known.append((parts[0], parts[1], parts[2], parts[3]))
    return known


FAILING = ("library", "hang", "heap", "no end", "no start", "not fired")
# The fault that the neighbour check of an item run reports (the deciding
# "function" a known entry names for it).
NEIGHBOUR_FAULT = "another item changed"
# The faults that are the library's refusals for a destroyed object (the
# check's hook, tests/support/ProgramWay.h), and the functions that refuse.
REFUSALS = ("a handler called for a destroyed", "a window made for a destroyed")
REFUSING = (r"(event_calls::(Refuse|SenderDestroyed|ArgumentsSenderDestroyed)\b|TEvent<.*>::Call\(|"
            r"TWinControl::(HandleNeeded|CreateHandle)\()")


def summarize(results, known=(), swept=None):
    """Prints the verdicts; returns the runs that fail and the known
    entries that no run used. A known place (the same place, kind and
    deciding function, or "not-fired") is told, not failed; any other fault
    there still fails. An entry of a place and kind that was swept
    (swept(site, kind); all of them by default) and that no run used fails:
    what it excused no longer happens."""
    used = set()
    for r in results:
        for n, (site, kind, deciding, why) in enumerate(known):
            if r.site != site or r.kind != kind:
                continue
            if (r.verdict == "not fired" and deciding in NOT_FIRED) or (
                    r.verdict == "library" and deciding not in NOT_FIRED and re.search(deciding, r.deciding)):
                r.verdict, r.detail = "known", f"{why}\n    {r.detail}"
                used.add(n)
                break
    # A run whose reach is a matter of time ("not-fired-at-times") fires on
    # some machines and not on others: its entry is used when it did not
    # fire, and a run that fired is judged as any.
    unused = [entry for n, entry in enumerate(known)
              if n not in used and entry[2] != "not-fired-at-times" and (swept is None or swept(entry[0], entry[1]))]
    for r in sorted((r for r in results if r.verdict == "known"), key=lambda r: (r.site, r.kind)):
        print(f"\nsweep: known at {r.site} ({r.kind}), test {r.test}: {r.detail.splitlines()[0]}")
    failed = [r for r in results if r.verdict in FAILING or r.verdict is None]
    by = {}
    for r in results:
        by.setdefault(r.kind, {}).setdefault(r.verdict or "not run", 0)
        by[r.kind][r.verdict or "not run"] += 1
    for kind in KINDS:
        if kind in by:
            chains = sum(by[kind].values())
            tests = len({(r.program, r.test) for r in results if r.kind == kind})
            print(f"sweep: {kind}: {chains} chains, {tests} tests: " +
                  ", ".join(f"{v} {n}" for v, n in sorted(by[kind].items())))
    for r in sorted(failed, key=lambda r: (r.site, r.kind)):
        chain = " < ".join(r.chain[:8]) + (" < ..." if len(r.chain) > 8 else "")
        print(f"\nsweep: FAULT at {r.site} ({r.kind}), test {r.test}: {r.verdict}\n    chain: {chain}\n    {r.detail}")
    for site, kind, deciding, why in unused:
        print(f"\nsweep: UNUSED known entry {site} ({kind}, {deciding}): "
              f"{'every run there fired' if deciding == 'not-fired' else 'no run there is the fault it names'}; "
              "take it out")
    return failed, unused


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sites")
    parser.add_argument("--build", default=os.environ.get("VANTREL_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--jobs", type=int, default=min(4, 2 * len(os.sched_getaffinity(0))))
    parser.add_argument("--only", help="only the places that match this regular expression")
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--known", help="the places known and left (tools/sweep/known.txt)")
    parser.add_argument("--links", help="write here the places reached only with the library's own links")
    parser.add_argument("--not-swept", help="write here the chains that only tests whose handler frees the object reach")
    parser.add_argument("--program-way", action="store_true",
                        help="run the programs the program's way: freed memory kept until a loop's top")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--list", action="store_true", help="only list the runs")
    parser.add_argument("--no-doors", dest="doors", action="store_false",
                        help="leave out the doors of virtual methods (ProgramDoor) and replaced window procedures")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    programs = ctest_programs(build)
    if args.self_test:
        return self_test(build, programs)
    if not args.sites or not os.path.exists(args.sites):
        print(f"sweep: no record of the places ({args.sites}); the test programs write it with "
              "VANTREL_EVENT_SITES set (./vantrel.sh test does)", file=sys.stderr)
        return 2
    functions, ways = read_sites(args.sites, programs)
    kinds = [k for k in args.kinds.split(",") if k]
    runs, never, only_links, only_program = plan_runs(functions, ways, programs, kinds, args.only, doors=args.doors)
    way = ("the program's way: freed memory kept until a loop's top, then gone" if args.program_way
           else "the tests' way: freed memory gone at once")
    print(f"sweep: {way}", flush=True)
    product = [p for p in functions if not p.startswith("tests/")]
    reached = {r.site for r in runs}
    print(f"sweep: {len(product)} places seen, {len(reached)} swept by a test's handler; {len(only_links)} reached "
          f"only with the library's own links, {len(only_program)} only with the program's own handlers; "
          f"{len(runs)} runs", flush=True)
    if args.links:
        os.makedirs(os.path.dirname(os.path.abspath(args.links)), exist_ok=True)
        with open(args.links, "w", encoding="utf-8") as f:
            for site in only_links:
                f.write(f"{site}\tlinks\t{functions.get(site, '')}\n")
            for site in only_program:
                f.write(f"{site}\tprogram\t{functions.get(site, '')}\n")
    # Chains that only tests whose handler frees the object of that kind
    # reach: no run tells what their callers do after a free. Listed; a
    # place with no run at all fails (a test must reach it with a handler
    # that frees nothing).
    if args.not_swept:
        os.makedirs(os.path.dirname(os.path.abspath(args.not_swept)), exist_ok=True)
        with open(args.not_swept, "w", encoding="utf-8") as f:
            for site, kind, test, chain in never:
                f.write(f"{site}\t{kind}\t{test}\t{' < '.join(chain)}\n")
    unswept = sorted({site for site, _, _, _ in never} - reached)
    print(f"sweep: {len(never)} chains reached only by tests whose handler frees the object; "
          f"{len(unswept)} places with no run", flush=True)
    if args.list:
        for r in runs:
            print(f"{r.index}\t{r.site}\t{r.kind}\t{os.path.basename(r.program)}\t{r.test}\t{' < '.join(r.chain)}")
        return 0
    results = sweep(runs, programs, build, args.jobs, sys.stdout, args.program_way)
    failed, unused = summarize(results, read_known(args.known),
                               lambda site, kind: kind in kinds and (not args.only or re.search(args.only, site)))
    for site in unswept:
        tests = sorted({test for s, _, test, _ in never if s == site})
        print(f"\nsweep: NOT SWEPT at {site}: its tests ({', '.join(tests)}) free the object in their own handler; "
              "a test must reach it with a handler that frees nothing")
    return 1 if failed or unswept or unused else 0


def self_test(build, programs):
    """The sweep's own cases, in the sweep's own test program (tests/sweep/),
    each with the verdict it must give: the judge's cases run by name at
    their places; the choice of chains and tests is made from the
    program's own record of its places."""
    exe = os.path.join(build, "tests", "test_sweep_self.exe")
    key = os.path.realpath(exe)
    if key not in programs:
        print("sweep: test_sweep_self is not a test program of this build", file=sys.stderr)
        return 2
    mine = {key: programs[key]}
    marks = {}
    source = os.path.join(ROOT, "tests", "sweep", "SweptLibrary.cpp")
    with open(source, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            m = re.search(r"// sweep place: (\w+)", line)
            if m:
                marks[m.group(1)] = f"tests/sweep/SweptLibrary.cpp:{n}"
    # The door of a replaced window procedure in the control's message
    # handling (its messages to itself, Perform).
    with open(os.path.join(ROOT, "base", "Control.cpp"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if "TDoorCall door(&WindowProc" in line:
                marks["WindowProc"] = f"base/Control.cpp:{n}"
    judged = [
        # (place mark, test, kind, verdict): the judge
        ("GoesOn", "SweepSelf.AMethodThatGoesOnAfterItsHandler", "component", "library"),
        ("GoesOn", "SweepSelf.AHandlerThatMakesManyCallsOfItsOwn", "component", "library"),
        ("GoesOn", "SweepSelf.AMethodThatGoesOnAfterItsHandler", "parent", "library"),
        ("GoesOn", "SweepSelf.AMethodThatGoesOnAfterItsHandler", "form", "library"),
        ("EndsThere", "SweepSelf.AMethodThatEndsAtItsHandler", "component", "clean"),
        ("EndsThere", "SweepSelf.ATestThatTouchesTheFreedObjectAfterTheCall", "component", "test"),
        ("EndsThere", "SweepSelf.ATestsOwnCodeRunByTheLibraryThatTouchesTheFreedObject", "component", "test"),
        ("Worker", "SweepSelf.AWorkerThatTouchesTheFreedObject", "component", "library"),
        ("InFrame", "SweepSelf.AWriteAfterALastActInsideTheComponentsFrame", "component", "library"),
        ("Tail", "SweepSelf.AMethodThatGoesOnThroughATailCall", "component", "library"),
        ("OwnThing", "SweepSelf.AnObjectOfTheProgramsOwnThatAPartPointsTo", "component", "library"),
        ("OwnWindow", "SweepSelf.AWindowProcedureEnteredByTheSystemThatGoesOn", "component", "library"),
        ("Sized", "SweepSelf.AFreeInsideAWindowProcedureEnteredByTheSystem", "component", "library"),
        ("Neighbour", "SweepSelf.AMethodThatGoesOnWithTheNextControl", "component", "clean"),
        ("Twice", "SweepSelf.ASecondCallForADestroyedSender", "component", "library"),
        ("Part", "SweepSelf.AWriteToAPartThatTheEndTookAway", "component", "library"),
        ("Window", "SweepSelf.AWindowAskedForADestroyedControl", "component", "library"),
        ("Remembered", "SweepSelf.ATouchThroughAMessageAfterTheLoopsTop", "component", "test"),
        ("Door", "SweepSelf.AMethodThatGoesOnAfterADoor", "component", "library"),
        ("Door", "SweepSelf.AMethodThatGoesOnAfterADoor", "item", "library"),
        ("Door", "SweepSelf.AMethodThatLooksUpAgainAfterADoor", "component", "clean"),
        ("Door", "SweepSelf.AMethodThatLooksUpAgainAfterADoor", "item", "clean"),
    ]
    # (place mark, test, kind, verdict, what the fault must be): the judge,
    # run the program's way
    judged_program = [
        ("InFrame", "SweepSelf.AWriteAfterALastActInsideTheComponentsFrame", "component", "clean", ""),
        ("GoesOn", "SweepSelf.AMethodThatGoesOnAfterItsHandler", "component", "library", "of freed memory"),
        ("Twice", "SweepSelf.ASecondCallForADestroyedSender", "component", "library",
         "a handler called for a destroyed sender"),
        ("Part", "SweepSelf.AWriteToAPartThatTheEndTookAway", "component", "library", "an access violation"),
        ("Window", "SweepSelf.AWindowAskedForADestroyedControl", "component", "library",
         "a window made for a destroyed control"),
        ("Remembered", "SweepSelf.ATouchThroughAMessageAfterTheLoopsTop", "component", "library",
         "of returned memory"),
    ]
    chosen = [
        # (place mark, kind, test the plan must hold, verdict): the choice
        ("Deep", "component", "SweepSelf.ACallerThreeFramesUpThatGoesOn", "library"),
        ("Deep", "component", "SweepSelf.ACallerThreeFramesUpThatEnds", "clean"),
        ("Shared", "component", "SweepSelf.AHandlerThatFreesNothingReachesTheCallerThatGoesOn", "library"),
        ("Deep", "component", "SweepSelf.ATemplateCallerThatGoesOn", "library"),
        ("Deep", "component", "SweepSelf.ATemplateCallerThatEnds", "clean"),
        ("Inlined", "component", "SweepSelf.AnInliningCallerThatGoesOn", "library"),
        ("Inlined", "component", "SweepSelf.AnInliningCallerThatEnds", "clean"),
        ("Neighbour", "after", "SweepSelf.AMethodThatGoesOnWithTheNextControl", "library"),
        ("EntryGoesOn", "item", "SweepSelf.AMethodThatGoesOnWithTheItemItHanded", "library"),
        ("EntryLooksUp", "item", "SweepSelf.AMethodThatLooksTheItemUpAfterItsHandler", "clean"),
        ("IndexGoesOn", "item", "SweepSelf.AMethodThatGoesOnWithTheItemAtTheIndexItHanded", "library"),
        ("IndexLooksUp", "item", "SweepSelf.AMethodThatLooksTheItemAtTheIndexUpAfterItsHandler", "clean"),
        ("IndexRenames", "item", "SweepSelf.AMethodThatWritesByTheIndexItSavedAfterItsHandler", "library",
         NEIGHBOUR_FAULT),
        ("IndexRenamesLookedUp", "item", "SweepSelf.AMethodThatWritesOnlyTheItemItLooksUpAfterItsHandler", "clean",
         "the owner's other items as they were"),
        # A replaced window procedure is swept where it is a test's (the
        # control's own default procedure is one of the library's links).
        ("WindowProc", "component", "SweepSelf.AMethodThatGoesOnAfterAReplacedWindowProc", "library"),
        ("WindowProc", "component", "SweepSelf.AMethodThatLooksUpAgainAfterAReplacedWindowProc", "clean"),
    ]
    sites = os.path.join(build, "sweep", "self-sites.txt")
    os.makedirs(os.path.dirname(sites), exist_ok=True)
    if os.path.exists(sites):
        os.remove(sites)
    env = dict(os.environ, VANTREL_EVENT_SITES=winpath(sites), VANTREL_BUILD_DIR=build)
    subprocess.run([os.path.join(ROOT, "tools/wine/run.sh"), exe, "--gtest_color=no"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    functions, ways = read_sites(sites, mine)
    planned, never, _, _ = plan_runs(functions, ways, mine, KINDS, stand_in=True)
    want = {}
    runs = []
    for mark, test, kind, verdict in judged:
        r = Run(marks[mark], kind, exe, test, "")
        want[id(r)] = (mark, verdict)
        runs.append(r)
    bad = 0
    for mark, kind, test, verdict, *what in chosen:
        found = [r for r in planned if r.site == marks[mark] and r.kind == kind and r.test == test]
        if not found:
            bad += 1
            print(f"sweep self-test: the plan holds no run of {test} at {mark} ({kind}), but must")
            continue
        want[id(found[0])] = (mark, verdict, *what)
        runs.append(found[0])
    for i, r in enumerate(runs, 1):
        r.index = i
    results = sweep(runs, mine, build, 1, sys.stdout)
    for r in results:
        mark, verdict, *what = want[id(r)]
        told = "\n".join([r.detail.split("\n")[0]] + r.notes)
        ok = r.verdict == verdict and all(w in told for w in what)
        bad += not ok
        print(f"sweep self-test: {r.test} at {mark} ({r.kind}): {r.verdict}, "
              f"{'as it must' if ok else 'but must be ' + verdict + ''.join(', ' + w for w in what)}")
        if not ok:
            print("    " + (r.detail or r.output[-3000:]))
    # The program's way.
    runs = []
    for i, (mark, test, kind, verdict, what) in enumerate(judged_program, 1):
        r = Run(marks[mark], kind, exe, test, "")
        r.index = i
        want[id(r)] = (mark, verdict, what)
        runs.append(r)
    for r in sweep(runs, mine, build, 1, sys.stdout, program_way=True):
        mark, verdict, what = want[id(r)]
        ok = r.verdict == verdict and what in r.detail.split("\n")[0]
        bad += not ok
        print(f"sweep self-test, the program's way: {r.test} at {mark} ({r.kind}): {r.verdict}, "
              f"{'as it must' if ok else 'but must be ' + verdict + (', ' + what if what else '')}")
        if not ok:
            print("    " + (r.detail or r.output[-3000:]))
    # A run that faults before its free after another run of its start is
    # run again alone, where it is clean; the run before it stays clean.
    first = Run(marks["EndsThere"], "component", exe, "SweepSelf.AMethodThatEndsAtItsHandler", "")
    second = Run(marks["EndsThere"], "component", exe, "SweepSelf.AFaultBeforeItsFreeThatTheRunsBeforeItLeft", "")
    first.index, second.index = 1, 2
    sweep([first, second], mine, build, 1, sys.stdout)
    ok = first.verdict == "clean" and second.verdict == "clean" and second.confirming
    bad += not ok
    print(f"sweep self-test: a run that faults before its free after another run of its start is run again alone: "
          f"{'as it must' if ok else f'but the runs are {first.verdict} and {second.verdict}'}")
    if not ok:
        print("    " + (second.detail or second.output[-3000:]))
    # The known file: an entry that a run uses tells that run; one that no
    # run uses fails.
    goes_on = next((r for r in results if r.site == marks["GoesOn"] and r.kind == "component"), None)
    if goes_on is not None and goes_on.verdict == "library":
        used = (marks["GoesOn"], "component", r"TSwept::PokeAndGoOn", "the stand-in's fault, known")
        stale = (marks["EndsThere"], "component", "not-fired", "a run that fires now")
        failed, unused = summarize([goes_on], [used, stale])
        ok = goes_on.verdict == "known" and not failed and unused == [stale]
        bad += not ok
        print(f"sweep self-test: a known entry that a run uses tells it, one that none uses fails: "
              f"{'as it must' if ok else f'but the run is {goes_on.verdict}, the unused entries {unused}'}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
