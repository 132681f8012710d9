# The two commands that matter: `make run` and `make test`. Both set up the
# machine first (Debian packages, through scripts/setup).
JOBS ?= $(shell nproc)
BUILD := build
SANITIZE_BUILD := build-sanitize

.PHONY: setup configure build run test test-unit test-sanitize test-web web web-setup bench clean install uninstall screenshots

setup:
	@bash scripts/setup

configure: setup
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

# With a display, the app opens its window; without one it plays a short demo
# headless and leaves screenshots behind. Options go through ARGS, e.g.
# make run ARGS="--size 720x1280 --verbose".
ARGS ?=
run: build
	@bash scripts/run $(ARGS)

test: build
	@ctest --preset default -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory test-web

test-sanitize: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS) --target velunora_tests
	@ctest --preset sanitize -j $(JOBS)

# The browser build (build-web/app/, served by the local server at /app/).
# Its C libraries are built once from Debian's sources into WEB_DEPS_CACHE,
# and again only when their versions or the way they are built change.
WEB_DEPS_CACHE ?= $(HOME)/.cache/velunora/web-deps
web-setup:
	@bash scripts/web/setup

web: web-setup
	@JOBS=$(JOBS) bash scripts/web/build-deps "$(WEB_DEPS_CACHE)"
	@VELUNORA_WEB_DEPS="$(WEB_DEPS_CACHE)/prefix" cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# The browser's end-to-end tests: the road by touch in Chromium, headless,
# on phone-sized screens, against the local server.
test-web: web build
	@bash tests/web/run

# The README's pictures, from the demo script.
screenshots: build
	@bash scripts/screenshots

# The menu entry, icon and description under PREFIX (default ~/.local), and
# the reminders' login entry under $XDG_CONFIG_HOME/autostart; DATA_DIR names
# a data folder other than the app's default.
PREFIX ?= $(HOME)/.local
DATA_DIR ?=
install: build
	@bash scripts/install "$(PREFIX)" "$(CURDIR)/$(BUILD)" "$(DATA_DIR)"

uninstall:
	@bash scripts/uninstall "$(PREFIX)"

bench: build web
	@bash bench/run

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-web
