#!/usr/bin/env python3
"""Checks that includes point down the layers: each engine module includes only itself and the
modules it links (engine/CMakeLists.txt), host/ only the engine's core, game/ no backend, and no
source file in engine/ sits outside a module folder. Prints every offending line; exit 1 on any."""
import pathlib
import re
import sys

# What each module links, directly; the check allows the whole closure.
LINKS = {
    "core": [],
    "scene": ["core"],
    "app": ["scene"],
    "console": ["app"],
    "physics": ["scene"],
    "nav": ["physics"],
    "audio": ["console"],
    "ui": ["console"],
    "render": ["ui"],
    "anim": ["render"],
    "devconsole": ["ui"],
    "runtime": ["physics", "nav", "audio", "anim"],
    "backend/null": ["runtime"],
    "backend/sdl": ["backend/null", "devconsole"],
}
ENGINE_MODULES = set(LINKS)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def closure(module):
    seen, todo = set(), [module]
    while todo:
        m = todo.pop()
        if m not in seen:
            seen.add(m)
            todo.extend(LINKS[m])
    return seen


def engine_module(rel):
    """The engine module of a path below engine/ ("backend/sdl", "core"), or None."""
    parts = rel.split("/")
    if len(parts) < 3 or parts[0] != "engine":
        return None
    name = "/".join(parts[1:3]) if parts[1] == "backend" else parts[1]
    return name if name in ENGINE_MODULES else None


def allowed(owner, target_module, target):
    """Whether code of `owner` (an engine module, or "game", "host", "app", "tests") may include `target`."""
    if owner in ENGINE_MODULES:
        return target_module is not None and target_module in closure(owner)
    if owner == "host":
        return target_module == "core" or target.startswith("host/")
    if owner == "game":
        return target.startswith(("game/", "host/")) or (target_module is not None and not target_module.startswith("backend/"))
    return True


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    problems = []
    for path in sorted(root.glob("engine/**/*")):
        if path.suffix in (".h", ".cpp") and engine_module(path.relative_to(root).as_posix()) is None:
            problems.append(f"{path.relative_to(root)}: a source file outside every engine module folder")
    for top in ("engine", "game", "host"):
        for path in sorted((root / top).glob("**/*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = path.relative_to(root).as_posix()
            owner = engine_module(rel) or top
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m or not m.group(1).startswith(("engine/", "game/", "host/", "app/")):
                    continue
                target = m.group(1)
                if not allowed(owner, engine_module(target), target):
                    problems.append(f"{rel}:{number}: {owner} includes {target}")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} problem(s) with the layers (scripts/check_layers.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
