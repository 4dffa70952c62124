#!/usr/bin/env bash
# Makes sure the build prerequisites are present: installs them with apt-get
# when running as root, or prints the exact command to run.
# Usage: ensure-deps.sh [test|bench|package|coverage]...
set -euo pipefail

# The tests include short fuzz runs, which need clang and its runtime.
# libunistring folds case for the report's --name.
need=(cmake g++ make pkgconf libgtest-dev libcrypt-dev libunistring-dev clang libclang-rt-dev)
package_tools=(dpkg-dev file lintian mandoc man-db)
for what in "$@"; do
  case "$what" in
    # The tests build and check the Debian package too.
    # The report's JSON and CSV are read back with real parsers.
    # The layout test checks every file with clang-format.
    test) need+=("${package_tools[@]}" nlohmann-json3-dev python3 clang-format) ;;
    # The report's export and check are timed beside sqlite3 and cat.
    bench) need+=(libbenchmark-dev valgrind gnuplot-nox sqlite3) ;;
    package) need+=("${package_tools[@]}") ;;
    # make coverage reports with gcovr.
    coverage) need+=(gcovr) ;;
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
