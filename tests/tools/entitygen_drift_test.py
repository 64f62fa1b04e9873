#!/usr/bin/env python3
"""Fails when the committed entity/ code differs from what the tables generate."""

import argparse
import difflib
import os
import subprocess
import sys
import tempfile


def generated_files(root, header):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, encoding="utf-8") as f:
                    if f.readline().rstrip("\n") == header:
                        found.add(os.path.relpath(path, root).replace(os.sep, "/"))
            except (OSError, UnicodeDecodeError):
                pass
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    opts = parser.parse_args()
    generator = os.path.join(opts.repo, "tools", "entitygen", "entitygen.py")
    tables = os.path.join(opts.repo, "entity", "tables")
    committed = os.path.join(opts.repo, "entity")
    sys.path.insert(0, os.path.dirname(generator))
    import entitygen  # noqa: E402

    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([sys.executable, generator, "--tables", tables, "--out", out, "--quiet"],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stderr, end="")
            print("entitygen failed on the committed tables")
            return 1
        fresh = generated_files(out, entitygen.HEADER_LINE)
        old = generated_files(committed, entitygen.HEADER_LINE)
        problems = []
        for rel in sorted(fresh):
            with open(os.path.join(out, rel), encoding="utf-8") as f:
                want = f.read()
            path = os.path.join(committed, rel)
            if not os.path.exists(path):
                problems.append("missing: entity/%s" % rel)
                continue
            with open(path, encoding="utf-8") as f:
                have = f.read()
            if have != want:
                diff = list(difflib.unified_diff(have.splitlines(), want.splitlines(), "entity/" + rel,
                                                 "generated/" + rel, lineterm="", n=1))
                problems.append("differs: entity/%s\n%s" % (rel, "\n".join(diff[:40])))
        for rel in sorted(old - fresh):
            problems.append("stale generated file: entity/%s" % rel)
    if problems:
        print("\n".join(problems))
        print("\nentity/ is out of date: run python3 tools/entitygen/entitygen.py --tables entity/tables --out entity")
        return 1
    print("entity/ matches the tables (%d generated files)" % len(fresh))
    return 0


if __name__ == "__main__":
    sys.exit(main())
