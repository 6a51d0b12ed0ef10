# make run: install what is missing, build, and start the window (with no display: convert
# the sample picture on the command line instead).
# make convert: the same, then convert the sample picture on the command line.
# make test: install what is missing, build, and run every test.
# make package: install what is missing, build, and make the Debian package in $(BUILD).
# make web: install what is missing, build the browser page into $(BUILD)/web (a static folder).
# make serve-web: the same, then serve it on http://localhost:8080.
# make test-web: the page's browser tests (after make build and make web).
# make windows: install what is missing, cross-build the command line for Windows, run its
# tests under Wine and pack $(WINDOWS_BUILD)/reliefdxf-windows-x86_64.zip.
BUILD ?= build
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run convert test package web serve-web test-web windows clean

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

test-web:
	@scripts/install-deps.sh web
	cd web && npm ci --no-audit --no-fund --silent
	cd web && for tests in tests/*.test.js; do \
	  echo "== $$tests"; RELIEFDXF_BUILD=$(abspath $(BUILD)) node $$tests || exit 1; done

windows:
	@scripts/install-deps.sh windows
	JOBS=$(JOBS) scripts/build-windows.sh $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD)
