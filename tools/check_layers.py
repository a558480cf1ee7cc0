#!/usr/bin/env python3
"""Checks the include rule of docs/architecture.md.

Every folder's library names the libraries it uses (vantrel_library's DEPS,
or target_link_libraries for the program and the updater). A source file
may include headers of its own folder, of base/, and of the folders of the
libraries its library uses, directly or through them; anything else runs
up or across the layers and is reported with its file and line. Besides,
the folders below the toolbar library (base/, net/, ui/draw/, ui/runtime/
and the control families) never include a header of ui/toolbar/.

  check_layers.py [ROOT]     exit status 0 when every include keeps the rule
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), '..'))
SKIP = {'build', 'tests', 'bench', 'tools', 'cmake', 'docs', '.git', '.ci'}

LIB_RE = re.compile(r'vantrel_library\(\s*(\w+)\s+DEPS\s+([^)]*)\)')
ADD_RE = re.compile(r'add_library\(\s*(\w+)\s+STATIC')
LINK_RE = re.compile(r'target_link_libraries\(\s*(\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)\s+([^)]*)\)')
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
BELOW_TOOLBAR = ('base', 'net', 'ui/draw', 'ui/runtime', 'ui/controls')


def below_toolbar(folder):
    """Whether folder is one of BELOW_TOOLBAR or lies inside one."""
    return any(folder == f or folder.startswith(f + '/') for f in BELOW_TOOLBAR)


def read_libraries():
    """Library name -> (folder, direct dependencies)."""
    libs = {}
    for folder, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT)
        dirs[:] = [d for d in dirs if not (rel == '.' and d in SKIP)]
        if 'CMakeLists.txt' not in files or rel == '.':
            continue
        text = open(os.path.join(folder, 'CMakeLists.txt'), encoding='utf-8').read()
        for name, deps in LIB_RE.findall(text):
            libs[name] = (rel, set(deps.split()))
        for name in ADD_RE.findall(text):
            libs.setdefault(name, (rel, set()))
        for name, deps in LINK_RE.findall(text):
            if name in libs and libs[name][0] == rel:
                libs[name][1].update(deps.split())
    return libs


def folders_used(libs, name, seen=None):
    seen = set() if seen is None else seen
    if name in seen or name not in libs:
        return set()
    seen.add(name)
    used = {libs[name][0]}
    for dep in libs[name][1]:
        used |= folders_used(libs, dep, seen)
    return used


def main():
    libs = read_libraries()
    folder_lib = {}
    for name, (folder, _) in libs.items():
        folder_lib.setdefault(folder, name)
    all_folders = set(folder_lib)
    faults = []
    for folder, name in sorted(folder_lib.items()):
        allowed = folders_used(libs, name) | {'base', folder}
        path = os.path.join(ROOT, folder)
        for file in sorted(os.listdir(path)):
            if not file.endswith(('.cpp', '.h')):
                continue
            for number, line in enumerate(open(os.path.join(path, file), encoding='utf-8', errors='replace'), 1):
                m = INCLUDE_RE.match(line)
                if not m or '/' not in m.group(1):
                    continue
                target = os.path.dirname(m.group(1))
                if below_toolbar(folder) and (target + '/').startswith('ui/toolbar/'):
                    faults.append(f'{folder}/{file}:{number}: includes {m.group(1)}, '
                                  f'but {folder}/ stands below the toolbar library')
                elif target in all_folders and target not in allowed:
                    faults.append(f'{folder}/{file}:{number}: includes {m.group(1)}, '
                                  f'but {name} does not use {folder_lib[target]} ({target}/)')
    for fault in faults:
        print(fault)
    print(f'check_layers: {len(folder_lib)} libraries, {len(faults)} includes against the rule')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
