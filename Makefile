# The README's two commands. Everything else is CMake.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test install sanitize bench clean fuzz

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Starts Sternkat in run/, a scratch folder seeded once from data/ (never tracked). Only the
# program is built: the test programs wait for `make test`.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target sternkat
	@mkdir -p run
	@for f in data/*; do b=$$(basename $$f); [ -e run/$$b ] || cp $$f run/$$b; done
	cd run && $(abspath $(BUILD))/sternkat $(ARGS)

# Installs what the tests need when it is missing (the script CI uses too), configures
# again so that the tests are found, builds and runs them.
test:
	tools/install-test-deps.sh
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Installs the program, its help file and the man page under PREFIX (DESTDIR is honoured).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The unit tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build-sanitize -DSTERNKAT_SANITIZE=ON -DSTERNKAT_BENCHMARKS=OFF
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS) -LE e2e

# Every benchmark program and script the build put into bench/, one after another.
bench: build
	@for b in $(BUILD)/bench/*; do if [ -f $$b ] && [ -x $$b ]; then $$b || exit 1; fi; done

# The fuzz targets (clang's libFuzzer with both sanitizers), each FUZZ_SECONDS long from its
# seeds in fuzz/seeds/; what the runs find is kept in build-fuzz/corpus/, a crash's input
# in build-fuzz/. The paths are absolute: the targets work in a scratch folder of their own.
FUZZ_SECONDS ?= 5
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSTERNKAT_FUZZ=ON \
	  -DSTERNKAT_TESTS=OFF -DSTERNKAT_BENCHMARKS=OFF
	cmake --build build-fuzz -j $(JOBS)
	@for t in build-fuzz/fuzz/*_fuzz; do n=$$(basename $$t); mkdir -p build-fuzz/corpus/$$n; \
	  $$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(CURDIR)/build-fuzz/$$n- $(CURDIR)/build-fuzz/corpus/$$n \
	    $(CURDIR)/fuzz/seeds/$$n > build-fuzz/$$n.log 2>&1 || { tail -50 build-fuzz/$$n.log; exit 1; }; \
	  echo "$$n: $$(grep -o 'number_of_executed_units: *[0-9]*' build-fuzz/$$n.log | \
	    grep -o '[0-9]*$$') runs"; done

# clang-format and clang-tidy on the C++ files changed since the branch left main.
.PHONY: lint
lint: build
	.ci/lint $(BUILD)

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz build-clang
