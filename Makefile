# make run: install what is missing, build, and start the window (with no display: convert
# the sample picture on the command line instead).
# make convert: the same, then convert the sample picture on the command line.
# make test: install what is missing, build, and run every test.
# make package: install what is missing, build, and make the Debian package in $(BUILD).
# make web: install what is missing, build the browser page into $(BUILD)/web (a static folder).
# make serve-web: the same, then serve it on http://localhost:8080.
# make test-web: the page's browser tests in Chromium, Firefox and WebKit (after make build and
# make web).
# make windows: install what is missing, cross-build the command line for Windows, run its
# tests under Wine and pack $(WINDOWS_BUILD)/reliefdxf-windows-x86_64.zip.
# make aarch64: the same set-up plus the ARM64 cross compiler and qemu-user; build the command
# line and the tests without Qt for ARM64 in $(AARCH64), run the tests under qemu-aarch64 and
# compare a table of conversions byte for byte with the build of this machine.
# make soft-extended: the command line and the tests without Qt in $(SOFT), computing extended
# reals in software; run the tests and the same table.
BUILD ?= build
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
AARCH64 ?= build-aarch64
SOFT ?= build-soft

.PHONY: deps build run convert test package web serve-web test-web windows aarch64 soft-extended clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run.sh $(BUILD)

convert: build
	$(BUILD)/cli/reliefdxf-cli examples/face.bmp -o $(BUILD)/face+.dxf

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

package: build
	cd $(BUILD) && cpack -G DEB

web:
	@scripts/install-deps.sh web
	web/build.sh $(BUILD)/web

serve-web: web
	python3 -m http.server 8080 --bind 127.0.0.1 --directory $(BUILD)/web

# Each test file runs its tests in Chromium, Firefox and WebKit (RELIEFDXF_ENGINES=chromium,...
# for fewer); an engine missing here is skipped, with the reason.
test-web:
	@scripts/install-deps.sh web
	cd web && npm ci --no-audit --no-fund --silent
	cd web && node tests/engines_report.js
	cd web && for tests in tests/*.test.js; do \
	  echo "== $$tests"; RELIEFDXF_BUILD=$(abspath $(BUILD)) node $$tests || exit 1; done

windows:
	@scripts/install-deps.sh windows
	JOBS=$(JOBS) scripts/build-windows.sh $(WINDOWS_BUILD)

aarch64: build
	scripts/install-deps.sh aarch64
	cmake -S . -B $(AARCH64) -DCMAKE_BUILD_TYPE=Release -DRELIEFDXF_WITH_QT=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DRELIEFDXF_GTEST_SOURCES=/usr/src/googletest
	cmake --build $(AARCH64) -j $(JOBS)
	ctest --test-dir $(AARCH64) --output-on-failure -j $(JOBS)
	tests/same_outputs.sh $(BUILD)/cli/reliefdxf-cli $(AARCH64)/cli/reliefdxf-cli qemu-aarch64

# The portable 128-bit integers too: what MSVC builds, checked here against the x87.
soft-extended: build
	cmake -S . -B $(SOFT) -DCMAKE_BUILD_TYPE=Release -DRELIEFDXF_WITH_QT=OFF \
	  -DRELIEFDXF_SOFT_EXTENDED=ON -DRELIEFDXF_PORTABLE_UINT128=ON
	cmake --build $(SOFT) -j $(JOBS)
	ctest --test-dir $(SOFT) --output-on-failure -j $(JOBS)
	tests/same_outputs.sh $(BUILD)/cli/reliefdxf-cli $(SOFT)/cli/reliefdxf-cli

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(AARCH64) $(SOFT)
