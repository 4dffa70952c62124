#!/usr/bin/env bash
# Builds tessarin_<version>_<arch>.deb as `make package` does, in its own
# release build, and checks what an operator gets from it: the files and
# dependencies of the package, lintian's verdict, the manual pages rendered
# without warnings, the installed programs at work, and a plain
# `cmake --install`.
# Usage: package_test.sh SOURCE_DIR WORK_DIR VERSION
# TESSARIN_TEST_JOBS: the jobs of that build (`make test JOBS=N` sets it;
# all cores without it).
set -uo pipefail

src=$1
work=$2
version=$3
failures=0
skipped=()

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $2"; [[ " ${skipped[*]} " == *" $1 "* ]] || skipped+=("$1"); }
have() { command -v "$1" >/dev/null 2>&1; }

# Tools beyond the build's own. ensure-deps.sh installs them when run as
# root; otherwise it names the command to run, and their checks are skipped.
tools=(dpkg-deb dpkg-shlibdeps file lintian mandoc man)
missing=()
for t in "${tools[@]}"; do have "$t" || missing+=("$t"); done
if ((${#missing[@]} > 0)); then
  echo "Missing tools: ${missing[*]}; asking scripts/ensure-deps.sh for them."
  bash "$src/scripts/ensure-deps.sh" package </dev/null || true
fi
for t in dpkg-deb dpkg-shlibdeps file; do
  if ! have "$t"; then
    echo "SKIP: $t is missing, so no package can be built or read."
    exit 77
  fi
done

jobs=${TESSARIN_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "FAIL: TESSARIN_TEST_JOBS must be a whole number above 0, not '$jobs'"
  exit 1
fi

build=$work/build
rm -rf "$work/root" "$work/prefix" "$work/run" "$work/man"
mkdir -p "$build" "$work/run" "$work/man"

echo "== build and package"
# Warnings are errors here: of make test's builds, this is the one made
# with the default compiler, as make and the package are.
if ! cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSARIN_TESTS=OFF \
       -DTESSARIN_WERROR=ON >"$work/configure.log" 2>&1 ||
   ! cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1; then
  cat "$work/configure.log" "$work/build.log" 2>/dev/null | tail -40
  echo "FAIL: the release build failed"
  exit 1
fi
rm -f "$build"/*.deb
if ! (cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1; then
  tail -40 "$work/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
fi
deb=$build/tessarin_${version}_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
  ls "$build"/*.deb 2>/dev/null
  echo "FAIL: $deb was not made"
  exit 1
fi
echo "made $deb"

echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tessarin ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Section) ]] || fail "no Section"
depends=$(field Depends)
echo "Depends: $depends"
# libunistring's package is named after its soname, which changes between releases.
for lib in libc6 libcrypt1 'libunistring[0-9]+'; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done
description=$(field Description)
(($(wc -l <<<"$description") > 1)) || fail "the Description has no long text"

echo "== contents"
expected="./usr/bin/tessarin
./usr/bin/tessarin-edit
./usr/bin/tessarin-import
./usr/bin/tessarin-passwd
./usr/bin/tessarin-report
./usr/share/doc/tessarin/README.md
./usr/share/doc/tessarin/changelog.gz
./usr/share/doc/tessarin/copyright
./usr/share/doc/tessarin/file-formats.md
./usr/share/man/man1/tessarin-edit.1.gz
./usr/share/man/man1/tessarin-import.1.gz
./usr/share/man/man1/tessarin-passwd.1.gz
./usr/share/man/man1/tessarin-report.1.gz
./usr/share/man/man1/tessarin.1.gz"
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | LC_ALL=C sort)
if [[ $files != "$expected" ]]; then
  fail "the package holds other files than expected"
  diff <(echo "$expected") <(echo "$files")
fi
for prog in tessarin tessarin-passwd tessarin-report tessarin-edit tessarin-import; do
  grep -Eq "^-rwxr-xr-x root/root .* \./usr/bin/$prog$" <<<"$listing" ||
    fail "/usr/bin/$prog is not an executable owned by root"
done
# The pages point to these; they are the tree's own.

echo "== lintian"
if have lintian; then
  # Only errors fail the test; warnings and notes are shown for the record.
  lint_out=$(lintian --no-cfg --fail-on error --display-info "$deb" 2>&1)
  lint_status=$?
  grep -v "running with root privileges" <<<"$lint_out"
  ((lint_status == 0)) || fail "lintian reports errors (status $lint_status)"
else
  skip lintian "lintian is not installed and could not be installed here"
fi

echo "== installed programs"
root=$work/root
dpkg-deb -x "$deb" "$root"
cd "$work/run" || exit 1
# Settings named outright, so that what this machine has in /etc does not
# matter; the text names the package's system place.
# Standard input is no terminal here: a settings error is the caller's to see.
out=$(TESSARIN_CONFIG=none.conf "$root/usr/bin/tessarin" </dev/null)
status=$?
[[ $status -eq 1 ]] || fail "without settings tessarin exits with $status, not 1"
[[ $out == $'\n Tessarin cannot start: none.conf: the login settings file does not exist.'* ]] ||
  fail "without settings tessarin says: $out"
grep -q 'tessarin-passwd -o none.conf USER' <<<"$out" || fail "the settings error does not say how to make the file"
grep -qF 'the file TESSARIN_CONFIG names, else tessarin.conf in the working folder, else /etc/tessarin/tessarin.conf.' <<<"$out" ||
  fail "the settings error does not name the three places settings are read from"

printf 'secret\n' | "$root/usr/bin/tessarin-passwd" -o login.conf clerk || fail "tessarin-passwd failed"
[[ $(stat -c %a login.conf) == 600 ]] || fail "tessarin-passwd -o did not make the settings mode 0600"
grep -q '^user = clerk$' login.conf || fail "the settings made lack the user line"
grep -Eq '^password_hash = \$y\$' login.conf || fail "the settings made lack a yescrypt hash"
if printf 'bad word\n' | "$root/usr/bin/tessarin-passwd" clerk >/dev/null 2>err.txt; then
  fail "tessarin-passwd took a password with a blank"
fi
grep -q '^tessarin-passwd: ' err.txt || fail "tessarin-passwd gave no message for a bad password"

out=$(printf 'clerk secret\n1\nAnn Lee\n5.5\n2\n1\n120\n3\n1\n1\n5\n' |
      TESSARIN_CONFIG=login.conf "$root/usr/bin/tessarin")
status=$?
[[ $status -eq 0 ]] || fail "tessarin exits with $status"
for line in 'welcome _____login successfull' ' Your customer id is   1' ' Your bill id is   1' \
            '   Name           :- Ann Lee' '   Total amount   :- 660.000000'; do
  grep -qxF -- "$line" <<<"$out" || fail "the installed tessarin did not write: $line"
done
[[ $(stat -c %s cust.txt 2>/dev/null) == 28 ]] || fail "cust.txt is not one 28-byte record"
[[ $(stat -c %s bill1.txt 2>/dev/null) == 36 ]] || fail "bill1.txt is not one 36-byte record"
[[ $(cat cus.txt 2>/dev/null) == 1 && $(cat bi.txt 2>/dev/null) == 1 ]] || fail "the counters do not hold 1"

# The report program reads what the menu program wrote.
report=$("$root/usr/bin/tessarin-report" bills -O csv)
status=$?
[[ $status -eq 0 ]] || fail "tessarin-report bills exits with $status"
[[ $report == $'bill,customer,name,price,units,total\r\n1,1,Ann Lee,5.500000,120,660.000000\r' ]] ||
  fail "tessarin-report bills -O csv wrote: $report"
"$root/usr/bin/tessarin-report" check >check.txt
status=$?
[[ $status -eq 0 && ! -s check.txt ]] || fail "tessarin-report check exits with $status on a sound register: $(cat check.txt)"
for program in tessarin tessarin-passwd tessarin-report tessarin-edit tessarin-import; do
  said=$("$root/usr/bin/$program" --version </dev/null)
  [[ $said == "$program (Tessarin) $version" ]] || fail "$program --version says: $said"
done
"$root/usr/bin/tessarin-report" bills --customer x >/dev/null 2>err.txt
status=$?
[[ $status -eq 2 ]] || fail "tessarin-report with a bad number exits with $status, not 2"

# The correction program changes what the menu program wrote.
said=$("$root/usr/bin/tessarin-edit" rename 1 'Ann Lee-Ng')
status=$?
[[ $status -eq 0 ]] || fail "tessarin-edit rename exits with $status"
[[ $said == 'customer 1: name "Ann Lee" -> "Ann Lee-Ng"; 1 bill' ]] || fail "tessarin-edit rename says: $said"
report=$("$root/usr/bin/tessarin-report" bills -O csv)
[[ $report == $'bill,customer,name,price,units,total\r\n1,1,Ann Lee-Ng,5.500000,120,660.000000\r' ]] ||
  fail "after tessarin-edit rename the bills are: $report"
"$root/usr/bin/tessarin-edit" reprice 1 6 >/dev/null || fail "tessarin-edit reprice failed"
"$root/usr/bin/tessarin-report" check >check.txt ||
  fail "tessarin-report check is not sound after a new price: $(cat check.txt)"
"$root/usr/bin/tessarin-edit" remove 1 >/dev/null 2>err.txt
status=$?
[[ $status -eq 1 ]] || fail "tessarin-edit removed a customer with a bill (status $status)"
grep -q '^tessarin-edit: customer 1: has 1 bill' err.txt || fail "tessarin-edit remove said: $(cat err.txt)"

# The import program makes a month's readings into bills, all or none.
printf '\xef\xbb\xbfCustomer,Units\r\n1,80\r\n' >readings.csv
said=$("$root/usr/bin/tessarin-import" bills readings.csv)
status=$?
[[ $status -eq 0 ]] || fail "tessarin-import bills exits with $status"
[[ $said == *$'\nmade 1 bill, number 2: 80 units, 480.000000' ]] || fail "tessarin-import bills says: $said"
printf 'customer,units\n1,80\n9,5\n' >wrong.csv
"$root/usr/bin/tessarin-import" bills wrong.csv >/dev/null 2>err.txt
status=$?
[[ $status -eq 1 ]] || fail "tessarin-import took a bill of no customer (status $status)"
grep -q '^tessarin-import: wrong.csv:3: customer 9 is not registered$' err.txt ||
  fail "tessarin-import said: $(cat err.txt)"
[[ $(stat -c %s bill1.txt 2>/dev/null) == 72 ]] || fail "bill1.txt is not the two bills made"

for doc in README.md docs/file-formats.md; do
  cmp -s "$src/$doc" "$root/usr/share/doc/tessarin/$(basename "$doc")" ||
    fail "/usr/share/doc/tessarin/$(basename "$doc") is not the tree's $doc"
done

echo "== manual pages"
# No page holds a placeholder for the build to fill in: the tree's read as
# they are, and the package's are whole.
placeholder='@[A-Za-z_][A-Za-z0-9_]*@'
for page in "$src"/man/*.1; do
  if grep -Eq "$placeholder" "$page"; then
    fail "${page#"$src"/} holds a placeholder: $(grep -Eo "$placeholder" "$page" | head -1)"
  fi
  if have man; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns about ${page#"$src"/}: $warnings"
  fi
done
for page in tessarin tessarin-passwd tessarin-report tessarin-edit tessarin-import; do
  gz=$root/usr/share/man/man1/$page.1.gz
  if gzip -dc "$gz" | grep -Eq "$placeholder"; then
    fail "$page(1) in the package holds a placeholder"
  fi
  if have man; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns about $page(1): $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$gz" >"$work/man/$page.txt" 2>/dev/null
  else
    skip man "man is not installed, so $page(1) was not rendered with groff"
  fi
  if have mandoc; then
    lint=$(mandoc -T lint -W warning "$gz" 2>&1)
    [[ -z $lint ]] || fail "mandoc finds fault with $page(1): $lint"
    [[ -s $work/man/$page.txt ]] || mandoc -T utf8 "$gz" | sed "s/.\x08//g" >"$work/man/$page.txt"
  else
    skip mandoc "mandoc is not installed, so $page(1) was not linted"
  fi
  if [[ -s $work/man/$page.txt ]]; then
    grep -q "Tessarin $version" "$work/man/$page.txt" || fail "$page(1) does not carry version $version"
  fi
done
if [[ -s $work/man/tessarin.txt ]]; then
  for word in TESSARIN_CONFIG tessarin.conf cust.txt bill1.txt cus.txt bi.txt temp.txt \
              'EXIT STATUS' FILES EXAMPLES BACKUP 'SEE ALSO' 'tessarin-report(1)' \
              'tessarin-passwd(1)' 'tessarin-report summary' 'bills --name' \
              'flock -s /srv/bills tar -C /srv/bills -czf ~/backups/bills-$(date +%F-%H%M).tar.gz cust.txt bill1.txt cus.txt bi.txt' \
              'flock /srv/bills tar -C /srv/bills -xpzf' /usr/share/doc/tessarin/file-formats.md; do
    grep -qF -- "$word" "$work/man/tessarin.txt" || fail "tessarin(1) does not mention $word"
  done
fi
if [[ -s $work/man/tessarin-edit.txt ]]; then
  for word in rename reprice remove restore --bills --dry-run cust.txt.new bill1.txt temp.txt \
              'tessarin-report check' 'EXIT STATUS' EXAMPLES 'SEE ALSO' 'no login' 'permissions'; do
    grep -qi -- "$word" "$work/man/tessarin-edit.txt" || fail "tessarin-edit(1) does not mention $word"
  done
fi
if [[ -s $work/man/tessarin-import.txt ]]; then
  for word in customers bills --dry-run --new cust.txt.new bill1.txt temp.txt 'units consumed' \
              'standard input' 'EXIT STATUS' EXAMPLES 'SEE ALSO' 'no login' 'permissions'; do
    grep -qi -- "$word" "$work/man/tessarin-import.txt" || fail "tessarin-import(1) does not mention $word"
  done
fi
if [[ -s $work/man/tessarin-report.txt ]]; then
  for word in customers bills summary check --output-format --output-file cust.txt bill1.txt \
              temp.txt 'bills --name' 'EXIT STATUS' EXAMPLES 'SEE ALSO' \
              'flock -s /srv/register tar -C /srv/register -czf ~/backups/register-$(date +%F-%H%M).tar.gz cust.txt bill1.txt cus.txt bi.txt' \
              'create table bills(bill integer, customer integer, name text, price real, units integer, total real)'; do
    grep -qF -- "$word" "$work/man/tessarin-report.txt" || fail "tessarin-report(1) does not mention $word"
  done
fi

echo "== cmake --install"
prefix=$work/prefix
if cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  for f in bin/tessarin bin/tessarin-passwd bin/tessarin-report bin/tessarin-edit \
           bin/tessarin-import share/man/man1/tessarin.1 share/man/man1/tessarin-passwd.1 \
           share/man/man1/tessarin-report.1 share/man/man1/tessarin-edit.1 \
           share/man/man1/tessarin-import.1 share/doc/tessarin/README.md \
           share/doc/tessarin/file-formats.md; do
    [[ -f $prefix/$f ]] || fail "cmake --install gives no $f"
  done
  [[ -x $prefix/bin/tessarin ]] || fail "the installed tessarin is not executable"
else
  cat "$work/install.log"
  fail "cmake --install failed"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
if ((${#skipped[@]} > 0)); then
  echo "All checks that could run passed; skipped: ${skipped[*]}"
  exit 77
fi
echo "All package checks passed"
