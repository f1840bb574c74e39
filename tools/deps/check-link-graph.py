#!/usr/bin/env python3
"""Checks that the project's dependencies point one way.

    check-link-graph.py BUILD_DIR [--framework TARGET]... [--bundle TARGET]...

Configures BUILD_DIR again with `cmake --graphviz`, which also writes where each target is
declared (kv5r-target-folders.tsv, cmake/target-folders.cmake), then checks two graphs:

  - the link graph of the project's targets: no target reaches, through the libraries it
    links, a target that reaches it back;
  - the folder graph: a folder (that of the CMakeLists.txt declaring a target) depends on
    another when one of its targets links one of the other's, and no folder reaches a folder
    that reaches it back.

Only links count: an edge CMake draws to an executable is the build running it (the art
generator a custom command runs, a test's discovery step), not a link. Imported targets (the
framework's modules, system libraries, GoogleTest) are outside the project; so are the targets
named with --framework (the module's shared code, which holds the framework's modules and
nothing of the project's). A target named with --bundle gathers the libraries its users name
into one (the plug-in code library): what it links stands for its users' dependencies, not its
own, so its links do not count. Prints the folder graph, one folder a line with the folders it
depends on, and every cycle found; exits with 1 if there is one.
"""

import argparse
import pathlib
import re
import subprocess
import sys
import tempfile



def configure(build_dir, dot_file):
    result = subprocess.run(["cmake", f"--graphviz={dot_file}", str(build_dir)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"check-link-graph: configuring {build_dir} failed:\n{result.stderr}")


def target_folders(build_dir):
    """Name -> source folder (relative to the source root, "." for it) of every target."""
    table = build_dir / "kv5r-target-folders.tsv"
    if not table.exists():
        sys.exit(f"check-link-graph: the configure step wrote no {table}")
    return dict(line.split("\t") for line in table.read_text().splitlines() if line)


def link_edges(dot_file):
    """(from, to) target names of every link in the graph CMake wrote."""
    text = pathlib.Path(dot_file).read_text()
    nodes = re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)",\s*shape\s*=\s*(\w+)', text)
    labels = {node: label for node, label, _ in nodes}
    executables = {node for node, _, shape in nodes if shape == "egg"}
    return {(labels[a], labels[b]) for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text)
            if b not in executables}


def cycles(nodes, edges):
    """The strongly connected components of more than one node, and the nodes linking themselves."""
    successors = {n: sorted({b for a, b in edges if a == n}) for n in nodes}
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(start):
        # Tarjan's algorithm with an explicit stack of (node, next successor to try).
        work = [(start, 0)]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, i = work[-1]
            if i < len(successors[node]):
                work[-1] = (node, i + 1)
                succ = successors[node][i]
                if succ not in index:
                    index[succ] = low[succ] = counter[0]
                    counter[0] += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, 0))
                elif succ in on_stack:
                    low[node] = min(low[node], index[succ])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in successors[node]:
                    found.append(sorted(component))

    for n in sorted(nodes):
        if n not in index:
            visit(n)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", type=pathlib.Path)
    parser.add_argument("--framework", action="append", default=[],
                        help="a target that counts as the framework's, not the project's")
    parser.add_argument("--bundle", action="append", default=[],
                        help="a target gathering the libraries its users name; its links do not count")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        dot_file = pathlib.Path(tmp) / "links.dot"
        configure(args.build_dir.resolve(), dot_file)
        edges = link_edges(dot_file)
    declared = target_folders(args.build_dir)
    folder_of = {name: folder for name, folder in declared.items() if name not in args.framework}
    missing = [name for name in args.framework + args.bundle if name not in declared]
    if missing:
        sys.exit(f"check-link-graph: no target {', '.join(missing)}")

    project_edges = {(a, b) for a, b in edges if a in folder_of and b in folder_of and a not in args.bundle}
    targets = {n for edge in project_edges for n in edge}
    target_cycles = cycles(targets, project_edges)

    folder_edges = {(folder_of[a], folder_of[b]) for a, b in project_edges if folder_of[a] != folder_of[b]}
    folders = set(folder_of[n] for n in targets)
    folder_cycles = cycles(folders, folder_edges)

    print(f"Folder graph ({len(folders)} folders; each line: a folder and the folders it depends on):")
    for folder in sorted(folders):
        depends = sorted(b for a, b in folder_edges if a == folder)
        print(f"  {folder} -> {', '.join(depends) if depends else '(none)'}")

    for component in target_cycles:
        print("target cycle: " + " <-> ".join(component))
    for component in folder_cycles:
        print("folder cycle: " + " <-> ".join(component))
    if target_cycles or folder_cycles:
        return 1
    print(f"No cycle among {len(targets)} targets and {len(folders)} folders.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
