# Thin front over the CMake presets; see README.md.
.PHONY: all run test bench fuzz package coverage deps clean

# The jobs of every build and of ctest; no preset carries a number of its own.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Passed down to the makefiles cmake --build runs: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

all: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

deps:
	@bash scripts/ensure-deps.sh

# Start the program in demo/ with the demo login stated in README.md.
run: all
	@install -d -m 755 demo
	@test -f demo/tessarin.conf || printf 'demo\n' | build/release/tessarin-passwd -o demo/tessarin.conf demo
	@chmod 600 demo/tessarin.conf
	@cd demo && ../build/release/tessarin

# The tests' scratch folders (TMPDIR) go to a RAM file system when there is
# one with a GiB free: they make, flush and remove many thousands of small
# files, and on a disk that other work keeps busy each flush waits its turn.
# A TMPDIR of the caller's own is kept.
ram_folder = $(shell d=/dev/shm; [ -d $$d ] && [ -w $$d ] && \
  [ "$$(stat -f -c %T $$d)" = tmpfs ] && \
  [ "$$(df -Pk $$d | awk 'NR == 2 { print $$4 }')" -ge 1048576 ] && echo $$d)
TEST_TMPDIR ?= $(or $(TMPDIR),$(ram_folder),/tmp)

# The asan build makes its plain part too (tests/plain_part.cmake). JOBS
# reaches the tests that run jobs of their own (package, format) as
# TESSARIN_TEST_JOBS.
test:
	@bash scripts/ensure-deps.sh test
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	TMPDIR=$(TEST_TMPDIR) TESSARIN_TEST_JOBS=$(JOBS) ctest --preset asan -j $(JOBS)

bench:
	@bash scripts/ensure-deps.sh bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	cmake --build --preset bench --target run-bench

# Every fuzz target of the asan build for FUZZ_SECONDS (600) each, JOBS at a time.
fuzz:
	@bash scripts/ensure-deps.sh fuzz
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target fuzz_targets
	TESSARIN_TEST_JOBS=$(JOBS) bash tests/fuzz/run.sh long build/asan/tests/fuzz/targets

# The whole suite on a build with coverage counters, then the tables of src/.
coverage:
	@bash scripts/ensure-deps.sh test coverage
	bash scripts/coverage.sh $(JOBS)

package: all
	@bash scripts/ensure-deps.sh package
	cd build/release && cpack -G DEB

clean:
	rm -rf build
