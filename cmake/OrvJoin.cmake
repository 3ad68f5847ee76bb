# Compiling less: called once all folders are read (orv_compile_less), it
# goes over every target of the tree and
#   1. gives the code under test its level back in the test targets
#      (orv_test_lean): every source there not below a tests/ folder is
#      compiled at the code's level (a source's options come after its
#      target's). Other targets keep their level, also for sources below
#      tests/: such libraries do the tests' heavy work at run time (orvbar's
#      test pages: orvbar_core_tests took 86 CPU s under Wine at -Og, 51 at
#      -O2);
#   2. compiles a source that several targets compile alike only once: an
#      object library of its own serves them all (a double built into eight
#      test DLLs, a stand-in's one source behind three DLL names). Alike
#      means the same target settings (options, definitions, include
#      folders, features, linked libraries, whose usage requirements reach
#      the compile) and the same settings of the source itself;
#   3. joins the rest, up to ORV_UNITY_BATCH sources a file (a unity build):
#      windows.h's, the standard library's, GoogleTest's and gmock's headers
#      are most of a source's compile time. In test programs the test
#      sources are joined (glassbed_unit_tests: its 8 sources 68 CPU s one
#      by one, 15 as one), in the deliverables and every other target their
#      sources. CMake's own UNITY_BUILD would include each source by its
#      absolute path, which lands in __FILE__ (and so in every GoogleTest
#      assertion): a clone in another folder would miss the compiler cache.
#      The joined files here include them by a path relative to themselves.
# Joining must not change what a source means. A source that defines a
# macro it does not undefine again stays alone (the sources after it would
# see it: ImageBuffer.cpp's LogTrace). Sources that declare the same name at
# file level go into different files: two helpers of one name would clash
# or, worse, become one overload set, where a call could silently reach the
# other source's helper. Targets whose sources must not be joined for other
# reasons are named in ORV_NO_UNITY (cmake/OrvHelpers.cmake).
# The tree's configure prints what it joined and shared.

# The file-level names a source declares (what a line at column 0 names
# before its "=", its first "(" or its ";", "{" or ":") and the macros it
# leaves defined. Lines inside functions and classes are indented here.
function(orv_source_names path out_names out_leaks)
  file(STRINGS ${path} lines REGEX "^[A-Za-z_#]")
  set(names "")
  set(defined "")
  set(undefined "")
  foreach(line IN LISTS lines)
    # (what follows a line's first ";" declares nothing more here)
    string(FIND "${line}" ";" semicolon)
    if(semicolon GREATER -1)
      string(SUBSTRING "${line}" 0 ${semicolon} line)
    endif()
    if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND defined ${CMAKE_MATCH_1})
      continue()
    elseif(line MATCHES "^#[ \t]*undef[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND undefined ${CMAKE_MATCH_1})
      continue()
    elseif(line MATCHES "^using[ ]+([A-Za-z_][A-Za-z0-9_]*)[ ]*=")
      list(APPEND names ${CMAKE_MATCH_1})  # an alias
      continue()
    elseif(line MATCHES "^using[ ]+([A-Za-z_:][A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*))[ ]*$")
      # A using-declaration: NAME=WHAT (the same one twice does not clash).
      list(APPEND names "${CMAKE_MATCH_2}=${CMAKE_MATCH_1}")
      continue()
    elseif(line MATCHES "^(#|namespace|using|template|public|private|protected|extern \"C\" {)")
      continue()
    endif()
    # The declared name: before "=" (a variable), else before the first "("
    # (a function), else before ";", "{" or ":" (a type or variable). A
    # qualified one (a member's definition) declares nothing new here.
    set(head "")
    set(call FALSE)
    if(line MATCHES "^(class|struct|union|enum|enum class|enum struct)[ ]+([A-Za-z_][A-Za-z0-9_]*)")
      set(line "${CMAKE_MATCH_2};")
    endif()
    string(FIND "${line}" "(" paren)
    string(FIND "${line}" "=" equals)
    if(equals GREATER -1 AND (paren EQUAL -1 OR equals LESS paren))
      string(SUBSTRING "${line}" 0 ${equals} head)
    elseif(paren GREATER -1)
      string(SUBSTRING "${line}" 0 ${paren} head)
      set(call TRUE)
    elseif(line MATCHES "^([^;{]*[A-Za-z0-9_])[ ]*(\\[[^]]*\\])?[ ]*(;|{|:[^:]|$)")
      set(head "${CMAKE_MATCH_1}")
    endif()
    set(name "")
    if(head MATCHES "([A-Za-z_~][A-Za-z0-9_:~]*)[ ]*(\\[[^]]*\\])?[ ]*$")
      set(name ${CMAKE_MATCH_1})
      if(name MATCHES "::")
        set(name "")
      endif()
    endif()
    # Macro calls (upper case before a "(") and the language's own words are
    # no names.
    if(call AND name MATCHES "^[A-Z0-9_]+$")
      set(name "")
    endif()
    if(name AND
       NOT name MATCHES "^(static_assert|sizeof|alignof|alignas|decltype|noexcept|operator|return|if|for|while|switch|__attribute__|__declspec|struct|class|enum|union|const|constexpr|static|inline|extern|void|int|bool|char)$")
      list(APPEND names ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  if(defined AND undefined)
    list(REMOVE_ITEM defined ${undefined})
  endif()
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_leaks} "${defined}" PARENT_SCOPE)
endfunction()

