# The two commands: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: play test build deps property install package package-fresh bench bench-micro bench-web bench-hint-web format check clean screenshots gallery web serve test-web fuzz soak levels-doc mechanics-doc generate-check

deps:
	@bash scripts/deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/tare $(ARGS)

test: build
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARE_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@./$(BUILD)/tare --check content
	@python3 scripts/syntax_check $(BUILD) $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	@JOBS=$(JOBS) bash scripts/fuzz 20 --ci
	@$(MAKE) --no-print-directory test-web

# The solver held to the game over every state and move it finds in the
# shipped levels and in 400 generated ones (make test runs a short form).
property: build
	TARE_PROPERTY_FULL=1 ./$(BUILD)/tare_tests --gtest_filter='RulesProperty.*'

# Generated levels held to the content checker: 1,000 seeds, each level in a
# content folder of its own (make test runs 24 of them), then every template
# mirrored against content/generator.json.
GENERATE_SEEDS ?= 1-1000
generate-check: build
	@python3 scripts/generate_check.py --tare $(BUILD)/tare --seeds $(GENERATE_SEEDS) --jobs $(JOBS)
	@python3 scripts/generate_check.py --tare $(BUILD)/tare --mirrors --jobs $(JOBS)

# The libFuzzer harnesses (tests/fuzz) and the random harnesses against the
# real game (tests/harness, from the sanitizer build), each for FUZZ_SECONDS;
# their finds stay in build-fuzz/corpus and build-fuzz/artifacts.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARE_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target tare tare_driver_stream tare_mutated_content tare_mutated_level
	@JOBS=$(JOBS) ASAN_BUILD=$(ASAN_BUILD) bash scripts/fuzz $(FUZZ_SECONDS)

# The long monkey soak over every level in the sanitizer build, then the
# crash-consistency loop with SOAK_KILLS kills (the plain build: a round
# there takes a fraction of the time).
SOAK_FRAMES ?= 1000000
SOAK_KILLS ?= 1000
soak: build
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARE_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	./$(ASAN_BUILD)/tare_soak --frames $(SOAK_FRAMES) --frames-per-level 3000
	TARE_CRASH_KILLS=$(SOAK_KILLS) ./$(BUILD)/tests/tare_e2e --gtest_filter='CrashTest.*'

# Frame times of the real game beside a reference scene (offscreen, EGL);
# peak memory headless with GL beside the reference drawn so; the desktop
# window's cold start beside a reference window and its CPU in a still play
# view (under Xvfb); then the engine's micro benchmarks.
bench: build
	@TARE_BENCH=1 bash scripts/deps
	./$(BUILD)/tare_frame_bench $(BENCH_ARGS)
	@bash bench/headless/memory_bench.sh $(BUILD)
	@bash bench/desktop/desktop_bench.sh $(BUILD)
	@$(MAKE) --no-print-directory bench-micro

# The browser build beside a reference page in headless Chromium: first
# frame, frames drawn while dragging and while still; the download's size.
bench-web: web build
	@test -d tests/web/node_modules/playwright-core || (cd tests/web && npm ci --no-audit --no-fund --silent)
	@node bench/web/bench.mjs --level $$(./$(BUILD)/tare_frame_bench --busiest) $(BENCH_WEB_ARGS)
	@$(MAKE) --no-print-directory -f bench/web/editor.mk -j $(JOBS)
	@node bench/web/editor.mjs
	@$(MAKE) --no-print-directory -f tests/web/generator/generator.mk -j $(JOBS)
	@node tests/web/generator.mjs --tare $(BUILD)/tare --count 3 --bench

bench-micro: build
	./$(BUILD)/tare_bench

# The hint's search in headless Chromium, against its 100 ms goal there.
bench-hint-web: web
	@$(MAKE) --no-print-directory -f bench/web/hint.mk -j $(JOBS)
	@test -d tests/web/node_modules/playwright-core || (cd tests/web && npm ci --no-audit --no-fund --silent)
	@node bench/web/hint.mjs

# The desktop install: the game, its content, menu entry, icons, metainfo,
# licence and manual page under PREFIX (DESTDIR, when set, is put in front).
PREFIX ?= /usr/local
install: build
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package (CPack) in build/: tare_VERSION_ARCH.deb.
package: build
	@cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/tare_*.deb

# The package installed with apt on a fresh Debian 12 made by debootstrap
# (build-fresh/, kept for the next run), then checked and played there.
package-fresh: package
	@TARE_FRESH=1 bash scripts/deps
	@python3 tests/package/package_test.py --fresh build-fresh --deb $$(ls $(BUILD)/tare_*.deb)

screenshots: build
	@bash scripts/screenshots

# Contact sheets of every prop model, every level's first view and every room (docs/gallery/).
gallery: build
	./$(BUILD)/tare_gallery --out docs/gallery

check: build
	./$(BUILD)/tare --check content

# docs/mechanics.md, from the mechanic list and the props' dispatch tables.
mechanics-doc: build
	@./$(BUILD)/tare --mechanics > docs/mechanics.md

# docs/levels.md and its plot, from what the solver proves about the play list.
levels-doc: build
	@python3 scripts/levels_doc.py --tare $(BUILD)/tare

format:
	@find engine game apps tools tests bench \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | xargs clang-format -i
	@python3 scripts/format_content.py content

# The browser build (em++) into build-web/, and a loopback server for it.
web:
	@TARE_WEB=1 bash scripts/deps
	@$(MAKE) --no-print-directory -f apps/web/web.mk -j $(JOBS)

# The browser tests: the system's Chromium driven by the pinned playwright-core
# (installed from npm without any browser download).
test-web: web
	@test -d tests/web/node_modules/playwright-core || (cd tests/web && npm ci --no-audit --no-fund --silent)
	@node tests/web/run.mjs
	@$(MAKE) --no-print-directory -f tests/web/generator/generator.mk -j $(JOBS)
	@test -x $(BUILD)/tare || $(MAKE) --no-print-directory build
	@node tests/web/generator.mjs --tare $(BUILD)/tare

serve: web
	@echo "serving build-web on http://127.0.0.1:8080/"
	@cd build-web && python3 -m http.server --bind 127.0.0.1 8080

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
