#!/usr/bin/env python3
"""The sweep: frees at every event call that the tests reach, and fails when
the library touches what was freed.

    sweep.py --sites FILE [--build DIR] [--jobs N] [--only REGEX]
             [--kinds component,parent,form] [--timeout S] [--log FILE]
    sweep.py --self-test [--build DIR]

FILE is what the test programs wrote with VANTREL_EVENT_SITES set: every
place of an event call, with, for each kind of free (the object whose event
it is, its parent, its form or top owner), the quickest test that reached
the place with that kind applying (tests/support/EventCallCore.h).

For every place and kind the test runs once, alone, with VANTREL_SWEEP set
(tests/support/Sweep.h): right after the handler returns at the place's
first call where the kind applies, the object of that kind is freed; every
block lies on pages of its own, and from the free on a freed block faults
when it is touched. The run ends at the first fault and its report gives
the stack at the fault and at the free. The fault is the library's when
the innermost frame of the fault that was already running at the free is
the product's code (the call that ran the handler is still under way), or
when it happens on another thread; it is the test's when that frame is the
test's own code (the library had returned to it). A run fails the sweep
when the library touches freed memory, when it hangs (runs past the time
limit), or when the heap check reports a fault; a test whose assertions
fail after the free is no fault of the library's.

Runs go several at a time (--jobs, default: the machine's cores, at most
4), each in a wine of its own (prefix copied from the tests' prefix, its own
Xvfb and wineserver); runs of lab tests go one at a time through the lab.

--self-test runs the sweep's own test program (test_sweep_self.exe) at its
places and checks the verdicts: a method that goes on with its component
after the handler, and a worker that touches it, are the library's; a test
that touches the freed object after the library returned is the test's.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KINDS = ["component", "parent", "form"]
# The sweep's own test program counts its stand-in for the library as the
# product's code.
PRODUCT = ("base/", "net/", "ui/", "update/", "app/", "tests/sweep/SweptLibrary")
TESTS = ("tests/", "googletest/")


def winpath(path):
    return "Z:" + path.replace("/", "\\")


def unixpath(path):
    if re.match(r"^[A-Za-z]:\\", path) and path[0] in "Zz":
        return path[2:].replace("\\", "/")
    return path


# ---------------------------------------------------------------------------
# The places and the tests that reach them


class Place:
    def __init__(self, site, shapes, function):
        self.site = site
        self.shapes = shapes
        self.function = function
        # (way, kind) -> (rank, program, test): the quickest test for each
        # way the place was reached and each kind of free
        self.best = {}


def read_sites(path, programs):
    """Places from the file; for each way and kind the quickest test, tests
    of programs that run without the lab first."""
    places = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for row in f:
            parts = row.rstrip("\n").split("\t")
            if len(parts) < 3:
                continue
            site, shapes, function = parts[0], int(parts[1]), parts[2]
            place = places.setdefault(site, Place(site, 0, function))
            place.shapes |= shapes
            if len(parts) < 5 + 2 * len(KINDS) or parts[4] == "-":
                continue
            program, way = unixpath(parts[3]), parts[4]
            info = programs.get(os.path.realpath(program))
            if info is None:
                continue
            for k, kind in enumerate(KINDS):
                test, ms = parts[5 + 2 * k], int(parts[6 + 2 * k])
                if test == "-":
                    continue
                rank = (1 if info["lab"] else 0, ms)
                old = place.best.get((way, kind))
                if old is None or rank < old[0]:
                    place.best[(way, kind)] = (rank, program, test)
    return places


class LinkMap:
    """Which object each piece of a program's code came from, from the
    linker's map beside the program (<program>.map): a handler's code made
    in one of the library's archives is the library's own link (a control's
    handler of its font's change); one made in a test's or the program's
    code is a program's handler."""

    LIBRARY = re.compile(r"(^|/)(base|net|ui|update)/(\S+/)?lib\w+\.a\(")

    def __init__(self, exe):
        self.starts, self.ends, self.library = [], [], []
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
            if size:
                self.starts.append(start)
                self.ends.append(start + size)
                self.library.append(bool(self.LIBRARY.search(source.replace("\\", "/"))))

    def is_library(self, rva):
        """Whether the code at rva was made in the library's archives."""
        import bisect
        if not rva:
            return False
        at = self.base + rva
        i = bisect.bisect_right(self.starts, at) - 1
        return i >= 0 and at < self.ends[i] and self.library[i]


def handler_of(way):
    """The handler's code in a way (after '>'), or 0."""
    if ">" not in way:
        return 0
    try:
        return int(way.rsplit(">", 1)[1], 16)
    except ValueError:
        return 0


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
# One run


class Run:
    def __init__(self, site, kind, program, test, way=""):
        self.site, self.kind, self.program, self.test, self.way = site, kind, program, test, way
        self.verdict = None  # "library", "hang", "heap", "test", "clean", "not fired", "no start", "not run"
        self.tier = 0
        self.timeout = 0
        self.detail = ""
        self.report = []
        self.output = ""
        self.seconds = 0.0
        self.deciding = ""


def run_once(run, info, slot, build, timeout, lab_lock, out_dir):
    name = re.sub(r"[^A-Za-z0-9_.-]", "_", f"{run.site}-{run.kind}-{run.test}-{abs(hash(run.way)) % 10**8}")
    report = os.path.join(out_dir, name + ".report")
    if os.path.exists(report):
        os.remove(report)
    env = slot.env()
    env.update(VANTREL_SWEEP=run.site, VANTREL_SWEEP_KIND=run.kind, VANTREL_SWEEP_REPORT=winpath(report),
               VANTREL_SWEEP_PATH=run.way)
    env.pop("VANTREL_EVENT_SITES", None)
    args = [info["exe"], "--gtest_filter=" + run.test, "--gtest_color=no"] + info["args"]
    if info["lab"] is not None:
        env.pop("VANTREL_WINE_HOME", None)
        command = [os.path.join(ROOT, "tools/lab/lab.sh"), "run"] + info["lab"] + ["--"] + args
    else:
        command = [os.path.join(ROOT, "tools/wine/run.sh")] + args
    start = time.monotonic()
    try:
        for attempt in range(2):
            proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    start_new_session=True)
            try:
                output, _ = proc.communicate(timeout=timeout)
                hung = False
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, 9)
                output, _ = proc.communicate()
                hung = True
            run.output = output.decode("utf-8", "replace")
            if hung or "test main: started" in run.output:
                break
            time.sleep(1)
    finally:
        pass
    run.seconds = time.monotonic() - start
    if os.path.exists(report):
        with open(report, encoding="utf-8", errors="replace") as f:
            run.report = f.read().splitlines()
    if "test main: started" not in run.output and not hung:
        run.verdict, run.detail = "no start", run.output[-2000:]
    elif any(line.startswith("fault\t") for line in run.report):
        run.verdict = "fault"  # decided with the frames
    elif any(line.startswith("hang\t") for line in run.report):
        run.verdict = "hang"
        run.detail = next(l.split("\t", 1)[1] for l in run.report if l.startswith("hang\t"))
    elif hung:
        run.verdict, run.detail = "hang", f"ran past {timeout} s"
    elif "the heap check found" in run.output:
        run.verdict = "heap"
        run.detail = "\n".join(l for l in run.output.splitlines() if "the heap check found" in l)[:2000]
    elif not any(line.startswith("fired\t") for line in run.report):
        run.verdict = "not fired"
        run.detail = "; ".join(sorted({l.split("\t", 1)[1] for l in run.report if l.startswith("note\t")}))
    else:
        run.verdict = "clean"
    return run


