#!/usr/bin/env bash
# Every test's name as ctest lists it: at most 120 characters and no print
# of a parameter, so that a listing or a failure reads one test a line. A
# parameterised test needs a name generator, and gtest_discover_tests needs
# NO_PRETTY_VALUES.
# Usage: check_test_names.sh CTEST BUILD_DIR
set -euo pipefail

ctest=$1
build=$2
limit=120

names=$(cd "$build" && "$ctest" -N | sed -nE 's/^ *Test +#[0-9]+: //p')
if [[ -z $names ]]; then
  echo "ctest -N in $build listed no tests"
  exit 1
fi
bad=$(awk -v limit="$limit" 'length($0) > limit || /GetParam\(\)/' <<<"$names")
if [[ -n $bad ]]; then
  echo "test names longer than $limit characters or carrying a parameter's print:"
  echo "$bad"
  exit 1
fi
echo "the longest test name has $(awk '{ print length($0) }' <<<"$names" | sort -n | tail -n 1) characters"
