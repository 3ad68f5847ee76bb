# The native build of the portable cores: x86_64, the host's clang, -O2 -g.
#
# ORV_NATIVE=sanitize (build/native): the cores, their core tests and the fuzz
#   targets, all under AddressSanitizer and UndefinedBehaviorSanitizer; a
#   sanitizer report ends the program (no recovery). The code is also
#   instrumented for libFuzzer's coverage, so the fuzz targets link the very
#   libraries the tests run.
# ORV_NATIVE=bench (build/native-bench): the cores and the benchmarks, no
#   sanitizers, no tests. With ORV_AS_SHIPPED (build/native-bench-gcc) the
#   cores are built as the i686 DLLs are: by GCC of mingw-w64's version at the
#   Windows tree's flags (-O2 -DNDEBUG; the sources' own -m options apply to
#   both), with the DLLs' vector paths only (no AVX-512, which no i686 build
#   has), so that the benchmarks time the code that ships, on the path the
#   DLL takes. x86_64 still: twice the registers of i686 and 64-bit words.
#   Every core is built for the instruction set its DLL is built for: the
#   i686 toolchain's own target (x87 floating point, no vector instructions)
#   unless the core raises it (orv_dll_instruction_set,
#   cmake/OrvInstructionSet.cmake).
#
# The helpers below have Windows-tree twins in OrvHelpers.cmake (orv_core_test
# runs there under Wine), so a core's CMakeLists.txt serves both trees.

if(CMAKE_CROSSCOMPILING OR WIN32)
  message(FATAL_ERROR "ORV_NATIVE builds with the host compiler: configure without the toolchain file")
endif()
if(NOT ORV_NATIVE MATCHES "^(sanitize|bench)$")
  message(FATAL_ERROR "ORV_NATIVE is sanitize or bench, not '${ORV_NATIVE}'")
endif()

set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g")

option(ORV_AS_SHIPPED "bench tree: the cores as the DLLs are built (GCC of mingw's version, their flags and paths)" OFF)
set(ORV_SHIPPED_GCC_MAJOR "12" CACHE STRING "mingw-w64's GCC major version, which ORV_AS_SHIPPED builds with")
if(ORV_AS_SHIPPED)
  if(NOT ORV_NATIVE STREQUAL "bench")
    message(FATAL_ERROR "ORV_AS_SHIPPED is for the bench tree (ORV_NATIVE=bench)")
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_CXX_COMPILER_VERSION MATCHES "^${ORV_SHIPPED_GCC_MAJOR}\\.")
    message(FATAL_ERROR "ORV_AS_SHIPPED builds with GCC ${ORV_SHIPPED_GCC_MAJOR} as the DLLs are, not "
      "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}: configure with CMAKE_CXX_COMPILER=g++-${ORV_SHIPPED_GCC_MAJOR}")
  endif()
  # The Windows tree's RelWithDebInfo (CMake's own for GCC); -g changes no code.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")
  add_compile_definitions(ORV_DLL_PATHS_ONLY)
  # The i686 toolchain's own target (pentiumpro) as near as x86-64 comes to
  # it: floating point in the x87 (with its wider registers, as the DLLs
  # keep values), no vectors the compiler makes itself. SSE2 cannot be left
  # out of x86-64 (its calls pass floating point in SSE2 registers); the
  # code's own vector paths are picked at run time as in the DLLs.
  add_compile_options(-mfpmath=387 -fno-tree-vectorize)
endif()

# With a warm compiler cache the tree's ~80 links are most of its build:
# LLVM's linker takes about a third less CPU than the default one for a
# program with the sanitizer runtimes.
find_program(ORV_LLD NAMES ld.lld-14 ld.lld)
if(ORV_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(ORV_NATIVE STREQUAL "sanitize")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the fuzz targets need clang's libFuzzer: configure with CMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Line tables only, as the Windows tree: a report still names each frame's
  # function, file and line; the full variable records cost about a fifth of
  # the tree's cold build (14 CPU minutes on two emulating cores).
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1")
  set(ORV_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # The ignore list by its path from the build tree (where Ninja compiles): the
  # compiler cache rewrites the checkout's absolute paths only in include and
  # source arguments, so an absolute path here made every object of a fresh
  # clone or another worktree a cache miss. native-build.sh has the cache hash
  # the list's contents.
  file(RELATIVE_PATH ignorelist ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/fuzz/coverage-ignorelist.txt)
  add_compile_options(${ORV_SANITIZERS} -fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=${ignorelist})
  # The list names the file compiled: the sources it names are joined only
  # among themselves, into files it names too (orv_join_kind).
  file(STRINGS ${CMAKE_SOURCE_DIR}/fuzz/coverage-ignorelist.txt globs REGEX "^src:")
  set(ORV_JOIN_UNINSTRUMENTED "")
  foreach(glob IN LISTS globs)
    string(REGEX REPLACE "^src:" "" glob "${glob}")
    string(REPLACE "." "\\." regex "${glob}")
    string(REPLACE "*" ".*" regex "${regex}")
    list(APPEND ORV_JOIN_UNINSTRUMENTED "^${regex}$")
  endforeach()
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# orv_core_test(<name> SOURCES ... [LIBS ...]): a GoogleTest program of a
# portable core, run by ctest natively (under Wine in the Windows tree).
# WINE_FILTER concerns the run under Wine only: here every case runs.
function(orv_core_test name)
  cmake_parse_arguments(A "" "TIMEOUT;WINE_FILTER" "SOURCES;LIBS" ${ARGN})
  if(NOT ORV_NATIVE STREQUAL "sanitize")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  # Its test sources are joined as the Windows tree's are (orv_compile_less),
  # in their order, so its tests run in the same order.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${name}
    ORV_UNITY TRUE ORV_TEST_CODE TRUE)
  target_link_libraries(${name} PRIVATE gtest_main gmock orv_contracts ${A_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS core
    # Temporary files of a test lie in its own build folder.
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${name})
endfunction()

# A native program <output> in <dir> of the build tree, from target <target>.
function(orv_native_program target output dir)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${dir})
  target_link_libraries(${target} PRIVATE orv_contracts ${A_LIBS})
endfunction()

# orv_fuzz_target(<name> SOURCES ... [LIBS ...]): a libFuzzer program
# fuzz/bin/<name>; its seed corpus is fuzz/<name>/corpus in the source tree.
function(orv_fuzz_target name)
  if(NOT ORV_NATIVE STREQUAL "sanitize")
    return()
  endif()
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/fuzz/${name}/corpus)
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus in fuzz/${name}/corpus")
  endif()
  orv_native_program(fuzz_${name} ${name} fuzz/bin ${ARGN})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# orv_bench(<name> SOURCES ... [LIBS ...]): a benchmark bench-bin/<name>, run
# by scripts/bench.sh with the others.
function(orv_bench name)
  if(ORV_NATIVE STREQUAL "bench")
    orv_native_program(bench_${name} ${name} bench-bin ${ARGN})
  endif()
endfunction()

# What is compiled, and how often: cmake/OrvJoin.cmake (orv_compile_less,
# called for the sanitizer tree, which `make test` builds cold on a fresh
# machine; the benchmark trees compile their sources one by one).
include(${CMAKE_CURRENT_LIST_DIR}/OrvJoin.cmake)