# ---------------------------------------------------------------------------
# Whose fault


class Symbols:
    """Names and source files of the code addresses of one program, from
    one addr2line that reads the program's debug lines once."""

    def __init__(self, exe):
        self.exe = exe
        self.base = self.image_base(exe)
        self.cache = {}
        self.lock = threading.Lock()
        tools = ["x86_64-w64-mingw32-addr2line", "addr2line"]
        tool = next((t for t in tools if shutil.which(t)), None)
        self.proc = None
        if tool:
            self.proc = subprocess.Popen([tool, "-f", "-C", "-e", exe], stdin=subprocess.PIPE,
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

    def lookup(self, rvas):
        with self.lock:
            for r in set(rvas):
                if r in self.cache:
                    continue
                if self.proc:
                    self.proc.stdin.write(hex(self.base + r) + "\n")
                    self.proc.stdin.flush()
                    function = self.proc.stdout.readline().rstrip("\n")
                    where = self.proc.stdout.readline().rstrip("\n")
                    self.cache[r] = (function or "??", where or "??:0")
                else:
                    self.cache[r] = ("??", "??:0")
            return {r: self.cache[r] for r in rvas}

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


def side_of(source):
    if source.startswith(PRODUCT):
        return "product"
    if source.startswith(TESTS):
        return "test"
    return "neutral"


def parse_frames(lines, tag):
    frames = []
    for line in lines:
        parts = line.split("\t")
        if parts[0] == tag and len(parts) >= 5:
            frames.append((parts[1], int(parts[2], 16), int(parts[3], 16), int(parts[4], 16)))
    return frames


def judge(run, symbols):
    """Decides a run that ended at a fault: library or test."""
    lines = run.report
    fault_at = next(i for i, l in enumerate(lines) if l.startswith("fault\t"))
    head = lines[fault_at].split("\t")
    what, thread, address, when = head[1], head[2], head[3], head[4] if len(head) > 4 else "after"
    trigger = parse_frames(lines[:fault_at], "trigger")
    fault = parse_frames(lines[fault_at:], "frame")
    rvas = [f[1] for f in trigger + fault if f[0] == "main"] + [f[2] for f in trigger + fault if f[0] == "main" and f[2]]
    names = symbols.lookup(rvas)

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
        # callee it ends with).
        def waits_for_test(i):
            j = at[key(fault[i])]
            if fault[i][1] != trigger[j][1] or (i > 0 and running[i - 1]):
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
    who = ""
    if deciding is not None:
        name, where = names[deciding[2]] if deciding[0] == "main" else ("?", "?")
        who = f"decided by the frame of {name} ({source_of(where) or where})"
        run.deciding = name
    run.verdict = decided
    run.detail = (f"{what} at {address} on the {'worker' if thread == 'other' else 'main'} thread, {when} the free; "
                  f"{who}\n    at the fault:\n{show(fault)}\n    at the free:\n{show(trigger)}")


# ---------------------------------------------------------------------------


def sweep(runs, programs, build, jobs, timeout, log, budget=0):
    """Runs the runs in their order, jobs at a time, and those of lab tests
    one at a time beside them (each brings up a lab of its own); with a
    budget (seconds), no run starts once it is spent, and those left are
    answered "not run"."""
    out_dir = os.path.join(build, "sweep", "reports")
    os.makedirs(out_dir, exist_ok=True)
    slots = [Slot(build, i) for i in range(jobs)]
    lock = threading.Lock()
    symbols = {}
    is_lab = lambda r: programs[os.path.realpath(r.program)]["lab"] is not None
    queues = {False: [r for r in runs if not is_lab(r)], True: [r for r in runs if is_lab(r)]}
    done_count = [0]
    started = time.monotonic()

    # Two runs of one program never go at once: a program's tests share
    # their work folders under the build (the update's test servers' files).
    busy = set()
    freed = threading.Condition(lock)

    def worker(slot, lab):
        pending = queues[lab]
        while True:
            with lock:
                while True:
                    if not pending:
                        return
                    if budget and time.monotonic() - started > budget:
                        for run in pending:
                            run.verdict = "not run"
                        pending.clear()
                        freed.notify_all()
                        return
                    at = next((i for i, r in enumerate(pending) if os.path.realpath(r.program) not in busy), None)
                    if at is not None:
                        break
                    freed.wait(1.0)
                run = pending.pop(at)
                busy.add(os.path.realpath(run.program))
            info = programs[os.path.realpath(run.program)]
            try:
                run_once(run, info, slot, build, run.timeout or timeout, None, out_dir)
                if run.verdict == "fault":
                    with lock:
                        sym = symbols.setdefault(info["exe"], Symbols(info["exe"]))
                    judge(run, sym)
            except Exception as e:  # a run that the driver could not make
                run.verdict, run.detail = "no start", f"the driver failed: {e}"
            with lock:
                busy.discard(os.path.realpath(run.program))
                freed.notify_all()
                done_count[0] += 1
                n = done_count[0]
            if log:
                print(f"sweep: [{n}/{len(runs)}] {run.site} {run.kind}: {run.verdict} ({run.seconds:.1f} s, "
                      f"{run.test})", file=log, flush=True)

    for slot in slots:
        slot.up()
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
    ran = sum(1 for r in runs if r.verdict != "not run")
    print(f"sweep: {ran} of {len(runs)} runs in {time.monotonic() - started:.0f} s with {jobs} at a time"
          + (f" (budget {budget:.0f} s)" if budget else ""), flush=True)
    return runs


def read_known(path):
    """The faults known and left, each with why: place, kind, a regular
    expression that the deciding frame's function must match."""
    known = []
    if not path:
        return known
    with open(path, encoding="utf-8") as f:
        for row in f:
            if not row.strip() or row.startswith("#"):
                continue
            parts = row.rstrip("\n").split("\t")
            if len(parts) >= 4:
                known.append((parts[0], parts[1], re.compile(parts[2]), parts[3]))
    return known


def summarize(results, known=()):
    # A known fault (the same place, kind and deciding function) is told,
    # not failed; any other fault at that place still fails.
    for r in results:
        if r.verdict == "library":
            for site, kind, deciding, why in known:
                if r.site == site and r.kind == kind and deciding.search(r.deciding):
                    r.verdict, r.detail = "known", f"{why}\n    {r.detail}"
                    break
    for r in sorted((r for r in results if r.verdict == "known"), key=lambda r: (r.site, r.kind)):
        print(f"\nsweep: known at {r.site} ({r.kind}), test {r.test}: {r.detail.splitlines()[0]}")
    failed = [r for r in results if r.verdict in ("library", "hang", "heap", "no start")]
    by = {}
    for r in results:
        by.setdefault(r.kind, {}).setdefault(r.verdict, 0)
        by[r.kind][r.verdict] += 1
    for kind in KINDS:
        if kind in by:
            print(f"sweep: {kind}: " + ", ".join(f"{v} {n}" for v, n in sorted(by[kind].items())))
    for r in sorted(failed, key=lambda r: (r.site, r.kind)):
        print(f"\nsweep: FAULT at {r.site} ({r.kind}), test {r.test}: {r.verdict}\n    {r.detail}")
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sites")
    parser.add_argument("--build", default=os.environ.get("VANTREL_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 2))
    parser.add_argument("--only", help="only the places that match this regular expression")
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--timeout", type=float, default=0,
                        help="seconds a run may take (default: 30 and four times its test's own time)")
    parser.add_argument("--start", type=int, default=1, help="begin at this run of the list (a sweep taken up again)")
    parser.add_argument("--budget", type=float, default=0,
                        help="seconds after which no run starts (the runs left are reported); 0: none")
    parser.add_argument("--known", help="the faults known and left (tools/sweep/known.txt)")
    parser.add_argument("--links", help="write here the places reached only with the library's own links")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--list", action="store_true", help="only list the runs")
    parser.add_argument("--ways", type=int, default=3,
                        help="at most this many ways a place was reached (told apart by the method and its caller) for each kind; 0: all")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    programs = ctest_programs(build)
    if args.self_test:
        return self_test(build, programs)
    if not args.sites or not os.path.exists(args.sites):
        print(f"sweep: no record of the places ({args.sites}); the test programs write it with "
              "VANTREL_EVENT_SITES set (./vantrel.sh test does)", file=sys.stderr)
        return 2
    places = read_sites(args.sites, programs)
    kinds = [k for k in args.kinds.split(",") if k]
    runs = []
    maps, links, programs_handler = {}, set(), set()
    for site in sorted(places):
        if args.only and not re.search(args.only, site):
            continue
        if site.startswith("tests/"):
            continue
        # For each kind, the ways grouped by their first two frames (the
        # method that holds the call and its caller's place): the quickest
        # test of each group, the quickest groups first, at most --ways of
        # them.
        for kind in kinds:
            groups = {}
            for (way, k), best in places[site].best.items():
                if k != kind:
                    continue
                # A call whose handler is one of the library's own links:
                # no program's handler runs there (what the link runs, a
                # program's handler inside it, is a place of its own).
                if best[1] not in maps:
                    maps[best[1]] = LinkMap(best[1])
                if maps[best[1]].is_library(handler_of(way)):
                    links.add(site)
                    continue
                programs_handler.add(site)
                caller = ".".join(way.split(">")[0].split(".")[:2])
                if caller not in groups or best[0] < groups[caller][0]:
                    groups[caller] = (best[0], best[1], best[2], way)
            chosen = sorted(groups.values())[: args.ways] if args.ways > 0 else sorted(groups.values())
            for tier, (rank, program, test, way) in enumerate(chosen):
                run = Run(site, kind, program, test, way)
                run.tier = tier
                # A run that goes on well past its test's own time hangs (a
                # lab's own start takes its time on a loaded machine).
                run.timeout = args.timeout or (150 if rank[0] else 30) + 4 * rank[1] / 1000
                runs.append(run)
    # The first way of every place and kind first, then the second ways,
    # and so on: a budget that ends the sweep early leaves the rarer ways.
    runs.sort(key=lambda r: r.tier)
    if args.start > 1:
        runs = runs[args.start - 1:]
    reached = {r.site for r in runs}
    product = [p for p in places if not p.startswith("tests/")]
    only_links = sorted(links - programs_handler)
    print(f"sweep: {len(product)} places seen, {len(reached)} reached in a test by a program's handler with a kind "
          f"of free that applies; {len(only_links)} reached only with the library's own links; {len(runs)} runs",
          flush=True)
    if args.links:
        with open(args.links, "w", encoding="utf-8") as f:
            for site in only_links:
                f.write(f"{site}\t{places[site].function}\n")
    if args.list:
        for r in runs:
            print(f"{r.site}\t{r.kind}\t{r.test}\t{r.program}\t{r.way}")
        return 0
    results = sweep(runs, programs, build, args.jobs, args.timeout or 120, sys.stdout, args.budget)
    return 1 if summarize(results, read_known(args.known)) else 0


def self_test(build, programs):
    """The sweep's own cases, each with the verdict it must give."""
    exe = os.path.join(build, "tests", "test_sweep_self.exe")
    key = os.path.realpath(exe)
    if key not in programs:
        print("sweep: test_sweep_self is not a test program of this build", file=sys.stderr)
        return 2
    site_file = os.path.join(build, "sweep", "self-sites.txt")
    os.makedirs(os.path.dirname(site_file), exist_ok=True)
    # The places of the cases, from the program itself.
    cases = [
        # (test, place marker, kind, verdict)
        ("SweepSelf.AMethodThatGoesOnAfterItsHandler", "GoesOn", "component", "library"),
        ("SweepSelf.AMethodThatEndsAtItsHandler", "EndsThere", "component", "clean"),
        ("SweepSelf.ATestThatTouchesTheFreedObjectAfterTheCall", "EndsThere", "component", "test"),
        ("SweepSelf.AWorkerThatTouchesTheFreedObject", "Worker", "component", "library"),
        ("SweepSelf.ATestsOwnCodeRunByTheLibraryThatTouchesTheFreedObject", "EndsThere", "component", "test"),
        ("SweepSelf.AMethodThatGoesOnAfterItsHandler", "GoesOn", "parent", "library"),
        ("SweepSelf.AMethodThatGoesOnAfterItsHandler", "GoesOn", "form", "library"),
    ]
    source = os.path.join(ROOT, "tests", "sweep", "SweptLibrary.cpp")
    marks = {}
    with open(source, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            m = re.search(r"// sweep place: (\w+)", line)
            if m:
                marks[m.group(1)] = f"tests/sweep/SweptLibrary.cpp:{n}"
    runs = [Run(marks[mark], kind, exe, test) for test, mark, kind, _ in cases]
    results = sweep(runs, programs, build, min(3, len(runs)), 120, sys.stdout)
    bad = 0
    for (test, mark, kind, want), r in zip(cases, results):
        ok = r.verdict == want
        bad += not ok
        print(f"sweep self-test: {test} ({kind}): {r.verdict}, {'as it must' if ok else 'but must be ' + want}")
        if not ok:
            print("    " + (r.detail or r.output[-3000:]))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
