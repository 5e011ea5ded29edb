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

# The tests once more, unit and end-to-end, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the end-to-end cases under address-space limits need the plain
# build: ctest -L limits there).
sanitize:
	cmake -S . -B build-sanitize -DSTERNKAT_SANITIZE=ON -DSTERNKAT_BENCHMARKS=OFF
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Every benchmark program and script the build put into bench/, one after another.
bench: build
	@for b in $(BUILD)/bench/*; do if [ -f $$b ] && [ -x $$b ]; then $$b || exit 1; fi; done

# The fuzz targets (clang's libFuzzer with both sanitizers), side by side, each FUZZ_SECONDS
# long from the corpus kept in fuzz/corpus/; what the runs find beyond it lands in
# build-fuzz/found/, a crash's input in build-fuzz/. `make fuzz-corpus` adds the finds that
# reach new code to fuzz/corpus/, to be committed.
FUZZ_SECONDS ?= 5
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSTERNKAT_FUZZ=ON \
	  -DSTERNKAT_TESTS=OFF -DSTERNKAT_BENCHMARKS=OFF
	cmake --build build-fuzz -j $(JOBS)
	tools/fuzz.sh build-fuzz $(FUZZ_SECONDS)

.PHONY: fuzz-corpus
fuzz-corpus: fuzz
	tools/fuzz.sh --merge build-fuzz

# clang-format and clang-tidy on the C++ files changed since the branch left main.
.PHONY: lint
lint: build
	.ci/lint $(BUILD)

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz build-clang
