# The two commands a new developer needs: `make play` and `make test`.
# Both install what is missing first (scripts/setup.sh), then build.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

SERVER_LISTEN ?= 127.0.0.1:8443

.PHONY: all setup configure build play test bench server install package format clean

all: build

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	./$(BUILD_DIR)/zarvel

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Installs the game into PREFIX (bin/, share/zarvel/, the desktop entry, icons, man page).
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Builds $(BUILD_DIR)/zarvel_<version>_<arch>.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The benchmarks that draw need a display: without one they run under Xvfb.
bench: build
	@display=""; [ -n "$$DISPLAY" ] || display="xvfb-run -a -s '-screen 0 1280x1920x24'"; \
	for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; \
	eval $$display $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# The reference backend on loopback, with its data in $XDG_DATA_HOME/zarvel-server.
server: build
	@data="$${XDG_DATA_HOME:-$$HOME/.local/share}/zarvel-server"; \
	echo "zarvel-server on https://$(SERVER_LISTEN)/api, data in $$data"; \
	echo "A game that talks to it (built beside the offline one):"; \
	echo "  make BUILD_DIR=build-online CMAKE_FLAGS='-DZARVEL_API_BASE=https://$(SERVER_LISTEN)/api -DZARVEL_API_CA_FILE=$$data/ca.pem' play"; \
	exec ./$(BUILD_DIR)/server/zarvel-server --listen $(SERVER_LISTEN) --data "$$data"

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
