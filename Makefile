# The two everyday commands: `make run` and `make test`. Each installs what is
# missing, configures, builds and then runs.
.PHONY: all bootstrap build run test test-asan test-clang bench validate fmt-scenes fmt-check clean fuzz \
	kill-loop check-layers web serve-web test-web

ARGS ?=

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug

run: build
	build/bin/tillbrook run $(ARGS)

test: build
	ctest --preset debug

test-asan: bootstrap
	@cmake --preset asan-ubsan >/dev/null
	@cmake --build --preset asan-ubsan
	ctest --preset asan-ubsan

test-clang: bootstrap
	@cmake --preset clang >/dev/null
	@cmake --build --preset clang
	ctest --preset clang

bench: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	@st=0; for b in build-release/bin/bench_*; do echo "== $$b"; $$b || st=1; done; exit $$st

validate: build
	build/bin/tillbrook validate

# Scene files in their one layout: fmt-scenes rewrites them, fmt-check lists those out of it.
fmt-scenes: build
	build/bin/tillbrook fmt

fmt-check: build
	build/bin/tillbrook fmt --check

# The include lines against the layers (app -> game -> plugins -> platform) and for cycles
# between folders, after the check's own self-test. Needs no build.
check-layers:
	@scripts/check-layers --self-test
	@scripts/check-layers

# Builds the fuzz targets and runs each for FUZZ_SECONDS (30) on its own copy of the seeds in
# build-fuzz/corpus/<target> (new entries land there, never in fuzz/corpus). Crashes go to
# build-fuzz/crashes/. Fails when any target finds one. Temp files go to /dev/shm when it is
# writable (SQLite's syncs are cheap there) unless TMPDIR says otherwise. Documents may grow
# to 256 KiB, deep enough for nesting faults (15,000 levels take about 30 KB); the HTTP and
# image targets stop at 64 KiB, the file host's request heads and icon addresses at 8 KiB.
fuzz: bootstrap
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@st=0; for src in fuzz/fuzz_*.cpp; do t=$$(basename $$src .cpp); \
	  case $$t in fuzz_wav|fuzz_prefs|fuzz_texture|fuzz_http_response) len=65536;; \
	    fuzz_file_host|fuzz_icon_address) len=8192;; *) len=262144;; esac; \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/crashes; \
	  cp -n fuzz/corpus/$$t/* build-fuzz/corpus/$$t/ 2>/dev/null; \
	  echo "== $$t ($(or $(FUZZ_SECONDS),30) s, -max_len=$$len)"; \
	  TMPDIR=$${TMPDIR:-$$([ -w /dev/shm ] && echo /dev/shm || echo /tmp)} \
	  TILLBROOK_FUZZ_QUIET=1 build-fuzz/bin/$$t -max_total_time=$(or $(FUZZ_SECONDS),30) -timeout=10 \
	    -max_len=$$len -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/$$t- \
	    build-fuzz/corpus/$$t || st=1; done; exit $$st

# The game killed at random moments over one data folder, checking the store after each kill.
kill-loop: build
	scripts/kill-loop

# The web build (README: Web): build-web/ holds the page, the wasm and the packaged data.
# Its third-party libraries are built once per machine by `scripts/bootstrap web`.
WEB_JOBS ?= 6
WEB_ENV = NODE_PATH=/usr/share/nodejs
web:
	@scripts/bootstrap web
	@$(WEB_ENV) emcmake cmake -S . -B build-web -G Ninja -DTILLBROOK_TARGET=web \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
	@$(WEB_ENV) cmake --build build-web -j $(WEB_JOBS)

# Serves build-web/ and the file host's documents on one local port (PORT, default 8021).
serve-web: web
	scripts/serve-web

# The browser test: headless chromium plays the served page by touch (tests/web/run);
# screenshots and the log go to build-web/test-output/.
test-web: web
	tests/web/run

clean:
	rm -rf build build-release build-asan build-clang build-fuzz build-web
