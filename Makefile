# SPDX-License-Identifier: GPL-2.0-or-later
# The two commands a player needs: `make play` and `make test`. Every build is configured from a
# preset of CMakePresets.json; CMAKE_FLAGS and SAN_FLAGS add to it.
BUILD   ?= build
JOBS    ?= $(shell nproc)
WERROR  := $(if $(CI),ON,OFF)
CMAKE_FLAGS ?=

.PHONY: play test build deps deps-play deps-web web-build bench clean test-asan test-tsan fuzz fuzz-smoke \
        fuzz-build install uninstall deb dist web web-test web-serve

# scripts/install-deps SET: only the packages of that set that are missing, apt's output in the
# build folder's log. play: the game; web: the page too; test: everything (the default).
DEPS = scripts/install-deps --log $(BUILD)/install-deps.log

# Configures the build folder. A new folder gets the game alone (no tests, no benchmarks);
# $(1), when given, turns the tests and benchmarks on or off.
configure = cmake --preset default -B $(BUILD) $(CMAKE_FLAGS) -DDOTVORE_WERROR=$(WERROR) \
  $(if $(1),-DDOTVORE_TESTS=$(1) -DDOTVORE_BENCH=$(1),$(if $(wildcard $(BUILD)/CMakeCache.txt),,\
  -DDOTVORE_TESTS=OFF -DDOTVORE_BENCH=OFF)) >/dev/null

# The game alone, from the packages that playing needs, then the game.
play: deps-play
	$(call configure)
	cmake --build $(BUILD) -j $(JOBS) --target dotvore
	$(BUILD)/dotvore $(ARGS)

# Everything the build folder is configured for (a new one: the game and what installing takes).
build: deps-play
	$(call configure)
	cmake --build $(BUILD) -j $(JOBS)

# The whole suite: the native tests, then the page's tests whether or not the native ones
# passed; it fails at the end naming each suite that failed.
test: deps
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) --no-print-directory web-build WEB_TESTS=ON
	@failed=; \
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) || failed="the native tests ($(BUILD))"; \
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS) || \
	  failed="$${failed:+$$failed and }the page's tests ($(WEB_BUILD))"; \
	if [ -n "$$failed" ]; then echo "make test: failed: $$failed" >&2; exit 1; fi

deps:
	@$(DEPS) test

deps-play:
	@$(DEPS) play

deps-web:
	@$(DEPS) web

bench: deps
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS) --target dotvore_bench
	$(BUILD)/bench/dotvore_bench
	@echo "The real game's costs (CPU, wake-ups, writes, side by side with other programs) are measured"
	@echo "by the figure scripts: bench/play-figures --peers (the terminal), bench/sound-figures"
	@echo "(through a sound server; --mute), bench/window-figures, node bench/page-figures.mjs."

clean:
	rm -rf $(BUILD) $(WEB_BUILD)

# The web page, $(WEB_BUILD)/dotvore.html, and the unit tests built for node, with Debian's
# emscripten (whose compiler finds its JavaScript modules only through NODE_PATH).
WEB_BUILD ?= build-web
WEB_ENV   := NODE_PATH=/usr/share/nodejs
WEB_PORT  ?= 8016

# WEB_TESTS=ON builds the page's tests too; a new web build folder gets the page alone.
WEB_TESTS ?=

web: deps-web
	$(MAKE) --no-print-directory web-build

web-build:
	$(WEB_ENV) cmake --preset web -B $(WEB_BUILD) -DDOTVORE_WERROR=$(WERROR) \
	  $(if $(WEB_TESTS),-DDOTVORE_TESTS=$(WEB_TESTS),$(if $(wildcard $(WEB_BUILD)/CMakeCache.txt),,\
	  -DDOTVORE_TESTS=OFF)) -DDOTVORE_NATIVE_TESTS=$(abspath $(BUILD))/tests >/dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: deps
	$(MAKE) --no-print-directory web-build WEB_TESTS=ON
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)

# Serves the page at http://127.0.0.1:$(WEB_PORT)/dotvore.html until interrupted.
web-serve: web
	cd $(WEB_BUILD) && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# Installing: the game as $(PREFIX)/games/dotvore with its manual page, desktop entry, icons and
# documents; DESTDIR stages the files under another root. `make install` installs what
# `make build` built (optimised and hardened), stripped, and builds nothing itself, so that
# `sudo make install` runs no compiler as root. uninstall removes the same files and the folders
# install created, when they are left empty.
PREFIX  ?= /usr/local

install:
	DESTDIR='$(DESTDIR)' scripts/install '$(BUILD)' '$(PREFIX)'

uninstall:
	DESTDIR='$(DESTDIR)' scripts/uninstall '$(BUILD)' '$(PREFIX)'

# The Debian package of the build, for /usr: $(BUILD)/deb/dotvore_<version>_<arch>.deb, stripped.
deb: build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/deb

# The release: $(DIST_DIR)/dotvore-<version>.tar.gz, the committed source of HEAD (git archive),
# and its SHA-256 beside it. Uncommitted changes are not in it.
DIST_DIR ?= dist

dist:
	scripts/dist '$(DIST_DIR)'

# Sanitizer runs of the whole suite (presets asan and tsan: benchmarks left out, warnings not
# errors, since instrumented code draws false warnings and the ordinary build enforces them);
# any sanitizer report fails the run.
SAN_FLAGS ?=

test-asan: deps
	cmake --preset asan $(SAN_FLAGS) >/dev/null
	cmake --build --preset asan -j $(JOBS)
	scripts/sanitizer-test build-asan -j $(JOBS)

test-tsan: deps
	cmake --preset tsan $(SAN_FLAGS) >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	scripts/sanitizer-test build-tsan -j $(JOBS)

# libFuzzer targets (clang): FUZZ_SECONDS each, corpora grown in fuzz/corpus-work/<name>,
# findings kept as crash files in fuzz/corpus-work/findings/<name> and failing the run.
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 20

fuzz-build: deps
	cmake --preset fuzz $(SAN_FLAGS) >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

fuzz: fuzz-build
	scripts/fuzz-run build-fuzz $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	scripts/fuzz-run build-fuzz $(FUZZ_SMOKE_SECONDS)
