# Thin wrapper over CMake: `make run` starts the engine, `make test` checks everything.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
ASAN := build/asan
CMAKE_FLAGS ?=

.PHONY: run release asan test unit-release unit-asan bench portable fuzz clean format

run: release
	@./$(RELEASE)/tavrel

release:
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

portable:
	@cmake -S . -B build/portable -DCMAKE_BUILD_TYPE=Release -DTAVREL_PORTABLE=ON >/dev/null
	@cmake --build build/portable -j $(JOBS)

asan:
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

# Unit tests and the built-in suites on the optimised build, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: release asan
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: release
	@for b in $(RELEASE)/bench_*; do echo "== $$b"; ./$$b || exit 1; done

clean:
	rm -rf build

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp')
