#!/usr/bin/env python3
"""Lists every call of an event in the product's code, from the compiler.

    event_calls.py [--seen FILE] [--jobs N] [--root DIR]

Each product source (base/, net/, ui/, update/, app/) is compiled for its
syntax only with VANTREL_EVENT_CENSUS defined, which marks TEvent's call
and its last-act call (base/Types.h) as deprecated, and so the doors of a
program's code besides events: ProgramDoor, a door method's last act (a
program's override runs there), TDoorCall (a replaced window procedure) and
TEventCall's door (a worker's synchronized method). The compiler then names
the place of every call, templates and headers included, with the definition
it stands in. One line a place:

    <file>:<line>  call|last-act|door-call|door-last-act  <function>  [<shapes seen>]

With --seen, FILE is what the test programs wrote with VANTREL_EVENT_SITES
set (base/Object.h, event_calls): each place is followed by how its calls
were covered in the tests (frame, own-frame, last-act, uncovered, or
"object" for the events of objects that are no component), or
"not run". A last line counts the places of each kind.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

FOLDERS = ["base", "net", "ui", "update", "app"]
DEFINES = ["UNICODE", "_UNICODE", "NOMINMAX", "STRICT", "_WIN32_WINNT=0x0601", "WINVER=0x0601",
           "_WIN32_IE=0x0800", "VANTREL_EVENT_CENSUS"]
SHAPES = ["frame", "own-frame", "last-act", "uncovered", "object"]

WARNING = re.compile(r"^(?P<file>[^:\s]+):(?P<line>\d+):\d+: warning: [`'\u2018](?P<callee>.*)['\u2019] is deprecated: "
                     r"vantrel-event-(?P<kind>call|last-act)")
# The doors' calls (base/Types.h): told apart from the events' by the name
# the compiler gives what is called.
DOORS = re.compile(r"(^|[\s*&])(ProgramDoor|TDoorCall::TDoorCall|TEventCall::TEventCall)\(")


def compiler():
    for name in ("x86_64-w64-mingw32-g++-posix", "x86_64-w64-mingw32-g++"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("event_calls.py: no mingw-w64 g++ on this machine")


def relative(root, path):
    path = os.path.normpath(os.path.join(root, path))
    return os.path.relpath(path, root)


def enclosing(root, file, line, cache={}):
    """The first line of the definition that holds line: the nearest line
    above it that starts at the left margin with a name."""
    if file not in cache:
        with open(os.path.join(root, file), encoding="utf-8", errors="replace") as f:
            cache[file] = f.read().splitlines()
    lines = cache[file]
    for i in range(min(line, len(lines)) - 1, -1, -1):
        text = lines[i]
        if text[:1].isalpha() and not text.startswith(("namespace", "using", "template", "static_assert")):
            return text.rstrip(" {")
    return ""


def census(cxx, root, extra_includes, source):
    cmd = [cxx, "-std=c++20", "-fsyntax-only", "-w", "-Wdeprecated-declarations", "-I", root]
    for inc in extra_includes:
        cmd += ["-I", inc]
    cmd += ["-D" + d for d in DEFINES]
    cmd.append(source)
    # -w would silence the warnings; keep only deprecation.
    cmd.remove("-w")
    env = dict(os.environ, LC_ALL="C")
    done = subprocess.run(cmd, cwd=root, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        raise RuntimeError(f"{source} did not compile:\n{done.stderr[-4000:]}")
    found = []
    for line in done.stderr.splitlines():
        m = WARNING.match(line)
        if m:
            file = relative(root, m.group("file"))
            kind = ("door-" if DOORS.search(m.group("callee")) else "") + m.group("kind")
            found.append((file, int(m.group("line")), kind, enclosing(root, file, int(m.group("line")))))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seen", help="the places the test programs wrote (VANTREL_EVENT_SITES)")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    root = args.root
    cxx = compiler()

    sources = []
    for folder in FOLDERS:
        for top, _, files in os.walk(os.path.join(root, folder)):
            sources += [os.path.join(top, f) for f in sorted(files) if f.endswith(".cpp")]

    with tempfile.TemporaryDirectory() as generated:
        # The ribbon's bitmaps header is made at build time.
        subprocess.run([sys.executable, os.path.join(root, "tools", "make_ribbon_bitmaps.py"), generated],
                       check=True, capture_output=True)
        places = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for found in pool.map(lambda s: census(cxx, root, [generated], s), sources):
                for file, line, kind, function in found:
                    key = (file, line)
                    if key not in places:
                        places[key] = (kind, function)

    seen = {}
    if args.seen:
        with open(args.seen, encoding="utf-8", errors="replace") as f:
            for row in f:
                parts = row.rstrip("\n").split("\t")
                if len(parts) < 2:
                    continue
                file, _, line = parts[0].rpartition(":")
                seen[(file, int(line))] = seen.get((file, int(line)), 0) | int(parts[1])

    counts = {}
    for (file, line), (kind, function) in sorted(places.items()):
        note = ""
        if args.seen:
            bits = seen.get((file, line), 0)
            note = ",".join(s for i, s in enumerate(SHAPES) if bits & (1 << i)) or "not run"
            counts[note] = counts.get(note, 0) + 1
        counts[kind] = counts.get(kind, 0) + 1
        print(f"{file}:{line}\t{kind}\t{function}\t{note}".rstrip())
    print("places: " + str(len(places)) + "; " + ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))


if __name__ == "__main__":
    main()
