# Two commands for a fresh clone: `make run` runs the client, `make test` builds and runs every test.
# `make run` shows a window when a display exists (WINDOW=0 or 1 decides), SIZE=WxH sets the screen (1024x768 points
# by default), and SCREENSHOT=FILE.png saves the last frame at the end.
SHELL := /bin/bash
ROOT := $(CURDIR)
JOBS ?= $(shell nproc)
RUN_SECONDS ?= 5
FUZZ_SECONDS ?= 20
# ON turns compiler warnings into errors (CI sets it).
WERROR ?= OFF

export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := time_macros,pch_defines

CMAKE_COMMON := -G Ninja -S $(ROOT) -DZEV_WERROR=$(WERROR)
# libFuzzer needs clang; the test and ThreadSanitizer builds use it too, and share its precompiled-header form.
CLANG := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

.PHONY: deps run test build-test layering floor-calls tsan-check bench fuzz fuzz-check clean

deps:
	@$(ROOT)/scripts/install-deps.sh

# The fuzz targets are built here too, over the same objects as the tests (with libFuzzer's coverage).
build-test: deps
	@cmake $(CMAKE_COMMON) $(CLANG) -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
	  -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DZEV_SANITIZE=ON -DZEV_BUILD_FUZZ=ON >/dev/null
	@cmake --build build/test -j $(JOBS)

# The include form and the layering rules of the tree.
layering:
	@$(ROOT)/scripts/check-layering.sh

# The game's floors for calls, over the objects of the test build.
floor-calls: build-test
	@$(ROOT)/scripts/check-floor-calls.sh $(ROOT)/build/test

# The sanitizer runtime's __tls_get_addr hook (up to LLVM 16) can take a dynamic TLS block of glibc >= 2.25 for an
# old header by the block's address alone and crash the leak check's tracer at exit; the hook stays off.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(ROOT)/tests/lsan.supp:print_suppressions=0

# A failing run ends with the failed tests' own failure lines, so the last lines of the log say why.
test: layering build-test floor-calls
	@cd build/test && export $(SANITIZER_ENV) && \
	  ctest -j $(JOBS) --output-on-failure --timeout 600 2>&1 | tee ctest.log; [ $${PIPESTATUS[0]} -eq 0 ] || { \
	    echo "=== why they failed ==="; \
	    grep -E "FAILED  \\]|Failure$$|Expected|Which is|Value of|  Actual|assertion:|ERROR: |SUMMARY: |runtime error|Exception|Timeout|\*\*\*" \
	      ctest.log | grep -v "^ *[0-9]*/[0-9]* Test" | head -n 40; exit 1; }

# ThreadSanitizer over the test programs that run threads; its own build folder, only those programs built.
TSAN_PROGRAMS := test_ZEVEngine_native_core test_ZEVEngine_native_network test_ZEVEngine_native_network_chat \
  test_ZEVEngine_native_common test_ZEVEngine_native_lua test_ZEVEngine_native_lua_sandbox test_ZEVEngine_ios_app test_frameworks_Metal
# A folder configured by another compiler is made afresh: CMake would drop the options given with the new one.
tsan-check: deps
	@grep -qs '^CMAKE_CXX_COMPILER:.*clang++' build/tsan/CMakeCache.txt || rm -rf build/tsan
	@cmake $(CMAKE_COMMON) $(CLANG) -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
	  -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DZEV_TSAN=ON >/dev/null
	@cmake --build build/tsan -j $(JOBS) --target $(TSAN_PROGRAMS)
	@cd build/tsan && TSAN_OPTIONS=suppressions=$(ROOT)/tests/tsan.supp:ignore_noninstrumented_modules=1:second_deadlock_stack=1:halt_on_error=1 \
	  ctest -j $(JOBS) --output-on-failure --timeout 600

run: deps
	@cmake $(CMAKE_COMMON) -B build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEV_BUILD_TESTS=OFF >/dev/null
	@cmake --build build/run -j $(JOBS) --target zev_client test_game_server map_tile_images sample_art_images cloud_images
	@$(ROOT)/scripts/run-client.sh $(ROOT)/build/run $(ROOT)/data $(ROOT)/build/run/home $(RUN_SECONDS) \
	  $(if $(WINDOW),--window $(WINDOW)) $(if $(SIZE),--window-size $(SIZE)) \
	  $(if $(SCREENSHOT),--screenshot $(abspath $(SCREENSHOT)))

bench: deps
	@cmake $(CMAKE_COMMON) -B build/bench -DCMAKE_BUILD_TYPE=Release -DZEV_BUILD_TESTS=OFF -DZEV_BUILD_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

fuzz: deps
	@cmake $(CMAKE_COMMON) $(CLANG) -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DZEV_BUILD_TESTS=OFF -DZEV_BUILD_FUZZ=ON >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz_all

# Runs each fuzz target of the test build for a short bounded time from its seed corpus.
fuzz-check: build-test
	@for f in build/test/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$${f##*/fuzz_}; corpus=$(ROOT)/fuzz/corpus/$$name; \
	  work=$$(mktemp -d); [ -d "$$corpus" ] && cp -r "$$corpus"/. "$$work"/; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS) s"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -print_final_stats=0 "$$work" >/dev/null 2>"$$work.log" \
	    || { tail -n 60 "$$work.log"; rm -rf "$$work" "$$work.log"; exit 1; }; \
	  rm -rf "$$work" "$$work.log"; done

clean:
	rm -rf build
