# make run   installs what is missing, builds and starts the game
# make test  installs what is missing, builds with address and undefined-behaviour sanitizers
#            and runs the whole test suite
# make bench  release build, every benchmark; make assets  regenerates the art and sounds
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
ASAN := build/asan

.PHONY: run test build bench setup clean assets

setup:
	@bash scripts/setup.sh

$(RELEASE)/build.ninja: CMakeLists.txt | setup
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target quorvex

run: build
	@bash scripts/run.sh $(RELEASE)/src/app/quorvex $(ARGS)

test: setup
	@bash scripts/check_names.sh
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON -DQV_BUILD_BENCH=ON
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=abort_on_error=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

bench: setup $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)
	@for b in $$(find $(RELEASE)/bench -type f -executable -name '*_bench'); do echo "== $$b"; $$b; done

# Regenerates the art and sounds in assets/ from the programs in tools/ (results are committed).
assets: setup
	python3 tools/make_assets.py

clean:
	rm -rf build
