#!/usr/bin/env python3
"""Checks every quoted #include of the source tree against the layer map.

usage: check_layers.py [--root DIR] [--map FILE]

Exits 1, listing each offending include, when a file includes a part that its
own part may not use, or a file under another part's internal/ folder, or when
the map itself is inconsistent.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl", ".h.in")
TEST_FOLDERS = {"tests", "bench", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class MapError(Exception):
    pass


def parse_map(path):
    """Returns (rows, never): rows maps part -> (folder, allowed set or '*' or 'below')."""
    rows, never, order = {}, {}, []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            head, sep, tail = line.partition(":")
            if not sep:
                raise MapError(f"{path}:{number}: expected '<part> <folder> : <parts>'")
            words, deps = head.split(), tail.split()
            if len(words) == 2 and words[0] == "never":
                never.setdefault(words[1], set()).update(deps)
            elif len(words) == 2:
                part, folder = words
                if part in rows:
                    raise MapError(f"{path}:{number}: part {part} listed twice")
                if deps in (["*"], ["below"]):
                    allowed = deps[0]
                else:
                    allowed = set(deps)
                rows[part] = (folder.strip("/"), allowed)
                order.append(part)
            else:
                raise MapError(f"{path}:{number}: expected '<part> <folder> : <parts>'")
    problems = []
    for part, (_, allowed) in rows.items():
        if isinstance(allowed, set):
            for dep in sorted(allowed - set(rows)):
                problems.append(f"{part} may use unknown part {dep}")
            for dep in sorted(allowed & never.get(part, set())):
                problems.append(f"{part} is allowed {dep}, which it must never use")
    for part, deps in never.items():
        for name in sorted(({part} | deps) - set(rows)):
            problems.append(f"never row of {part} names unknown part {name}")
    folders = [rows[p][0] for p in order]
    for folder in set(folders):
        if folders.count(folder) > 1:
            problems.append(f"folder {folder} belongs to more than one part")
    if problems:
        raise MapError("\n".join(f"{path}: {p}" for p in problems))
    return rows, never


def part_of(relpath, rows):
    """The part whose folder is the longest prefix of relpath, and the rest of the path."""
    best, rest = None, None
    for part, (folder, _) in rows.items():
        if relpath == folder or relpath.startswith(folder + "/"):
            if best is None or len(folder) > len(rows[best][0]):
                best, rest = part, relpath[len(folder) + 1:]
    return best, rest


def source_files(root):
    """Every C++ source of the tree, build folders and hidden folders left out."""
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if not d.startswith((".", "build")))
        if dirpath == root:
            continue
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def resolve(root, relpath, target):
    """The repository path an include names, or None when it is not one of ours."""
    local = os.path.normpath(os.path.join(os.path.dirname(relpath), target)).replace(os.sep, "/")
    if not local.startswith("../") and os.path.isfile(os.path.join(root, local)):
        return local
    if os.path.isfile(os.path.join(root, target)):
        return os.path.normpath(target).replace(os.sep, "/")
    return None


def includes(root, rows):
    """(file, part, in tests, [(line, target, resolved file or None, part or None)]) for every source."""
    for relpath in source_files(root):
        part, rest = part_of(relpath, rows)
        found = []
        if part is not None:
            with open(os.path.join(root, relpath), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    path = resolve(root, relpath, target)
                    # Generated headers live in the build tree but are named by their source folder.
                    dep, _ = part_of(path or os.path.normpath(target), rows)
                    found.append((number, target, path, dep))
        in_tests = part is not None and bool(TEST_FOLDERS & set(rest.split("/")[:-1]))
        yield relpath, part, in_tests, found


def check(root, rows, never):
    """Yields one message per include the map does not allow."""
    sources = list(includes(root, rows))
    below = {p for p, (_, allowed) in rows.items() if allowed == "below"}

    # The parts each file of a "below" part reaches through the files of that part.
    direct = {rel: found for rel, part, _, found in sources if part in below}
    reach = {}

    def reached(rel, seen):
        if rel in reach:
            return reach[rel]
        parts = set()
        for _, _, path, dep in direct.get(rel, []):
            if dep in below and path in direct and path not in seen:
                parts |= reached(path, seen | {path})
            elif dep is not None and dep not in below:
                parts.add(dep)
        reach[rel] = parts
        return parts

    for relpath, part, in_tests, found in sources:
        if part is None:
            yield f"{relpath}: belongs to no part of the map"
            continue
        allowed = rows[part][1]
        for number, target, path, dep in found:
            if dep is None:
                if path:
                    yield f"{relpath}:{number}: includes \"{target}\", which belongs to no part"
                continue
            if dep == part:
                continue
            if path and "internal" in path.split("/")[:-1]:
                yield f"{relpath}:{number}: \"{target}\" is internal to {dep}"
                continue
            if dep in never.get(part, set()):
                yield f"{relpath}:{number}: {part} must never include {dep} (\"{target}\")"
            elif part in below:
                continue  # judged where it is used
            elif dep in below:
                if not in_tests:
                    yield f"{relpath}:{number}: {part} may not include {dep} (\"{target}\")"
                    continue
                for used in sorted(reached(path, {path}) if path else set()):
                    if used != part and allowed != "*" and used not in allowed:
                        yield (f"{relpath}:{number}: \"{target}\" uses {used}, which {part} may not use")
            elif allowed != "*" and dep not in allowed:
                yield f"{relpath}:{number}: {part} may not include {dep} (\"{target}\")"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument("--map", default=os.path.join(here, "layers.txt"))
    args = parser.parse_args()
    try:
        rows, never = parse_map(args.map)
    except MapError as e:
        print(e, file=sys.stderr)
        return 1
    root = os.path.abspath(args.root)
    problems = list(check(root, rows, never))
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"layer map: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print("layer map: every include is allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
