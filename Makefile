# Thin wrapper over the install script and CMake.
BUILD ?= build
SAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
PLAIN_BUILD ?= build-plain
FUZZERS := ini settings bitmap mask options jobs presets style scale serve_request
JOBS ?= $(shell nproc)

.PHONY: setup build run test test-asan test-plain fuzz-smoke bench bench-serve bench-compare clean install deb

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/titlora

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-asan: setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTITLORA_SANITIZE=ON >/dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j $(JOBS)

# The style pass's tests with every vector kernel built as its plain
# reference alone (render/style/kernels.h): the same bytes, the same digests.
test-plain: setup
	cmake -S . -B $(PLAIN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTITLORA_PLAIN_KERNELS=ON -DTITLORA_BENCH=OFF >/dev/null
	cmake --build $(PLAIN_BUILD) -j $(JOBS) --target render_tests
	cd $(PLAIN_BUILD) && QT_QPA_PLATFORM=offscreen timeout 900 ./render_tests --gtest_filter='Style*:Effect*:Scaled*'

# The fuzz harnesses (clang, libFuzzer), each run once over its seed corpus.
fuzz-smoke: setup
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DTITLORA_FUZZ=ON -DTITLORA_TESTS=OFF -DTITLORA_BENCH=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target titlora_fuzzers
	@mkdir -p $(FUZZ_BUILD)/scratch
	@for f in $(FUZZERS); do \
	  log=$(FUZZ_BUILD)/fuzz_$$f.log; \
	  if LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp QT_QPA_PLATFORM=offscreen TMPDIR=$(FUZZ_BUILD)/scratch \
	     $(FUZZ_BUILD)/tests/fuzz/fuzz_$$f -runs=0 -timeout=10 tests/fuzz/corpus/$$f >$$log 2>&1; \
	  then echo "fuzz_$$f: $$(grep DONE $$log)"; else cat $$log; exit 1; fi; \
	done

bench: build
	$(BUILD)/titlora_bench

# The render server on loopback: a few minutes, most of the machine's cores.
bench-serve: build
	$(BUILD)/titlora_serve_bench

# titlora-render against OpenCV, ImageMagick and single runs under xargs
# (bench/compare.sh): the tools installed first, then the build configured
# again so that it finds OpenCV.
bench-compare: build
	@bash scripts/setup.sh bench
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target titlora-render titlora_opencv_bench titlora_fast_bench
	bash bench/compare.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),$(HOME)/.local)

# The Debian package, $(BUILD)/titlora_<version>_<arch>.deb, from the same
# build; the programs are built for /usr, where the package puts them.
deb: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(PLAIN_BUILD)
