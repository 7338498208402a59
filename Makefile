# The two commands of the README: `make run` and `make test`.
# Both install what is missing first, then build.

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
DIR ?= $(HOME)

CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
ifneq ($(CI),)
CMAKE_FLAGS += -DTWINSWEEP_WARNINGS_AS_ERRORS=ON
endif

.PHONY: setup build run scan test fuzz bench clean

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/host/twinsweep

# The engine without a window: the duplicate groups of DIR as text.
scan: build
	$(BUILD_DIR)/src/cli/twinsweep-cli scan "$(DIR)"

test: build fuzz
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@if [ -f ui/package.json ]; then cd ui && npm run check && npm test; fi
	@if [ -x e2e/run.sh ]; then BUILD_DIR=$(BUILD_DIR) e2e/run.sh; fi

# The fuzz targets: clang with libFuzzer, ASan and UBSan in a build folder of
# their own, each run for FUZZ_SECONDS from its seed corpus in tests/fuzz/corpus.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 5
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -gline-tables-only

fuzz: setup
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  "-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)" \
	  -DTWINSWEEP_BUILD_TESTS=OFF -DTWINSWEEP_BUILD_FUZZERS=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target message_fuzz command_arguments_fuzz
	bash tests/fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	BUILD_DIR=$(BUILD_DIR) bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
