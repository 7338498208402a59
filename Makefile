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

.PHONY: setup build run scan package test test-suites install-test check-format check-tidy fuzz sanitize windows bench clean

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

# The Debian package: $(BUILD_DIR)/twinsweep_<version>_<arch>.deb.
VERSION = $(shell sed -n "s/^project.twinsweep VERSION \\([0-9.]*\\).*/\\1/p" CMakeLists.txt)
DEB = $(BUILD_DIR)/twinsweep_$(VERSION)_$(shell dpkg --print-architecture).deb

package: build
	cd $(BUILD_DIR) && cpack -G DEB

# clang-tidy over src/ and shell/: alone (check-tidy) or beside the end-to-end suite (test).
CHECK_TIDY = bash scripts/check-tidy.sh $(BUILD_DIR) $(JOBS)

# The install test (tests/package/install-test.sh: the package in a fresh
# Debian 12 chroot) runs beside all the other suites: it mostly waits on the
# archive and the disk. Its output follows theirs.
test: package
	@bash tests/package/install-test.sh $(DEB) $(BUILD_DIR)/install-test >$(BUILD_DIR)/install-test.log 2>&1 & install=$$!; \
	  status=0; \
	  $(MAKE) --no-print-directory test-suites || status=$$?; \
	  wait $$install || status=$$?; \
	  cat $(BUILD_DIR)/install-test.log; \
	  exit $$status

install-test: package
	bash tests/package/install-test.sh $(DEB) $(BUILD_DIR)/install-test

# Every suite of make test but the install test.
# The end-to-end suite mostly waits on the application under Xvfb: clang-tidy
# runs beside it at idle priority (SCHED_IDLE), so it only takes the processor
# time the application under test leaves; its output follows the suite's.
test-suites: build check-format sanitize fuzz windows
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@if [ -f ui/package.json ]; then cd ui && npm run check && npm test; fi
	@chrt --idle 0 $(CHECK_TIDY) >$(BUILD_DIR)/check-tidy.log 2>&1 & tidy=$$!; \
	  status=0; \
	  if [ -x e2e/run.sh ]; then BUILD_DIR=$(BUILD_DIR) e2e/run.sh || status=$$?; fi; \
	  wait $$tidy || status=$$?; \
	  cat $(BUILD_DIR)/check-tidy.log; \
	  exit $$status

# The C++ conventions: clang-format in check mode (scripts/check-format.sh --fix
# formats in place) and clang-tidy over src/ and shell/ with the build's compile database.
check-format: setup
	bash scripts/check-format.sh

check-tidy: build
	$(CHECK_TIDY)

# The sanitizer build: clang with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of its own, shared by the C++ tests (sanitize) and the
# libFuzzer targets (fuzz), so the engine compiles once for both. -O1 with line
# tables: the fuzz targets need the speed, the reports still name file and line.
SANITIZE_DIR ?= build-asan
FUZZ_DIR ?= $(SANITIZE_DIR)
SANITIZE_CFLAGS := -O1 -gline-tables-only
sanitize_configure = cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  "-DCMAKE_C_FLAGS=$(SANITIZE_CFLAGS)" "-DCMAKE_CXX_FLAGS=$(SANITIZE_CFLAGS)" \
	  -DTWINSWEEP_SANITIZE=ON -DTWINSWEEP_BUILD_FUZZERS=ON -DTWINSWEEP_WARNINGS_AS_ERRORS=ON

# The C++ tests under the sanitizers. The desktop test programs (*_desktop_tests:
# trash, URL handler, open and reveal) are left out: GLib and GIO keep their type
# system and caches allocated until exit, which LeakSanitizer reports as leaks
# of the libraries, not of ours.
sanitize: setup
	$(call sanitize_configure,$(SANITIZE_DIR))
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target sanitizer_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) -E '^[a-z]+_desktop_tests'

# The fuzz targets, each run for FUZZ_SECONDS from its seed corpus in tests/fuzz/corpus.
FUZZ_SECONDS ?= 5

fuzz: setup
	$(call sanitize_configure,$(FUZZ_DIR))
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target message_fuzz command_arguments_fuzz
	bash tests/fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The engine, the command registry, the command line and their tests built for
# 64-bit Windows with mingw-w64 and run under wine64 in a private prefix of the
# build folder (no window opens); then the Windows command line's scan compared
# with the Linux one's on the same tree, and its zip (twinsweep-cli-<version>-win64.zip:
# the executable with icon and version record, a README) checked. The desktop
# application is not part of the Windows build.
# The cases the Windows run leaves out, each for its reason (they run on Linux):
WINDOWS_DIR ?= build-windows
# the parser of Linux's mount table, which Windows has not:
WINDOWS_LEFT_OUT := Drives.KeepsOneEntryPerMountPointOfALocalDisk
# an unprivileged user to drop to (WindowsFiles and Thumbnail hold a file open instead):
WINDOWS_LEFT_OUT += PermanentDelete.AFileInAFolderWithoutWriteRightsFailsAndTheRestGoesOn PathInfo.LeavesOutWhatCannotBeRead
# symbolic links, which wine 8 does not make (CreateSymbolicLinkW answers success, no link appears):
WINDOWS_LEFT_OUT += ScanCli.JsonIsTheResultAndNothingElse Thumbnail.NullForWhatIsNoImageHere PathInfo.SumsTheRegularFilesBelowAFolderWithoutFollowingLinks
WINDOWS_LEFT_OUT += Collect.LinksAreNeverCollectedButARootFolderLinkIsWalked Scan.ALinkIsNeverACopy Scan.ALinkSwappedInForAFileIsNotFollowed
WINDOWS_LEFT_OUT += ScanState.ALinkSwappedInAfterTheScanIsNotFollowed MoveToFolder.AFileAlreadyInTheTargetFolderNamedThroughALinkStays
# a recycle bin item reported by the shell, which wine's has no IFileOperation to report:
WINDOWS_LEFT_OUT += WindowsFiles.ARecycledFileComesBackFromItsRecycleBinItem
empty :=
space := $(empty) $(empty)

windows: setup build
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS) \
	  -DTWINSWEEP_WINDOWS_ICON=$(abspath $(BUILD_DIR))/src/host/icons/com.corvane.twinsweep.ico
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j 2 -E '^($(subst $(space),|,$(strip $(WINDOWS_LEFT_OUT))))$$'
	bash scripts/compare-windows-scan.sh $(BUILD_DIR) $(WINDOWS_DIR)
	bash scripts/check-windows-zip.sh $(BUILD_DIR) $(WINDOWS_DIR)

bench: build
	BUILD_DIR=$(BUILD_DIR) bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(SANITIZE_DIR) $(WINDOWS_DIR)
