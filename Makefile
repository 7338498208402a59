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

.PHONY: setup build run scan test bench clean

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

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@if [ -f ui/package.json ]; then cd ui && npm run check && npm test; fi
	@if [ -x e2e/run.sh ]; then BUILD_DIR=$(BUILD_DIR) e2e/run.sh; fi

bench: build
	BUILD_DIR=$(BUILD_DIR) bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR)
