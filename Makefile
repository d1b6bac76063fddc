# Thin front for the CMake presets. `make play` and `make test` are the whole set-up.
PRESET ?= dev
BIN = build/$(PRESET)/app/laptop-rescue

.PHONY: deps configure build play play-headless test asan bench asset-report screenshots clean web serve-web soak monkey fuzz fuzz-build install package

deps:
	@bash scripts/install-deps.sh

build/$(PRESET)/build.ninja: | deps
	@cmake --preset $(PRESET) >/dev/null

configure: build/$(PRESET)/build.ninja

build: deps configure
	@cmake --build --preset $(PRESET)

# The window; on a machine without a display, the headless run instead.
play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BIN); \
	else echo "no display here: playing headless (make play-headless)"; \
	  $(BIN) --headless --scene 0 --until-time 10 --trace -; fi

play-headless: build
	$(BIN) --headless --scene 0 --until-time 10 --trace -

# With the dev preset the fuzz build comes first: the tests of label fuzz run its targets.
test: build $(if $(filter dev,$(PRESET)),fuzz-build)
	@ctest --preset $(PRESET) $(CTEST_ARGS)

# The browser test runs once, in `make test`; the sanitizers have nothing to add to it.
asan:
	@$(MAKE) --no-print-directory test PRESET=asan CTEST_ARGS="-E web_browser -LE fuzz"

# The long soak: SOAK_RUNS walkthroughs in one process, the figures checked after walkthrough 10.
SOAK_RUNS ?= 1000
soak: build
	@$(BIN) --headless --autoplay --repeat $(SOAK_RUNS) --stats build/$(PRESET)/soak.jsonl > build/$(PRESET)/soak.out
	@python3 scripts/soak_check.py build/$(PRESET)/soak.out build/$(PRESET)/soak.jsonl $(SOAK_RUNS)

# The long storm of random play: MONKEY_SEEDS seeds, split over the storm's test cases.
MONKEY_SEEDS ?= 10000
monkey: build
	@MONKEY_SEEDS=$(MONKEY_SEEDS) ctest --preset $(PRESET) -R '^Monkey/Storm\.' --timeout 100000

# The fuzz targets (clang, libFuzzer, ASan + UBSan in build/fuzz), FUZZ_SECONDS each, one
# after the other; findings go to build/fuzz/fuzz-crashes/TARGET/.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= $(basename $(notdir $(wildcard fuzz/*.cpp)))
fuzz-build: | deps
	@[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

fuzz: fuzz-build
	@rc=0; for t in $(FUZZ_TARGETS); do nice -n 19 bash scripts/fuzz_run.sh $$t $(FUZZ_SECONDS) || rc=1; done; exit $$rc

bench:
	@$(MAKE) --no-print-directory build PRESET=release
	build/release/bench/laptop-rescue-bench --benchmark_out=build/release/bench.json --benchmark_out_format=json
	@python3 scripts/tween_floor.py build/release/bench.json
	@python3 scripts/bench_window.py build/release/app/laptop-rescue

# Bytes of the built asset folder and decoded texture memory per scene, against their budgets.
asset-report: build
	@python3 scripts/asset_report.py build/$(PRESET)/assets

# The pictures in docs/screenshots, taken from headless autoplay runs.
screenshots: build
	@bash scripts/screenshots.sh $(BIN) build/$(PRESET)/assets docs/screenshots

# The browser build: build/web (emscripten), packaged into build/web/dist with the assets
# (the sounds come from the native build, whose generator makes them).
WEB_ENV = NODE_PATH=/usr/share/nodejs
web: build
	@bash scripts/install-web-deps.sh
	@[ -f build/web/build.ninja ] || $(WEB_ENV) cmake --preset web >/dev/null
	@$(WEB_ENV) cmake --build --preset web
	@bash scripts/web_package.sh

serve-web: web
	@bash scripts/web_serve.sh

# The installed game under PREFIX (bin/, share/): the menu entry, icons and metainfo with it.
PREFIX ?= $(HOME)/.local
install: build
	@cmake --install build/$(PRESET) --prefix $(PREFIX) --strip

# The .deb (build/package/laptop-rescue_<version>_<arch>.deb): `sudo apt install ./build/package/*.deb`.
package:
	@$(MAKE) --no-print-directory build PRESET=package
	@cpack --preset package

clean:
	rm -rf build
