# Thin wrapper over CMake: `make run` starts the engine, `make test` checks everything.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# TESTS=OFF configures without the tests, so the engine builds where GoogleTest is missing.
TESTS ?= ON
RELEASE := build/release
ASAN := build/asan
TSAN := build/tsan
PORTABLE := build/portable
CMAKE_FLAGS ?=
FUZZ := build/fuzz
FUZZ_TARGETS := fen movetext san uci nnue
FUZZ_SECONDS ?= 60

.PHONY: run engine exe tune release asan tsan test unit bench portable fuzz fuzz-build clean \
  format

# The tuning build: the Strong search's numbers as UCI options (src/search/strong/params.h).
# A branch for SPSA tuning on OpenBench sets TUNE ?= 1, so that `make EXE=...` builds it.
TUNE ?= 0
TUNE_BUILD := build/tune

# `make EXE=<path>` (as OpenBench's client builds every engine) builds the optimised engine alone
# and copies it to <path>; CXX=<compiler> on the command line or in the environment chooses the
# compiler, TUNE=1 the tuning build. Without EXE the first target below stays the default.
ifdef EXE
.DEFAULT_GOAL := exe
endif
EXE_BUILD := build/exe$(if $(filter 1,$(TUNE)),-tune)
ifneq ($(filter command line environment,$(origin CXX)),)
EXE_BUILD := $(EXE_BUILD)-$(notdir $(CXX))
EXE_COMPILER := -DCMAKE_CXX_COMPILER=$(CXX)
endif

configure-release = cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=$(1) \
  $(CMAKE_FLAGS) >/dev/null

run: engine
	@$(RELEASE)/tavrel

# The engine alone.
engine:
	@$(call configure-release,$(TESTS))
	@cmake --build $(RELEASE) -j $(JOBS) --target tavrel

release:
	@$(call configure-release,$(TESTS))
	@cmake --build $(RELEASE) -j $(JOBS)

# The unit tests alone, on the optimised build: no suites, games, sanitizers or fuzzing.
unit:
	@$(call configure-release,ON)
	@cmake --build $(RELEASE) -j $(JOBS) --target unit_tests
	@$(RELEASE)/tests/unit_tests --gtest_brief=1

exe:
	@test -n "$(EXE)" || { echo "usage: make EXE=<path> [CXX=<compiler>] [TUNE=1]"; exit 2; }
	@cmake -S . -B $(EXE_BUILD) -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=OFF \
	  -DTAVREL_TUNE=$(if $(filter 1,$(TUNE)),ON,OFF) $(EXE_COMPILER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(EXE_BUILD) -j $(JOBS) --target tavrel
	@cp $(EXE_BUILD)/tavrel "$(EXE)"

tune:
	@cmake -S . -B $(TUNE_BUILD) -DCMAKE_BUILD_TYPE=Release -DTAVREL_TUNE=ON -DTAVREL_TESTS=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TUNE_BUILD) -j $(JOBS) --target tavrel

# For any x86-64-v2 machine (SSE4.2, POPCNT) instead of tuning for this one.
portable:
	@cmake -S . -B $(PORTABLE) -DCMAKE_BUILD_TYPE=Release -DTAVREL_PORTABLE=ON -DTAVREL_TESTS=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PORTABLE) -j $(JOBS) --target tavrel

asan:
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

# The threaded tests under ThreadSanitizer: the engine and a test binary of those tests alone.
tsan:
	@cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN) -j $(JOBS) --target unit_tests

# libFuzzer targets, built with clang in a tree of their own.
fuzz-build:
	@cmake -S fuzz -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)

# Unit tests and the built-in suites on the optimised build, the portable build against it
# (bench signature and evaluation summary), the tuning build against it (its options, and the
# same results at their defaults), then the unit tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, then each fuzz
# target for 30 s.
test: TESTS = ON
test: release portable tune asan tsan fuzz-build
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)
	tests/same_results.sh $(RELEASE)/tavrel $(PORTABLE)/tavrel
	tests/tune_engine.sh $(RELEASE)/tavrel $(TUNE_BUILD)/tavrel
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	cd $(TSAN) && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ) && ctest --output-on-failure -j 4

# Every fuzz target at once, one core each, for FUZZ_SECONDS; what they find stays in
# $(FUZZ)/found/<target>, faults in $(FUZZ)/found/<target>.artifacts.
fuzz: fuzz-build
	@pids=; for t in $(FUZZ_TARGETS); do \
	  fuzz/run_fuzz.sh $(FUZZ)/fuzz_$$t fuzz/corpus/$$t $(FUZZ)/found/$$t $(FUZZ_SECONDS) \
	    >$(FUZZ)/$$t.log 2>&1 & pids="$$pids $$!"; \
	done; status=0; for p in $$pids; do wait $$p || status=1; done; \
	for t in $(FUZZ_TARGETS); do echo "== fuzz_$$t"; \
	  grep -E '^#[0-9]+[[:space:]]+DONE|ERROR|SUMMARY' $(FUZZ)/$$t.log || tail -n 5 $(FUZZ)/$$t.log; done; \
	exit $$status

bench: release
	@for b in $(RELEASE)/bench_*; do echo "== $$b"; ./$$b || exit 1; done

clean:
	rm -rf build

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp')
