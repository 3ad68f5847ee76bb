# Where each file of the install image lies below the Wine prefix's drive_c.
set(ORV_IMAGE_ROOT      "${CMAKE_BINARY_DIR}/stage")
set(ORV_DIR_INSTALL     "drive_c/Program Files/Norvi Electronics")
set(ORV_DIR_PRODUCT     "${ORV_DIR_INSTALL}/PLT470")
set(ORV_DIR_SHARED      "${ORV_DIR_INSTALL}/Shared Files")
set(ORV_DIR_WINDOWS     "drive_c/windows")
set(ORV_DIR_SYSTEM32    "drive_c/windows/system32")
set(ORV_DIR_DRIVERS     "drive_c/windows/system32/drivers")
set(ORV_DIR_TWAIN       "drive_c/windows/twain_32/Norvi")
set(ORV_DIR_TOOLS       "drive_c/NorviTools")
set(ORV_DIR_REGISTRY    "registry")

# Every image's sections start on a page of the file. With ld's default of
# 512 bytes Wine's loader cannot map a section from the file and reads the
# whole image into memory instead, debug sections included (they lie inside
# the image): about 0.2 CPU s per load of an 8 MB DLL under emulation, in
# every process that loads the stack. Page-aligned, it maps them and never
# touches the debug sections; the images keep their full debug information.
add_link_options(-Wl,--file-alignment,4096)

# Each staged library has an image base of its own, one after the other from
# ORV_IMAGE_BASE_START, so that none lands on another or on one of Wine's
# builtin DLLs (those sit from 0x62000000 up, where ld's hashed default
# bases of ours fell too): an image that cannot load at its base is
# relocated by the emulated loader, 15 to 40 ms a load of kestrel.dll; 7 of
# the 20 libraries an isisscan run loads were. The images are large for
# their code, as the debug sections lie inside them: a slot is 4 MB unless
# the table gives more. An image that outgrows its slot still works (the
# loader relocates whatever it overlaps); cmake/OrvImageSlot.cmake says so
# after the link. Below the start lie the Unix side's libraries (0x40800000
# up under emulation); the heaps grow from the bottom of the address space.
set(ORV_IMAGE_BASE_START 0x48000000)
set(ORV_IMAGE_SLOT_DEFAULT_MB 4)
set(ORV_IMAGE_SLOT_MB
  PLT470=16 KS3482V=16 UI=16 magpie=12 Glassbed=12 kestrel=12 Retouch=12 twainbridge=8 twainds=8)
set_property(GLOBAL PROPERTY ORV_NEXT_IMAGE_BASE ${ORV_IMAGE_BASE_START})

