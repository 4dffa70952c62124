#!/usr/bin/env python3
"""Adds the coverage of sources built a second time to that of their own
build, as gcovr's JSON.

The programs' fronts are built again in tests/fault and in the unit tests.
gcov marks a branch as an exception's only on a line its object ran, so a
line one build never ran brings that build's exception branches in
unmarked, as branches never taken; gcovr's own merge would count them. Here
a line takes its branches from the builds that ran it.

Usage: coverage_copies.py OWN.json COPY.json... (OWN.json is rewritten)
"""
import json
import sys


def add_line(mine, theirs):
    if theirs["count"] == 0:
        return
    if mine["count"] == 0:
        mine["branches"] = theirs["branches"]
    else:
        for b, t in zip(mine["branches"], theirs["branches"]):
            b["count"] += t["count"]
    mine["count"] += theirs["count"]


def add_file(mine, theirs):
    lines = {line["line_number"]: line for line in mine["lines"]}
    for line in theirs["lines"]:
        if line["line_number"] in lines:
            add_line(lines[line["line_number"]], line)
        else:
            mine["lines"].append(line)
    mine["lines"].sort(key=lambda line: line["line_number"])
    functions = {f["name"]: f for f in mine["functions"]}
    for f in theirs["functions"]:
        if f["name"] in functions:
            functions[f["name"]]["execution_count"] += f["execution_count"]
        else:
            mine["functions"].append(f)


def main(own_path, copy_paths):
    with open(own_path) as f:
        own = json.load(f)
    files = {f["file"]: f for f in own["files"]}
    for path in copy_paths:
        with open(path) as f:
            for theirs in json.load(f)["files"]:
                if theirs["file"] in files:
                    add_file(files[theirs["file"]], theirs)
                else:
                    own["files"].append(theirs)
                    files[theirs["file"]] = theirs
    with open(own_path, "w") as f:
        json.dump(own, f)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
