#!/usr/bin/env python3
"""Lists every branch not taken in make coverage's JSON, a line each:
FILE:LINE (UNTAKEN of ALL): the source line. docs/coverage.md gives each
its reason.

Usage: coverage_untaken.py [build/coverage/coverage.json]
"""
import json
import sys


def main(path):
    with open(path) as f:
        data = json.load(f)
    for entry in sorted(data["files"], key=lambda e: e["file"]):
        with open(entry["file"]) as f:
            source = f.read().split("\n")
        for line in entry["lines"]:
            untaken = sum(1 for b in line["branches"] if b["count"] == 0)
            if untaken:
                number = line["line_number"]
                print(f"{entry['file']}:{number} ({untaken} of {len(line['branches'])}): "
                      f"{source[number - 1].strip()}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/coverage/coverage.json")
