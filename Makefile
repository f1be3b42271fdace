# The two everyday commands: `make run` and `make test`. Each installs what is
# missing, configures, builds and then runs.
.PHONY: all bootstrap build run test test-asan test-clang bench validate clean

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

clean:
	rm -rf build build-release build-asan build-clang