# Every target of the tree's folders, in the order they were made.
function(orv_all_targets out)
  set(all "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        list(APPEND all ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# The settings of `target` that reach the compile of its sources.
function(orv_compile_settings target out)
  set(text "")
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES COMPILE_FEATURES COMPILE_FLAGS
                   LINK_LIBRARIES DEFINE_SYMBOL PRECOMPILE_HEADERS PRECOMPILE_HEADERS_REUSE_FROM
                   CXX_STANDARD C_STANDARD)
    get_target_property(value ${target} ${property})
    string(APPEND text "${property}=${value};")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The source's own settings as `target` sees them (empty when it has none).
function(orv_source_settings target path out)
  set(text "")
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_property(value SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY ${property})
    if(value)
      string(APPEND text "${property}=${value};")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(orv_compile_less)
  orv_all_targets(targets)
  # (before sources are grouped by their targets' settings, the header among them)
  orv_fit_test_pch("${targets}")
  # No target defines <name>_EXPORTS for its sources (no code reads it):
  # with it, a source shared by two DLLs would compile differently in each.
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      set_property(TARGET ${target} PROPERTY DEFINE_SYMBOL "")
    endif()
  endforeach()

  # 1. Levels, and each target's C and C++ sources of the tree (ORV_COMPILED,
  # in order) and which of them may be joined (ORV_JOINABLE).
  set(groups "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(test_code ${target} ORV_TEST_CODE)
    get_target_property(unity ${target} ORV_UNITY)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${source_dir} NORMALIZE ours)
    if(NOT ours)
      continue()  # GoogleTest's own
    endif()
    set(compiled "")
    set(joinable "")
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
      if(NOT path MATCHES "\\.(c|cc|cpp)$")
        continue()
      endif()
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE in_build)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE in_sources)
      if(in_build OR NOT in_sources)
        continue()  # generated for the target: takes the target's level
      endif()
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      set(test_source FALSE)
      if(relative MATCHES "(^|/)tests/")
        set(test_source TRUE)
      endif()
      if(test_code AND NOT test_source)
        # (once: a source's settings are its folder's, for all its targets)
        get_property(options SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
        if(NOT ORV_CODE_OPTIMIZE IN_LIST options)
          set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${ORV_CODE_OPTIMIZE})
          # (no precompiled header: it is made at the tests' level)
          set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
      list(APPEND compiled ${path})
      if(NOT path MATCHES "\\.cpp$" OR target IN_LIST ORV_NO_UNITY)
        continue()
      endif()
      # Test targets join their test sources (when ORV_UNITY says so), the
      # others every source.
      if(test_code AND NOT (unity AND test_source))
        continue()
      endif()
      orv_source_settings(${target} ${path} own)
      if(NOT own)
        list(APPEND joinable ${path})
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY ORV_COMPILED "${compiled}")
    set_property(TARGET ${target} PROPERTY ORV_JOINABLE "${joinable}")
    # 2a. Who compiles which source how.
    orv_compile_settings(${target} settings)
    foreach(path IN LISTS compiled)
      orv_source_settings(${target} ${path} own)
      string(MD5 key "${path}|${settings}|${own}")
      get_property(users GLOBAL PROPERTY ORV_COMPILE_${key})
      if(NOT users)
        list(APPEND groups ${key})
        set_property(GLOBAL PROPERTY ORV_COMPILE_PATH_${key} ${path})
      endif()
      set_property(GLOBAL APPEND PROPERTY ORV_COMPILE_${key} ${target})
    endforeach()
  endforeach()

  # 2b. A source compiled alike by several targets: once, in an object
  # library with the first target's settings and the source's own folded in.
  set(shared_count 0)
  set(saved_count 0)
  foreach(key IN LISTS groups)
    get_property(users GLOBAL PROPERTY ORV_COMPILE_${key})
    list(LENGTH users count)
    if(count LESS 2)
      continue()
    endif()
    get_property(path GLOBAL PROPERTY ORV_COMPILE_PATH_${key})
    list(GET users 0 first)
    set(object orv_once_${shared_count})
    add_library(${object} OBJECT ${path})
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES COMPILE_FEATURES LINK_LIBRARIES
                     PRECOMPILE_HEADERS_REUSE_FROM)
      get_target_property(value ${first} ${property})
      if(value)
        set_property(TARGET ${object} PROPERTY ${property} "${value}")
      endif()
    endforeach()
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
      get_property(value SOURCE ${path} TARGET_DIRECTORY ${first} PROPERTY ${property})
      if(value)
        set_property(TARGET ${object} APPEND PROPERTY ${property} "${value}")
      endif()
    endforeach()
    get_property(skip SOURCE ${path} TARGET_DIRECTORY ${first} PROPERTY SKIP_PRECOMPILE_HEADERS)
    if(skip)
      set_property(SOURCE ${path} TARGET_DIRECTORY ${object} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
    foreach(target IN LISTS users)
      orv_replace_sources(${target} "${path}" "$<TARGET_OBJECTS:${object}>")
      set_property(TARGET ${target} APPEND PROPERTY ORV_SHARED_OUT ${path})
    endforeach()
    math(EXPR shared_count "${shared_count} + 1")
    math(EXPR saved_count "${saved_count} + ${count} - 1")
  endforeach()

  # 3. Joining what each target still compiles itself.
  set(joined_count 0)
  set(file_count 0)
  foreach(target IN LISTS targets)
    get_target_property(joinable ${target} ORV_JOINABLE)
    get_target_property(shared_out ${target} ORV_SHARED_OUT)
    if(shared_out)
      list(REMOVE_ITEM joinable ${shared_out})
    endif()
    list(LENGTH joinable count)
    if(count LESS 2)
      continue()
    endif()
    orv_join_sources(${target} "${joinable}" joined files)
    math(EXPR joined_count "${joined_count} + ${joined}")
    math(EXPR file_count "${file_count} + ${files}")
  endforeach()
  message(STATUS "Compiling less: ${saved_count} compiles of ${shared_count} sources shared, "
                 "${joined_count} sources joined into ${file_count} files")
endfunction()

# orv_replace_sources(<target> <gone> <added>): the target compiles the
# sources of `gone` (absolute paths) no more, and `added` where the first of
# them was (the order of the objects is the order of the program's static
# initialisers, and so of its tests).
function(orv_replace_sources target gone added)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(kept "")
  set(placed FALSE)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE source)
    endif()
    if(NOT source IN_LIST gone)
      list(APPEND kept ${source})
    elseif(NOT placed)
      list(APPEND kept ${added})
      set(placed TRUE)
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# orv_names_clash(<names> <declared> <out>): the first of `names` (as
# orv_source_names gives them) that `declared` has already for another
# thing, else empty. A using-declaration ("NAME=WHAT") clashes with a
# NAME of its own and with a using-declaration of NAME for another WHAT.
function(orv_names_clash names declared out)
  foreach(entry IN LISTS names)
    string(REGEX REPLACE "=.*" "" name "${entry}")
    set(others ${declared})
    list(FILTER others INCLUDE REGEX "^${name}(=|$)")
    if(others AND NOT entry STREQUAL name)
      list(REMOVE_ITEM others "${entry}")  # the same using-declaration again
    endif()
    if(others)
      set(${out} ${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# orv_join_sources(<target> <joinable> <joined out> <files out>): the
# sources go, in order, into batches of up to ORV_UNITY_BATCH: each into the
# first batch that declares none of its names yet, or in a test program
# (whose tests run in the order of its sources) into the last one or a new
# one; one that leaves a macro defined stays alone. A batch of two or more
# becomes a file that includes them by relative paths, which the target
# compiles where the batch's first source was.
function(orv_join_sources target joinable out_joined out_files)
  get_target_property(in_order ${target} ORV_TEST_CODE)
  set(limit ${ORV_UNITY_BATCH})
  if(in_order)
    set(limit ${ORV_UNITY_TEST_BATCH})
  endif()
  set(batches 0)
  set(first 0)
  foreach(path IN LISTS joinable)
    orv_source_names(${path} names leaks)
    if(leaks)
      if(ORV_JOIN_REPORT)
        message(STATUS "${target}: alone (leaves ${leaks} defined): ${path}")
      endif()
      set(first ${batches})  # nothing after it joins a batch before it
      continue()
    endif()
    set(batch ${first})
    if(in_order AND batches GREATER first)
      math(EXPR batch "${batches} - 1")
    endif()
    while(batch LESS batches)
      get_property(members GLOBAL PROPERTY ORV_BATCH_${target}_${batch})
      get_property(declared GLOBAL PROPERTY ORV_BATCH_NAMES_${target}_${batch})
      list(LENGTH members size)
      set(free TRUE)
      if(size GREATER_EQUAL limit)
        set(free FALSE)
      else()
        orv_names_clash("${names}" "${declared}" clash)
        if(clash)
          set(free FALSE)
          if(ORV_JOIN_REPORT)
            message(STATUS "${target}: ${clash} twice, kept apart: ${path}")
          endif()
        endif()
      endif()
      if(free)
        break()
      endif()
      math(EXPR batch "${batch} + 1")
    endwhile()
    if(batch EQUAL batches)
      math(EXPR batches "${batches} + 1")
    endif()
    set_property(GLOBAL APPEND PROPERTY ORV_BATCH_${target}_${batch} ${path})
    set_property(GLOBAL APPEND PROPERTY ORV_BATCH_NAMES_${target}_${batch} ${names})
  endforeach()

  get_target_property(binary_dir ${target} BINARY_DIR)
  set(folder ${binary_dir}/orv_unity)
  set(joined "")
  set(files "")
  set(batch 0)
  while(batch LESS batches)
    get_property(members GLOBAL PROPERTY ORV_BATCH_${target}_${batch})
    list(LENGTH members size)
    if(size GREATER 1)
      list(LENGTH files number)
      set(content "// Sources of ${target}, compiled as one.\n")
      foreach(path IN LISTS members)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${folder} OUTPUT_VARIABLE include)
        string(APPEND content "#include \"${include}\"\n")
      endforeach()
      set(file ${folder}/${target}_${number}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
      orv_replace_sources(${target} "${members}" ${file})
      # A test fixture in a source's unnamed namespace is that file's own, as
      # it was alone; GCC takes an included file for a header and warns.
      set_property(SOURCE ${file} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                   $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
      list(APPEND files ${file})
      list(APPEND joined ${members})
    endif()
    math(EXPR batch "${batch} + 1")
  endwhile()
  list(LENGTH joined joined_count)
  list(LENGTH files file_count)
  set(${out_joined} ${joined_count} PARENT_SCOPE)
  set(${out_files} ${file_count} PARENT_SCOPE)
endfunction()
