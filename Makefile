# The two commands a fresh Debian machine needs: `make play` and `make test`.
.PHONY: all deps build play test check-layers test-normal test-asan test-tsan fuzz bench package clean

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

all: build

deps:
	./scripts/install-deps

build/build.ninja:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps build/build.ninja
	ninja -C build -j$(JOBS)

# Runs the practice server in the background and the client against it, both from
# build/ (where res/ and the server's korvane.db live); the server stops with the client.
# SERVER_ARGS go to the server (e.g. SERVER_ARGS="--bot-wait-ms 20000"), ARGS to the client.
play: build
	KORVANE_SERVER_ARGS="$(SERVER_ARGS)" ./scripts/play build $(ARGS)

build-asan/build.ninja:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=address -DKORVANE_BENCH=OFF $(CMAKE_FLAGS)

build-tsan/build.ninja:
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=thread -DKORVANE_ASSETS=OFF -DKORVANE_BENCH=OFF $(CMAKE_FLAGS)

test-normal: build
	cd build && ctest --output-on-failure -j$(JOBS)

test-asan: deps build-asan/build.ninja
	ninja -C build-asan -j$(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j$(JOBS)

test-tsan: deps build-tsan/build.ninja
	ninja -C build-tsan -j$(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j$(JOBS)

fuzz: deps
	@if [ -x scripts/run-fuzz ]; then ./scripts/run-fuzz; else echo "no fuzz harness yet"; fi

# Every #include runs down the folder order of docs/developing.md; prints what does not.
check-layers:
	./scripts/check-layers

# Everything CI runs: the include order, the normal build, the ASan+UBSan build, the
# TSan build of the network suites, and a bounded fuzz run.
test: check-layers
	$(MAKE) test-normal test-asan test-tsan fuzz

# From build/, where the drawing benchmarks find the generated res/.
bench: build
	@cd build && for b in bench/bench_*; do [ -x "$$b" ] && "./$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

# The Debian packages of debian/ (korvane, korvane-server, korvane-data) in build/deb/,
# built by dpkg-buildpackage from a copy of the tree (its .debs go beside the copy).
package: deps
	rm -rf build/deb && mkdir -p build/deb/korvane
	tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . | tar -C build/deb/korvane -xf -
	cd build/deb/korvane && DEB_BUILD_OPTIONS="parallel=$(JOBS) nocheck" dpkg-buildpackage -b -us -uc
	@ls build/deb/*.deb

clean:
	rm -rf build build-asan build-tsan build-fuzz
