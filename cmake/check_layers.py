#!/usr/bin/env python3
"""Checks that every #include under src/ stays inside its layer or goes down,
and that no two folders include each other, directly or through others.

    check_layers.py SRC_DIR              checks the tree; exit status 1 on any fault
    check_layers.py --scratch SRC_DIR    copies the tree, adds a header of a low layer
                                         that includes one of a higher layer, then one
                                         that closes a cycle of folders inside a layer,
                                         and succeeds only when the check catches each

The layers and their rooms are read from SRC_DIR/layers.txt.
"""
import os
import re
import shutil
import sys
import tempfile

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def read_layers(src):
    layers = {}  # name -> (uses, rooms)
    with open(os.path.join(src, 'layers.txt'), encoding='utf-8') as table:
        for number, line in enumerate(table, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            match = re.fullmatch(r'(\w+):\s*([\w\s]*)\|\s*(.+)', line)
            if not match:
                sys.exit(f'layers.txt:{number}: expected "<layer>: <uses> | <rooms>"')
            name, uses, rooms = match.group(1), match.group(2).split(), match.group(3).split()
            unknown = [use for use in uses if use not in layers]
            if unknown:
                sys.exit(f'layers.txt:{number}: {name} uses {", ".join(unknown)}, which is not listed above it')
            layers[name] = (uses, rooms)
    return layers


def reachable(layers):
    below = {}
    for name, (uses, _) in layers.items():  # in order: every used layer is already done
        below[name] = {name}.union(*(below[use] for use in uses))
    return below


def layer_of(path, rooms):
    best = None
    for room, name in rooms:
        if path.startswith(room) and (best is None or len(room) > len(best[0])):
            best = (room, name)
    return best[1] if best else None


def faults(src):
    layers = read_layers(src)
    below = reachable(layers)
    rooms = [(room, name) for name, (_, names) in layers.items() for room in names]
    found = []
    folder_edges = {}  # folder -> {included folder: first "path:line" that includes it}
    for folder, folders, names in os.walk(src):
        folders.sort()
        for file_name in sorted(names):
            if not file_name.endswith(('.h', '.cpp')):
                continue
            full = os.path.join(folder, file_name)
            path = os.path.relpath(full, src).replace(os.sep, '/')
            layer = layer_of(path, rooms)
            if layer is None:
                found.append(f'{path}: in no room of layers.txt')
                continue
            with open(full, encoding='utf-8', errors='replace') as source:
                text = source.read()
            for match in INCLUDE.finditer(text):
                included = match.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(path), included)).replace(os.sep, '/')
                if os.path.exists(os.path.join(src, included)):
                    target = included
                elif os.path.exists(os.path.join(src, beside)):
                    target = beside
                else:
                    continue  # a system, generated or outside header
                line = text.count('\n', 0, match.start()) + 1
                target_layer = layer_of(target, rooms)
                if target_layer not in below[layer]:
                    found.append(f'{path}:{line}: layer {layer} includes "{included}" of layer {target_layer}')
                here, there = os.path.dirname(path), os.path.dirname(target)
                if here != there:
                    folder_edges.setdefault(here, {}).setdefault(there, f'{path}:{line}')
    return found + folder_cycles(folder_edges)


def folder_cycles(edges):
    """One fault per group of folders that include each other (Tarjan's
    strongly connected components, without recursion)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, {}))))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            folder, pending = work[-1]
            advanced = False
            for target in pending:
                if target not in index:
                    index[target] = low[target] = len(index)
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(edges.get(target, {})))))
                    advanced = True
                    break
                if target in on_stack:
                    low[folder] = min(low[folder], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[folder])
            if low[folder] == index[folder]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == folder:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    found = []
    for group in sorted(groups):
        links = [f'{edges[a][b]} includes {b}/' for a in group for b in sorted(edges.get(a, {})) if b in group]
        found.append(f'folders include each other: {", ".join(group)} ({"; ".join(links)})')
    return found


def scratch(src):
    with tempfile.TemporaryDirectory(prefix='zelo-layers-') as temporary:
        copy = os.path.join(temporary, 'src')
        shutil.copytree(src, copy, ignore=shutil.ignore_patterns('*.js', '*.txt', '.*'))
        shutil.copy(os.path.join(src, 'layers.txt'), copy)
        clean = faults(copy)
        if clean:
            print('the tree itself has faults:', *clean, sep='\n  ')
            return 1
        cases = [  # a scratch header, what it includes, and a text the check must report
            ('browser_state/scratch_upward.h', 'commands/all_commands.h',
             'browser_state/scratch_upward.h:3: layer browser_state includes '
             '"commands/all_commands.h" of layer commands'),
            ('browser_state/tabs/list/scratch_cycle.h', 'browser_state/tabs/window/window_tabs.h',
             'browser_state/tabs/list/scratch_cycle.h:3 includes browser_state/tabs/window/'),
        ]
        for scratch_file, included, expected in cases:
            added = os.path.join(copy, scratch_file)
            with open(added, 'w', encoding='utf-8') as header:
                header.write(f'#pragma once\n\n#include "{included}"\n')
            caught = faults(copy)
            os.remove(added)
            matching = [fault for fault in caught if expected in fault]
            if not matching:
                print(f'{scratch_file} including "{included}" was not caught as expected; found:',
                      *caught, sep='\n  ')
                return 1
            print('caught:', matching[0])
        return 0


def main(arguments):
    if arguments[:1] == ['--scratch'] and len(arguments) == 2:
        return scratch(arguments[1])
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    found = faults(arguments[0])
    for fault in found:
        print(fault, file=sys.stderr)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
