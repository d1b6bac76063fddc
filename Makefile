# Thin front for the CMake presets. `make play` and `make test` are the whole set-up.
PRESET ?= dev
BIN = build/$(PRESET)/app/laptop-rescue

.PHONY: deps configure build play play-headless test asan bench clean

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
	@ctest --preset $(PRESET)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench:
	@$(MAKE) --no-print-directory build PRESET=release
	build/release/bench/laptop-rescue-bench

clean:
	rm -rf build
