#!/usr/bin/env python3
"""Keeps the compiler's census notes of a product source during the build.

    compiler_notes.py NOTES_DIR ROOT COMMAND...

The build runs each product source's compile through this launcher, with
VANTREL_EVENT_CENSUS defined (cmake/Vantrel.cmake): the compiler then names
every call of an event and of a method marked VANTREL_LAST_ACT as a
deprecation (base/Types.h). COMMAND (the compiler, or ccache and the
compiler) runs as given; its diagnostics are kept whole, for
tools/last_acts.py, in NOTES_DIR/<source path below ROOT>.notes, and those
that are not census notes go on to the build's output as they came. A
compile that fails keeps no notes, so that the check finds them missing.
"""
import os
import re
import subprocess
import sys

ANSI = re.compile(r"\x1b\[[0-9;]*[mK]")
PRIMARY = re.compile(r"^[^\s:][^:]*:\d+:\d+: (warning|error|fatal error):")
NOTE = re.compile(r"^[^\s:][^:]*:\d+:\d+: note:")
CONTEXT = re.compile(r"^(In file included from |\s+from |[^\s:][^:]*: (In |At )|[^\s:][^:]*:\d+:\d+:\s+required )")
FUNCTION = re.compile(r"^[^\s:][^:]*: In ")
CENSUS = "is deprecated: vantrel-"


def source_of(command):
    for i, arg in enumerate(command):
        if arg == "-c" and i + 1 < len(command):
            return command[i + 1]
    return None


def others(text):
    """The diagnostics in text that are no census notes, with the context
    that heads them (the function they stand in told again when the census
    notes before took its line)."""
    out = []
    context = []     # context lines waiting for their diagnostic
    block = None     # [lines] of the diagnostic being read
    census = False
    function = None  # the last "In function" line seen, and the last told
    told = None

    def flush():
        nonlocal told
        if block is None or census:
            return
        heads = [c for c in block if FUNCTION.match(ANSI.sub("", c))]
        if heads:
            told = heads[-1]
        elif function is not None and function != told:
            block.insert(0, function)
            told = function
        out.extend(block)

    for line in text.splitlines(keepends=True):
        plain = ANSI.sub("", line)
        if PRIMARY.match(plain):
            flush()
            census = CENSUS in plain
            block = context + [line]
            context = []
        elif CONTEXT.match(plain):
            flush()
            block = None
            if FUNCTION.match(plain):
                function = line
            context.append(line)
        elif block is not None:
            block.append(line)
        else:
            context.append(line)
    flush()
    return "".join(out)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    notes_dir, root, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    done = subprocess.run(command, stdout=None, stderr=subprocess.PIPE)
    text = done.stderr.decode("utf-8", errors="replace")
    source = source_of(command)
    try:
        if source is not None:
            rel = os.path.relpath(os.path.normpath(os.path.join(os.getcwd(), source)), root)
            path = os.path.join(notes_dir, rel + ".notes")
            if done.returncode == 0 and not rel.startswith(".."):
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path + ".part", "w", encoding="utf-8") as f:
                    f.write(f"source\t{source}\t{os.getcwd()}\n")
                    f.write(ANSI.sub("", text))
                os.replace(path + ".part", path)
            elif os.path.exists(path):
                os.remove(path)
        told = others(text)
    except Exception:  # the build's output is never lost to this launcher
        told = text
    sys.stderr.write(told)
    sys.stderr.flush()
    return done.returncode


if __name__ == "__main__":
    sys.exit(main())
