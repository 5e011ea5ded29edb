# The README's two commands. Everything else is CMake.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test sanitize bench clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Starts Sternkat in run/, a scratch folder seeded once from data/ (never tracked).
run: build
	@mkdir -p run
	@for f in data/*; do b=$$(basename $$f); [ -e run/$$b ] || cp $$f run/$$b; done
	cd run && ../$(BUILD)/sternkat $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build-sanitize -DSTERNKAT_SANITIZE=ON -DSTERNKAT_BENCHMARKS=OFF
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS) -LE e2e

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x $$b ] && $$b; done

clean:
	rm -rf $(BUILD) build-sanitize
