# Thin front for the CMake presets. `make play` and `make test` are the whole set-up.
PRESET ?= dev
BIN = build/$(PRESET)/app/laptop-rescue

.PHONY: deps configure build play play-headless test asan bench asset-report screenshots clean web serve-web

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

test: build
	@ctest --preset $(PRESET) $(CTEST_ARGS)

# The browser test runs once, in `make test`; the sanitizers have nothing to add to it.
asan:
	@$(MAKE) --no-print-directory test PRESET=asan CTEST_ARGS="-E web_browser"

bench:
	@$(MAKE) --no-print-directory build PRESET=release
	build/release/bench/laptop-rescue-bench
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

clean:
	rm -rf build
