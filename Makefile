# Two entry points: `make run` starts the program, `make test` runs every test.
# `make install PREFIX=~/.local` installs the program and its manual page; it installs no
# packages (what building needs and is missing is named, with the command that installs it).
# Each target installs only the packages it needs (scripts/install-deps: build, test, bench).
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local

.PHONY: all build run test bench install clean

all: build

# The Release program, after the packages building needs ($(1): install-deps' arguments).
define release_build
	@scripts/install-deps $(1)
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONITREK_TESTS=OFF
endef

build:
	$(call release_build,build)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/sonitrek $(FILE)

test:
	@scripts/install-deps test
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONITREK_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

install:
	$(call release_build,--check build)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

bench:
	$(call release_build,bench)
	cmake --build $(BUILD) -j $(JOBS) --target all $(notdir $(basename $(wildcard bench/*_bench.cpp)))

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
