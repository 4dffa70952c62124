#!/usr/bin/env bash
# Makes sure the build prerequisites are present: installs them with apt-get
# when running as root, or prints the exact command to run.
# Usage: ensure-deps.sh [test|fuzz|bench|package|coverage]...
# Without a target, what the release build needs; each target adds its own.
set -euo pipefail

# What `make` and `make run` need: the release build alone. libunistring
# folds case for the report's --name.
need=(cmake g++ make pkgconf libcrypt-dev libunistring-dev)
# The test build is sanitized and made with clang, whose libFuzzer and
# sanitizer runtimes it links; its tests use GoogleTest, read the report's
# JSON and CSV back with real parsers, and check every C++ file's layout.
test_build=(clang libclang-rt-dev libgtest-dev nlohmann-json3-dev python3)
package_tools=(dpkg-dev file lintian mandoc man-db)
for what in "$@"; do
  case "$what" in
    # The tests build and check the Debian package too.
    test) need+=("${test_build[@]}" clang-format "${package_tools[@]}") ;;
    # make fuzz builds the fuzz targets of the test build.
    fuzz) need+=("${test_build[@]}") ;;
    # The report's export and check are timed beside sqlite3 and cat.
    bench) need+=(libbenchmark-dev valgrind gnuplot-nox sqlite3) ;;
    package) need+=("${package_tools[@]}") ;;
    # make coverage reports with gcovr.
    coverage) need+=(gcovr) ;;
    *) echo "ensure-deps.sh: unknown target '$what'" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${need[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
