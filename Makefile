# Front door of the build. `make` builds the DLL, `make test` runs every test, `make demo`
# runs the plug-in in the stand-in host, `make dist` builds the release into build/dist. Each
# target installs missing packages first.
BUILD   := build
WIN     := $(BUILD)/win32
NATIVE  := $(BUILD)/native
TSAN    := $(BUILD)/tsan
FUZZDIR := $(BUILD)/fuzz
JOBS    := $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 600

export WINEPREFIX       := $(abspath $(BUILD)/wineprefix)
export WINEDEBUG        := -all
export WINEDLLOVERRIDES := mscoree,mshtml=
export WINEARCH         := win32

.PHONY: all deps dll win32 native tsan fuzz-build test test-win32 test-native test-tsan fuzz \
        fuzz-ci demo docs bench dist clean

all: dll

deps:
	@scripts/install-deps

$(WIN)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(NATIVE)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug

$(TSAN)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DSORIVEL_THREAD_SANITIZER=ON

$(FUZZDIR)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZDIR) -DCMAKE_BUILD_TYPE=Debug -DSORIVEL_FUZZ=ON

dll: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) --target vis_sorivel -j $(JOBS)

win32: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS)

native: deps $(NATIVE)/CMakeCache.txt
	cmake --build $(NATIVE) -j $(JOBS)

tsan: deps $(TSAN)/CMakeCache.txt
	cmake --build $(TSAN) -j $(JOBS)

fuzz-build: deps $(FUZZDIR)/CMakeCache.txt
	cmake --build $(FUZZDIR) -j $(JOBS)

# The release tests check the setup program and zip of build/dist, so the release is made first.
test-win32: win32 dist
	scripts/wine-prefix
	scripts/with-display ctest --test-dir $(WIN) --output-on-failure

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure

# The native tests again under ThreadSanitizer: the settings shared across threads.
test-tsan: tsan
	ctest --test-dir $(TSAN) --output-on-failure

# CI's fuzz budget: replay the regression inputs, then a minute per target.
fuzz-ci: fuzz-build
	scripts/run-fuzzers $(FUZZDIR) 60

fuzz: fuzz-build
	scripts/run-fuzzers $(FUZZDIR) $(FUZZ_SECONDS)

test: test-native test-tsan test-win32 fuzz-ci
	@echo "all test runs passed"

# The demo makes a prefix of its own (build/demo-wineprefix).
demo: win32
	scripts/run-demo $(WIN)

# The release: stripped DLL (and companion program) with debug files, zip, setup program.
dist: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) --target dist -j $(JOBS)

# The README's pictures: the demo's screenshots and animation, copied into docs/.
docs: demo
	cp $(BUILD)/demo/docs/*.png $(BUILD)/demo/docs/*.gif docs/

bench: win32
	scripts/wine-prefix
	scripts/with-display wine $(WIN)/sorivel_bench.exe $(BENCH_ARGS)
	/usr/bin/python3 bench/get/get_bench.py $(WIN)/sorivel-lyrics.exe $(WIN)/sorivel_tag_floor.exe \
	    --out $(BUILD)/bench $(GET_BENCH_ARGS)

clean:
	rm -rf $(BUILD)
