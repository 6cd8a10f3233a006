# SPDX-License-Identifier: GPL-2.0-or-later
# The two commands a player needs: `make play` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc)
WERROR  := $(if $(CI),ON,OFF)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: play test build deps bench clean test-asan test-tsan fuzz fuzz-smoke fuzz-build \
        install uninstall deb

play: build
	./$(BUILD)/dotvore $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DDOTVORE_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

bench: build
	./$(BUILD)/bench/dotvore_bench

clean:
	rm -rf $(BUILD)

# Installing: the game as $(PREFIX)/games/dotvore with its manual page, desktop entry, icons and
# documents; DESTDIR stages the files under another root. uninstall removes the same files.
PREFIX  ?= /usr/local

install: build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

uninstall:
	DESTDIR='$(DESTDIR)' scripts/uninstall $(BUILD) '$(PREFIX)'

# The Debian package, for /usr: $(BUILD)/deb/dotvore_<version>_<arch>.deb.
deb: build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/deb

# Sanitizer runs of the whole suite, benchmarks left out; any sanitizer report fails the run.
# Warnings are not errors here: instrumented code draws false warnings from the compiler, and
# the ordinary build already enforces them.
SAN_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTVORE_BENCH=OFF -DDOTVORE_WERROR=OFF

test-asan: deps
	cmake -S . -B build-asan -G Ninja $(SAN_FLAGS) -DDOTVORE_SANITIZE=address,undefined >/dev/null
	cmake --build build-asan -j $(JOBS)
	scripts/sanitizer-test build-asan -j $(JOBS)

test-tsan: deps
	cmake -S . -B build-tsan -G Ninja $(SAN_FLAGS) -DDOTVORE_SANITIZE=thread >/dev/null
	cmake --build build-tsan -j $(JOBS)
	scripts/sanitizer-test build-tsan -j $(JOBS)

# libFuzzer targets (clang): FUZZ_SECONDS each, corpora grown in fuzz/corpus-work/<name>,
# findings kept as crash files in fuzz/corpus-work/findings/<name> and failing the run.
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 20

fuzz-build: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ $(SAN_FLAGS) -DDOTVORE_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	scripts/fuzz-run build-fuzz $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	scripts/fuzz-run build-fuzz $(FUZZ_SMOKE_SECONDS)
