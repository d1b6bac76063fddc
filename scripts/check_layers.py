#!/usr/bin/env python3
"""Fails on a quoted #include that crosses a layer the wrong way or names no file, and on a
source file under src/ that no layer's list in src/CMakeLists.txt names.

Layers are folders, so the rules hold wherever a file moves within them. Quoted includes are
resolved as the compiler does: the including file's own folder first, then the include roots.
"""
import argparse
import os
import re
import sys

GAME = ("src/game/", "src/flow/", "src/stages/", "src/effects/", "src/monetization/")
GAME_PARTS = ("src/flow/", "src/stages/", "src/effects/", "src/monetization/")
TOOLING = ("tests/", "bench/", "fuzz/", "tools/")

# The layer rules: (layer, files under, must not include files under, why). The first rule
# that matches an include is the one reported.
RULES = (
    ("runtime", ("src/platform/",), GAME + ("src/hosts/", "app/"),
     "the runtime includes only the runtime"),
    ("game", GAME, ("src/hosts/", "app/"),
     "game code reaches a host only through the runtime"),
    ("effects", ("src/effects/",), ("src/stages/",),
     "effects sit below the stages"),
    ("monetization", ("src/monetization/",), ("src/stages/", "src/flow/"),
     "monetization sits below the flow and the stages"),
    ("game part", GAME_PARTS, ("src/game/",),
     "registrations point down: only the game's composition includes game/"),
    ("web host", ("src/hosts/web/",), ("src/hosts/native/", "src/hosts/desktop/"),
     "the web host uses no native back end"),
    ("host", ("src/hosts/",), GAME,
     "hosts include the runtime and other hosts, never the game"),
    ("src", ("src/",), ("app/",) + TOOLING,
     "nothing under src/ includes app/, tests or tools"),
    ("tooling", TOOLING, ("app/",),
     "tests and tools reach the game through src/, not app/"),
)

# Wrong-way includes that stand until a file moves: (file, include as written, why).
KNOWN = ()

# Where quoted includes are looked up after the file's own folder: (files under, roots).
INCLUDE_ROOTS = (
    (("tests/", "bench/"), ("src", "tests")),
    (("",), ("src",)),
)

# Includes that name a file the build writes (none today), as patterns on the include text.
GENERATED = ()

SCANNED = ("src", "app", "tests", "bench", "fuzz", "tools")
SKIPPED = ("tests/data/", "fuzz/corpus/", "fuzz/dict/")
EXTENSIONS = (".h", ".hh", ".hpp", ".hxx", ".inl", ".c", ".cc", ".cpp", ".cxx")

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def rel(path, root):
    return os.path.relpath(path, root).replace(os.sep, "/")


def sources(root):
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                path = rel(os.path.join(folder, name), root)
                if name.endswith(EXTENSIONS) and not path.startswith(SKIPPED):
                    yield path


def without_comments(text):
    """The text with comments blanked, keeping line numbers; literals are matched so a
    comment marker inside one is left alone."""
    def blank(match):
        token = match.group(0)
        return "\n" * token.count("\n") if token.startswith("/") else token
    return TOKENS.sub(blank, text)


def quoted_includes(text):
    """(line number, include text) for each quoted include outside comments."""
    for number, line in enumerate(without_comments(text).splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def roots_for(path):
    for prefixes, roots in INCLUDE_ROOTS:
        if path.startswith(prefixes):
            return roots
    return ()


def resolve(root, path, header):
    """The included file relative to `root`, or None when no candidate exists inside it."""
    if os.path.isabs(header):
        return None
    folders = [os.path.dirname(path)] + list(roots_for(path))
    for folder in folders:
        target = os.path.normpath(os.path.join(folder, header)).replace(os.sep, "/")
        if not target.startswith("../") and os.path.isfile(os.path.join(root, target)):
            return target
    return None


def broken_rule(path, target):
    for layer, sources_under, banned, why in RULES:
        if path.startswith(sources_under) and target.startswith(banned):
            return layer, why
    return None


def check_file(root, path):
    """Violation messages for one file, its count of quoted includes and of KNOWN ones."""
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError as error:
        return [f"{path}:0: cannot be read ({error.strerror})"], 0, 0
    problems, count, known = [], 0, 0
    for number, header in quoted_includes(text):
        count += 1
        target = resolve(root, path, header)
        if target is None:
            if not any(re.fullmatch(p, header) for p in GENERATED):
                problems.append(f'{path}:{number}: "{header}" names no file in its folder or the include roots')
            continue
        broken = broken_rule(path, target)
        if broken and any(k[:2] == (path, header) for k in KNOWN):
            known += 1
        elif broken:
            layer, why = broken
            problems.append(f'{path}:{number}: {layer} must not include "{header}" ({why})')
    return problems, count, known


def unlisted_sources(root):
    """Messages for source files under src/ that src/CMakeLists.txt does not name: its lists
    are explicit, so a file left out would be silently not built. A tree without that file
    (a test fixture) has no lists to check."""
    lists = os.path.join(root, "src", "CMakeLists.txt")
    if not os.path.isfile(lists):
        return []
    with open(lists, encoding="utf-8") as f:
        named = set(re.findall(r"[\w/.-]+\.cpp", f.read()))
    return [f"src/{path}:0: is in no layer's source list in src/CMakeLists.txt"
            for path in (p[len("src/"):] for p in sources(root) if p.startswith("src/"))
            if path.endswith(".cpp") and path not in named]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the source tree to check (default: this checkout)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    if not any(os.path.isdir(os.path.join(root, top)) for top in SCANNED):
        print(f"check_layers: {root} has none of the folders {', '.join(SCANNED)}", file=sys.stderr)
        return 2
    files = includes = known = 0
    problems = []
    for path in sources(root):
        found, count, waived = check_file(root, path)
        problems += found
        files += 1
        includes += count
        known += waived
    problems += unlisted_sources(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layers: {len(problems)} problem(s) among {files} files checked", file=sys.stderr)
        return 1
    waived = f" ({known} known, listed in KNOWN)" if known else ""
    print(f"layers: {includes} quoted includes in {files} files, none crosses a layer the wrong way{waived}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