function(orv_image_base target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "SHARED_LIBRARY" AND NOT type STREQUAL "MODULE_LIBRARY")
    return()
  endif()
  set(mb ${ORV_IMAGE_SLOT_DEFAULT_MB})
  foreach(entry IN LISTS ORV_IMAGE_SLOT_MB)
    if(entry MATCHES "^${target}=([0-9]+)$")
      set(mb ${CMAKE_MATCH_1})
    endif()
  endforeach()
  get_property(base GLOBAL PROPERTY ORV_NEXT_IMAGE_BASE)
  math(EXPR slot "${mb} * 1048576")
  math(EXPR next "${base} + ${slot}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR room "0x61000000 - ${next}")
  if(room LESS 0)
    message(FATAL_ERROR "the staged libraries' image slots reach ${next}, into Wine's builtin DLLs")
  endif()
  set_property(GLOBAL PROPERTY ORV_NEXT_IMAGE_BASE ${next})
  target_link_options(${target} PRIVATE "-Wl,--image-base,${base}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DIMAGE=$<TARGET_FILE:${target}> -DSLOT=${slot} -DOBJDUMP=${CMAKE_OBJDUMP}
            -P ${ORV_HELPERS_DIR}/OrvImageSlot.cmake
    VERBATIM)
endfunction()
set(ORV_HELPERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# orv_stage(TARGET <t> DEST <dir>): the target's binary goes to that image folder.
function(orv_stage)
  cmake_parse_arguments(A "" "TARGET;DEST" "" ${ARGN})
  install(TARGETS ${A_TARGET} RUNTIME DESTINATION "${A_DEST}" LIBRARY DESTINATION "${A_DEST}")
  orv_image_base(${A_TARGET})
endfunction()

# orv_stage_files(DEST <dir> FILES ...): plain files (ini, reg fragments) into the image.
function(orv_stage_files)
  cmake_parse_arguments(A "" "DEST" "FILES" ${ARGN})
  install(FILES ${A_FILES} DESTINATION "${A_DEST}")
endfunction()

# orv_windows_library(<target> ...) applies what every Windows module of the
# system shares: contracts on the include path, static runtime.
function(orv_windows_target target)
  target_link_libraries(${target} PRIVATE orv_contracts)
endfunction()

# Test programs are built lean (-Og, below). Every target of the Windows
# tree carries line tables only (-g1, CMakeLists.txt): a backtrace still
# names each function, file and line. GoogleTest and the common headers are
# precompiled once for all test programs (ORV_PCH, REUSE_FROM; a portable
# core's tests get a set without windows.h, as their sources never see it):
# 12 % of the test sources' compile time. The compiler cache keeps the
# header's own compile, so a fresh clone gets the same .gch back and its test
# sources hit the cache (sloppiness pch_defines,time_macros: scripts/env.sh).
option(ORV_PCH "precompiled headers for the test programs" ON)
# scripts/wine-soak.sh sets every test program's time-out (to a day), so that
# a program that hangs shows as one.
set(ORV_TEST_TIMEOUT_OVERRIDE "" CACHE STRING "time-out in seconds of every test program, instead of its own")
set(ORV_TEST_DEBUG -g1)
# Test programs, test DLLs and GoogleTest are built at -Og: about half the
# compile time of -O2 (FirstFamilyTest.cpp: 16.6 against
# 9.2 CPU seconds). The code under test keeps the build type's level, also
# where a test program compiles one of its sources itself.
set(ORV_TEST_OPTIMIZE -Og)
# Test programs whose own code does heavy work under Wine keep -O2
# (orvbar_core_tests draws and reads its pages in inline code of its headers).
set(ORV_TEST_FULL_OPTIMIZE orvbar_core_tests)
# How sources are joined and which targets are not (ORV_UNITY_BATCH,
# ORV_NO_UNITY): cmake/OrvJoin.cmake, included below.

# orv_test_pch(<kind> <out> [DEFINITIONS ...] [OPTIONS ...]): the target whose
# precompiled header the test programs of that kind (win32 or portable)
# reuse; made at the first test's call, when GoogleTest's targets exist.
# With definitions or options it is the header of the test programs that
# compile with them (orv_fit_test_pch).
function(orv_test_pch kind out)
  cmake_parse_arguments(A "" "" "DEFINITIONS;OPTIONS" ${ARGN})
  set(pch orv_test_pch_${kind})
  if(A_DEFINITIONS OR A_OPTIONS)
    string(MAKE_C_IDENTIFIER "${A_DEFINITIONS};${A_OPTIONS}" suffix)
    string(TOLOWER "${suffix}" suffix)
    string(REGEX REPLACE "_+" "_" suffix "${suffix}")
    string(REGEX REPLACE "^_|_$" "" suffix "${suffix}")
    set(pch ${pch}_${suffix})
  endif()
  set(${out} ${pch} PARENT_SCOPE)
  if(TARGET ${pch})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/orv_pch/${pch}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own object.\n")
  add_library(${pch} STATIC ${source})
  set_property(TARGET ${pch} PROPERTY ORV_PCH_KIND ${kind})
  target_link_libraries(${pch} PRIVATE gtest orv_contracts)
  # The same level as the test sources that reuse it (precompiled at -O2,
  # the header broke a test source at -Og: an asm's registers ran out).
  target_compile_options(${pch} PRIVATE ${ORV_TEST_DEBUG} ${ORV_TEST_OPTIMIZE} ${A_OPTIONS})
  if(A_DEFINITIONS)
    target_compile_definitions(${pch} PRIVATE ${A_DEFINITIONS})
  endif()
  set(headers <gtest/gtest.h> <cstdint> <cstring> <memory> <string> <vector>)
  if(kind STREQUAL "win32")
    list(PREPEND headers <windows.h>)
  endif()
  target_precompile_headers(${pch} PRIVATE ${headers})
endfunction()

# What a precompiled header must share with the sources that use it, else
# GCC refuses it (-Winvalid-pch) and the source is compiled without: windows.h
# reads UNICODE, and the header's compile fixes the floating-point unit.
# The UNICODE test programs (orvmfcw's and heron's users) and the tests of
# orvip's core (SSE arithmetic) get headers of their own made with them.
set(ORV_PCH_SETTINGS "^(UNICODE|_UNICODE|-msse[0-9.]*|-mfpmath=.*)(=.*)?$")

# The compile definitions and options that reach the sources of `target`
# from itself and, over every level, from the libraries it links.
function(orv_usage_settings target out_definitions out_options)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_target_property(queue ${target} LINK_LIBRARIES)
  foreach(list definitions options queue)
    if(NOT ${list})
      set(${list} "")
    endif()
  endforeach()
  set(seen "")
  while(queue)
    list(POP_FRONT queue library)
    # (a static library's private links reach only the link)
    if(library MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET ${library} OR library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(more ${library} INTERFACE_COMPILE_DEFINITIONS)
    if(more)
      list(APPEND definitions ${more})
    endif()
    get_target_property(more ${library} INTERFACE_COMPILE_OPTIONS)
    if(more)
      list(APPEND options ${more})
    endif()
    get_target_property(more ${library} INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND queue ${more})
    endif()
  endwhile()
  set(${out_definitions} "${definitions}" PARENT_SCOPE)
  set(${out_options} "${options}" PARENT_SCOPE)
endfunction()

# orv_fit_test_pch(<targets>): every target that reuses a test header and
# compiles with settings of ORV_PCH_SETTINGS reuses one made with them
# instead. Called once all folders are read (orv_compile_less), when every
# target's libraries are known.
function(orv_fit_test_pch targets)
  foreach(target IN LISTS targets)
    get_target_property(pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT pch)
      continue()
    endif()
    get_target_property(kind ${pch} ORV_PCH_KIND)
    orv_usage_settings(${target} definitions options)
    list(FILTER definitions INCLUDE REGEX "${ORV_PCH_SETTINGS}")
    list(FILTER options INCLUDE REGEX "${ORV_PCH_SETTINGS}")
    list(REMOVE_DUPLICATES definitions)
    list(REMOVE_DUPLICATES options)
    list(SORT definitions)
    list(SORT options)
    if(definitions OR options)
      orv_test_pch(${kind} fitted DEFINITIONS ${definitions} OPTIONS ${options})
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${fitted})
    endif()
  endforeach()
endfunction()

# orv_test_lean(<target> [PCH kind]): what every test program, test DLL and
# helper program of the tests gets (see above).
function(orv_test_lean target)
  cmake_parse_arguments(A "" "PCH" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${ORV_TEST_DEBUG})
  if(NOT target IN_LIST ORV_TEST_FULL_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${ORV_TEST_OPTIMIZE})
  endif()
  # orv_optimize_test_sources() gives its sources of the code under test their level back.
  set_property(TARGET ${target} PROPERTY ORV_TEST_CODE TRUE)
  # GoogleTest's own libraries are test code too (set once).
  get_property(done GLOBAL PROPERTY ORV_GTEST_LEAN)
  if(NOT done AND TARGET gtest)
    set_property(GLOBAL PROPERTY ORV_GTEST_LEAN TRUE)
    foreach(lib gtest gtest_main gmock gmock_main)
      if(TARGET ${lib})
        target_compile_options(${lib} PRIVATE ${ORV_TEST_DEBUG} ${ORV_TEST_OPTIMIZE})
      endif()
    endforeach()
  endif()
  if(A_PCH AND ORV_PCH AND NOT target IN_LIST ORV_TEST_FULL_OPTIMIZE)
    orv_test_pch(${A_PCH} pch)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# orv_test(<name> SOURCES ... [LIBS ...] [SERIAL] [LOCKS ...] [TIMEOUT s] [LABELS ...] [SUBFOLDER f])
# A GoogleTest program run under Wine; it lives in tests/<name>/ of the build
# tree, or in tests/<name>/<f>/ where what lies beside its folder matters.
# SERIAL runs it alone: only for programs that change what every process of the
# prefix reads (the Windows folders, the maker's shared keys). A program that
# changes such registry values in-process only (RegistryRootOfItsOwn of
# common/tests: HKLM or HKCU of its own) needs neither SERIAL nor a lock for
# them. Programs that
# share a narrower state hold its lock instead, so the rest runs beside them:
#   isis_stack  the installed ISIS stack's state: the core's switches (HKCU/HKLM
#               "Norvi Scanner Driver", "PLT470"), its exclusion mutex,
#               HKLM "SOFTWARE\ISIS\Drivers", the kit's and the host driver's
#               named objects and keys;
#   scanner0    the imaging class keys ({6BDD1FC6-...}) and \\.\Scanner0;
#   plt470unit  the simulated unit's relay (orv_unit_test takes it), and with
#               it the installed kestrel.dll's lock, shared data section and
#               named events: every program whose processes scan through it.
#   twain_32_sources  the sources below %WINDIR%\twain_32 that TWAINDSM.dll lists.
#   shared_files_registry  the maker's Shared Files entries (orvinfolog.dll's
#               above all): held by programs that point an entry elsewhere for
#               a while and by programs that read their own log through it.
#   desktop     the X display's screen and focus: held by the programs that
#               read pixels from the screen or expect the keyboard focus, so
#               no other such program's window covers theirs or takes the focus.
#   ui_dialogs  the settings dialogs of UI.dll's templates on screen (the main
#               dialog, "Scan Area", ...): held by the programs that show them
#               and by the programs that look for such a dialog among every
#               process's windows (isisscan's roads, whose dialogs are another
#               process's), so none drives or closes another program's dialog.
set(ORV_UI_DIALOG_TESTS ui_tests ui_dialog_tests ui_area_tests ui_controls_tests
  isisscan_settings_road_tests isisscan_area_road_tests isisscan_dialog_road_tests)
set(ORV_DESKTOP_TESTS ui_dialog_tests ui_area_tests ui_area_frame_tests ui_tests ui_controls_tests
  mfc_feature_tests mfc_feature_tests_w mfc_dialog_tests dialogdriver_tests)
function(orv_test name)
  cmake_parse_arguments(A "SERIAL;NO_MAIN;PORTABLE" "TIMEOUT;SUBFOLDER" "SOURCES;LIBS;LABELS;ARGS;LOCKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(NOT name IN_LIST ORV_NO_UNITY)
    set_property(TARGET ${name} PROPERTY ORV_UNITY TRUE)
  endif()
  if(A_PORTABLE)
    orv_test_lean(${name} PCH portable)
  else()
    orv_test_lean(${name} PCH win32)
  endif()
  set(dir ${CMAKE_BINARY_DIR}/tests/${name})
  if(A_SUBFOLDER)
    set(dir ${dir}/${A_SUBFOLDER})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  if(A_NO_MAIN)
    target_link_libraries(${name} PRIVATE gtest gmock orv_contracts ${A_LIBS})
  else()
    target_link_libraries(${name} PRIVATE gtest_main gmock orv_contracts ${A_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(ORV_TEST_TIMEOUT_OVERRIDE)
    set(A_TIMEOUT ${ORV_TEST_TIMEOUT_OVERRIDE})
  endif()
  # Its log lines are checked for build paths after the run (common/tests).
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} FIXTURES_REQUIRED log_paths)
  if(A_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(name IN_LIST ORV_DESKTOP_TESTS)
    list(APPEND A_LOCKS desktop)
  endif()
  if(name IN_LIST ORV_UI_DIALOG_TESTS)
    list(APPEND A_LOCKS ui_dialogs)
  endif()
  if(A_LOCKS)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK ${A_LOCKS})
  endif()
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# orv_machine_locks(<test> <name>...): what the test shares with every run on
# the machine, not only with the tests of its own run: the network unit's
# fixed ports (netports) are one for all clones. CTest's lock keeps the run's
# own tests apart; scripts/wine-run holds a lock file of the machine for the
# others' runs while the program runs.
function(orv_machine_locks test)
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK ${ARGN})
  string(JOIN " " names ${ARGN})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ORV_MACHINE_LOCKS=${names}")
endfunction()

# orv_test_fixture_dll(<name> SOURCES ... DEF file FOR <test>): a small DLL that a
# test loads; it is built beside that test program.
function(orv_test_dll name)
  cmake_parse_arguments(A "" "DEF;FOR;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  orv_test_lean(${name})
  get_target_property(dir ${A_FOR} RUNTIME_OUTPUT_DIRECTORY)
  # A double named like a deliverable must not share its import library.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/importlibs/${name})
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  target_link_libraries(${name} PRIVATE orv_contracts ${A_LIBS})
  add_dependencies(${A_FOR} ${name})
endfunction()

# orv_failing_alloc_copy(<deliverable> FOR <test> OUTPUT_NAME <n> [SUFFIX <s>]):
# the deliverable built again from its own sources and settings, with
# common/tests/FailingAllocation.cpp, whose operator new fails on request, beside
# that test program. The code keeps the deliverable's optimisation.
function(orv_failing_alloc_copy target)
  cmake_parse_arguments(A "" "FOR;OUTPUT_NAME;SUFFIX" "" ${ARGN})
  set(name ${target}_failing_${A_FOR})
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(given ${target} SOURCES)
  set(sources)
  foreach(file IN LISTS given)
    if(NOT IS_ABSOLUTE "${file}")
      if(EXISTS "${source_dir}/${file}")
        set(file "${source_dir}/${file}")
      else()
        set(file "${binary_dir}/${file}")
      endif()
    endif()
    list(APPEND sources "${file}")
  endforeach()
  add_library(${name} SHARED ${sources} ${CMAKE_SOURCE_DIR}/common/tests/FailingAllocation.cpp)
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${name} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(dir ${A_FOR} RUNTIME_OUTPUT_DIRECTORY)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir} OUTPUT_NAME ${A_OUTPUT_NAME}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/importlibs/${name})
  if(A_SUFFIX)
    set_target_properties(${name} PROPERTIES SUFFIX ${A_SUFFIX})
  endif()
  add_dependencies(${A_FOR} ${name})
endfunction()

# orv_core_test(<name> SOURCES ... [LIBS ...] [WINE_FILTER f]): the tests of a
# portable core. Here they run under Wine like any test; the native tree
# (OrvNative.cmake) runs the same program under sanitizers, every case of it.
# WINE_FILTER (a --gtest_filter) leaves out under Wine what the native run
# already covers case by case (one of a sweep is enough here; no test is left
# out of the native run).
function(orv_core_test name)
  cmake_parse_arguments(A "" "TIMEOUT;WINE_FILTER" "SOURCES;LIBS" ${ARGN})
  set(extra "")
  if(A_TIMEOUT)
    set(extra TIMEOUT ${A_TIMEOUT})
  endif()
  if(A_WINE_FILTER)
    list(APPEND extra ARGS --gtest_filter=${A_WINE_FILTER})
  endif()
  orv_test(${name} PORTABLE ${extra} SOURCES ${A_SOURCES} LIBS ${A_LIBS})
endfunction()

# orv_vector_paths_test(<DLL target> <name>...): every vector path that the
# DLL's core (core/ of this folder) offers its dispatch, ORV_AVX2_ENTRY,
# ORV_SSE41_ENTRY or ORV_SSE2_ENTRY, holds the instructions it is named for
# in the built DLL (scripts/check-vector-paths.sh reads its disassembly);
# the names given are paths the dispatch is known to offer, which the scan
# of the sources must find.
function(orv_vector_paths_test target)
  add_test(NAME ${target}_vector_paths
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-vector-paths.sh $<TARGET_FILE:${target}>
      ${CMAKE_CURRENT_SOURCE_DIR}/core -- ${ARGN})
endfunction()

# Fuzz targets and native benchmarks exist only in the native trees.
function(orv_fuzz_target name)
endfunction()
function(orv_bench name)
endfunction()

# What is compiled, and how often: cmake/OrvJoin.cmake (orv_compile_less).
include(${CMAKE_CURRENT_LIST_DIR}/OrvJoin.cmake)
