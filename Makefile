# make run: install what is missing, build, and start the window (with no display: convert
# the sample picture on the command line instead).
# make convert: the same, then convert the sample picture on the command line.
# make test: install what is missing, build, and run every test.
# make package: install what is missing, build, and make the Debian package in $(BUILD).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run convert test package clean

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

clean:
	rm -rf $(BUILD)
