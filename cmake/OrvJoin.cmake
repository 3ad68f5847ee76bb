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
# namespace scope go into different files: two helpers of one name would
# clash or, worse, become one overload set, where a call could silently
# reach the other source's helper. A source with a using-directive at
# namespace scope ("using namespace orv::isis;", in a namespace's block
# too) stays alone: what it names would be found by every source after it,
# and through it the source would find what the headers of every source
# before it declare there; either way a call could reach another overload
# (joined after DriverSearch.cpp and its headers, DriverChain.cpp's own
# ModuleOfAddress became ambiguous with orv's). Targets whose sources must
# not be joined for other reasons are named in ORV_NO_UNITY
# (cmake/OrvHelpers.cmake). The test joined_sources_keep_their_meaning
# (cmake/tests/) holds these rules against a few sources made for it.
# The tree's configure prints what it joined and shared.

# What a source declares at namespace scope, wherever its lines begin. Read
# as the compiler sees its braces (comments, strings and preprocessor lines
# left out), every "{" opens a namespace (or an extern "C" block), an
# unscoped enum or another block (a class, a function, an initialiser);
# what lies in none of the others is the source's own level. There it gives
#   out_names: the names it declares (what a statement names before its "=",
#     its first "(" or its end; a using-declaration or a namespace's alias
#     as NAME=WHAT, since the same one twice does not clash; an unscoped
#     enum's enumerators),
#   out_leaks: the macros it leaves defined,
#   out_directives: the namespaces its using-directives name ("using
#     namespace orv::isis" gives orv::isis), in a namespace's block too.
function(orv_source_names path out_names out_leaks out_directives)
  get_property(known GLOBAL PROPERTY ORV_SOURCE_names_${path} SET)
  if(known)
    foreach(out names leaks directives)
      get_property(value GLOBAL PROPERTY ORV_SOURCE_${out}_${path})
      set(${out_${out}} "${value}" PARENT_SCOPE)
    endforeach()
    return()
  endif()
  file(READ ${path} text)
  string(REPLACE "\\\n" " " text "${text}")  # continued lines
  # Comments, strings and character literals, whichever begins first.
  string(REGEX REPLACE "//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/|\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'"
         " " text "${text}")
  string(REGEX MATCHALL "(^|\n)[ \t]*#[^\n]*" preprocessor "${text}")
  set(defined "")
  set(undefined "")
  foreach(line IN LISTS preprocessor)
    if(line MATCHES "#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND defined ${CMAKE_MATCH_1})
    elseif(line MATCHES "#[ \t]*undef[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND undefined ${CMAKE_MATCH_1})
    endif()
  endforeach()
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\n" text "${text}")
  # Stand-ins: for the braces that open a namespace and an unscoped enum,
  # for every other block once its inner blocks are gone (what is inside
  # none at the source's level), and for ";", "[" and "]" (a CMake list
  # would split or group at them).
  string(ASCII 1 semicolon)
  string(ASCII 2 open_bracket)
  string(ASCII 3 close_bracket)
  string(ASCII 4 namespace_open)
  string(ASCII 5 enum_open)
  string(ASCII 6 block)
  string(REPLACE "\n" " " text "${text}")
  string(REPLACE "\t" " " text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  string(REGEX REPLACE "(^|[^A-Za-z0-9_])((inline +)?namespace( +[A-Za-z_][A-Za-z0-9_:]*)?|extern) *{"
         "\\1\\2 ${namespace_open}" text "${text}")
  string(REGEX REPLACE "(^|[^A-Za-z0-9_])(enum( +[A-Za-z_][A-Za-z0-9_]*)? *(:[^{}${semicolon}]*)?){"
         "\\1\\2 ${enum_open}" text "${text}")
  while(TRUE)
    string(REGEX REPLACE "{[^{}${namespace_open}${enum_open}]*}" "${block}" inner "${text}")
    if(inner STREQUAL text)
      break()
    endif()
    set(text "${inner}")
  endwhile()
  string(REGEX REPLACE "  +" " " text "${text}")
  string(REGEX REPLACE "([{}${namespace_open}${enum_open}${block}])" ";\\1;" items "${text}")

  set(names "")
  set(directives "")
  set(stack "")      # the open braces: N (namespace), E (unscoped enum), O (other)
  set(others 0)      # of them not N
  set(header "")     # the statement before the next brace at the source's level
  set(closed FALSE)  # the item before closed a block
  foreach(item IN LISTS items)
    set(after_close ${closed})
    set(closed FALSE)
    if(item STREQUAL "}")
      if(stack)  # (a "}" too many: the preprocessor's branches)
        list(POP_BACK stack kind)
        if(NOT kind STREQUAL "N")
          math(EXPR others "${others} - 1")
        endif()
      endif()
      set(closed TRUE)
    elseif(item STREQUAL "${namespace_open}")
      list(APPEND stack N)
    elseif(item MATCHES "^[{${enum_open}${block}]$")
      # (most blocks at this level are a member's definition or a test)
      if(others EQUAL 0 AND NOT header MATCHES "^ ?([A-Z][A-Z0-9_]* ?\\([^()]*\\)|[^(=]*::~?[A-Za-z_][A-Za-z0-9_]* ?\\(.*) ?$")
        orv_statement_names("${header}" found)
        list(APPEND names ${found})
      endif()
      if(item STREQUAL "${block}")
        set(closed TRUE)
      else()
        set(kind O)
        if(item STREQUAL "${enum_open}")
          set(kind E)
        endif()
        list(APPEND stack ${kind})
        math(EXPR others "${others} + 1")
      endif()
    elseif(others EQUAL 1 AND stack MATCHES "E$")
      # An unscoped enum's enumerators are names of the level around it.
      string(REPLACE "," ";" enumerators "${item}")
      foreach(enumerator IN LISTS enumerators)
        if(enumerator MATCHES "^ ?([A-Za-z_][A-Za-z0-9_]*)")
          list(APPEND names ${CMAKE_MATCH_1})
        endif()
      endforeach()
    elseif(others EQUAL 0)
      # The statements at the source's level: all but the last end in ";",
      # the last one goes on to the next brace (or is empty). After a block
      # a "," or "(" goes on with the statement before it (the next member
      # of a constructor's list, the next parameter after a "= {}").
      string(REPLACE "${semicolon}" ";" statements "${item}")
      if(after_close AND item MATCHES "^ ?[,(]")
        list(POP_FRONT statements)
        list(PREPEND statements " ")
      endif()
      list(POP_BACK statements header)
      foreach(statement IN LISTS statements)
        if(statement MATCHES "^ ?using namespace ([A-Za-z_:][A-Za-z0-9_: ]*)$")
          string(REPLACE " " "" used "${CMAKE_MATCH_1}")
          list(APPEND directives ${used})
        elseif(NOT statement MATCHES "^ ?$")
          orv_statement_names("${statement}" found)
          list(APPEND names ${found})
        endif()
      endforeach()
      continue()
    endif()
    set(header "")
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(REMOVE_DUPLICATES directives)
  if(defined AND undefined)
    list(REMOVE_ITEM defined ${undefined})
  endif()
  set_property(GLOBAL PROPERTY ORV_SOURCE_names_${path} "${names}")
  set_property(GLOBAL PROPERTY ORV_SOURCE_leaks_${path} "${defined}")
  set_property(GLOBAL PROPERTY ORV_SOURCE_directives_${path} "${directives}")
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_leaks} "${defined}" PARENT_SCOPE)
  set(${out_directives} "${directives}" PARENT_SCOPE)
endfunction()

# orv_after_macro_calls(<statement> <out>): the statement without the
# macros called before it one after another, without a ";" (a table of
# exports, a message map, a DLL's entry made by a macro).
function(orv_after_macro_calls statement out)
  string(STRIP "${statement}" statement)
  while(statement MATCHES "^[A-Z][A-Z0-9_]* ?\\(([^()]|\\([^()]*\\))*\\) ?(.+)$")
    set(statement "${CMAKE_MATCH_2}")
  endwhile()
  set(${out} "${statement}" PARENT_SCOPE)
endfunction()

# orv_statement_names(<statement> <out>): the name one statement at a
# source's level declares (none, or one; NAME=WHAT for a using-declaration).
# A qualified name (a member's definition), a macro's call (upper case
# before its "(") and the language's own words declare nothing new.
function(orv_statement_names statement out)
  set(${out} "" PARENT_SCOPE)
  string(ASCII 2 open_bracket)
  string(ASCII 3 close_bracket)
  string(REPLACE "${open_bracket}" "[" statement "${statement}")
  string(REPLACE "${close_bracket}" "]" statement "${statement}")
  string(STRIP "${statement}" statement)
  # (what a declaration says before its name)
  string(REGEX REPLACE "^(\\[\\[[^]]*\\]\\] ?)+" "" statement "${statement}")
  string(REGEX REPLACE "^template ?<[^<>]*(<[^<>]*>[^<>]*)*> ?" "" statement "${statement}")
  string(REGEX REPLACE "^extern " "" statement "${statement}")
  orv_after_macro_calls("${statement}" statement)
  if(statement MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) ?=")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)  # an alias
    return()
  elseif(statement MATCHES "^using (typename )?(([A-Za-z_:][A-Za-z0-9_: ]*)::([A-Za-z_][A-Za-z0-9_]*))$")
    string(REPLACE " " "" what "${CMAKE_MATCH_2}")
    set(${out} "${CMAKE_MATCH_4}=${what}" PARENT_SCOPE)
    return()
  elseif(statement MATCHES "^namespace ([A-Za-z_][A-Za-z0-9_]*) ?= ?([A-Za-z_:][A-Za-z0-9_: ]*)$")
    # A namespace's alias: the same one twice does not clash either.
    string(REPLACE " " "" what "${CMAKE_MATCH_2}")
    set(${out} "${CMAKE_MATCH_1}=${what}" PARENT_SCOPE)
    return()
  elseif(statement MATCHES "^(using|namespace|static_assert|friend|public|private|protected)( |\\(|:|$)")
    return()
  endif()
  if(statement MATCHES "^(typedef )?(enum class|enum struct|class|struct|union|enum) ([A-Za-z_][A-Za-z0-9_]*)")
    set(name ${CMAKE_MATCH_3})
    if(NOT name MATCHES "^(alignas|__attribute__|__declspec)$")
      set(${out} ${name} PARENT_SCOPE)
      return()
    endif()
  endif()
  # The declared name: before "=" (a variable), else before the first "("
  # (a function), else at the end (a type or variable, "x[4]").
  set(call FALSE)
  string(FIND "${statement}" "(" paren)
  string(FIND "${statement}" "=" equals)
  if(equals GREATER -1 AND (paren EQUAL -1 OR equals LESS paren))
    string(SUBSTRING "${statement}" 0 ${equals} head)
  elseif(paren GREATER -1)
    string(SUBSTRING "${statement}" 0 ${paren} head)
    set(call TRUE)
  else()
    set(head "${statement}")
  endif()
  if(NOT head MATCHES "(::)?([A-Za-z_~][A-Za-z0-9_:~]*) ?(\\[[^]]*\\])? ?$")
    return()
  endif()
  set(name ${CMAKE_MATCH_2})
  if(CMAKE_MATCH_1 OR name MATCHES "::" OR (call AND name MATCHES "^[A-Z0-9_]+$") OR
     name MATCHES "^(static_assert|sizeof|alignof|alignas|decltype|noexcept|operator|return|if|for|while|switch|__attribute__|__declspec|struct|class|enum|union|const|constexpr|static|inline|extern|void|int|bool|char|typedef|template|typename|auto|final|override)$")
    return()
  endif()
  set(${out} ${name} PARENT_SCOPE)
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

# orv_join_refusal(<path> <out>): why the source stays alone, empty when it
# may be joined: it leaves a macro defined, or it has a using-directive at
# namespace scope (every source after it would see what the directive
# names, and it would see that in the headers of every source before it).
function(orv_join_refusal path out)
  orv_source_names(${path} names leaks directives)
  if(leaks)
    set(${out} "leaves ${leaks} defined" PARENT_SCOPE)
  elseif(directives)
    list(JOIN directives ", " used)
    set(${out} "using namespace ${used}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# orv_joined_meaning(<sources> <out>): why the sources, joined into one
# file, would not each mean what they mean alone (as orv_join_sources keeps
# them apart), empty when they would.
function(orv_joined_meaning sources out)
  set(${out} "" PARENT_SCOPE)
  list(LENGTH sources count)
  set(declared "")
  foreach(path IN LISTS sources)
    orv_join_refusal(${path} refusal)
    if(refusal AND count GREATER 1)
      set(${out} "${path}: ${refusal}" PARENT_SCOPE)
      return()
    endif()
    orv_source_names(${path} names leaks directives)
    orv_names_clash("${names}" "${declared}" clash)
    if(clash)
      set(${out} "${path}: ${clash} twice" PARENT_SCOPE)
      return()
    endif()
    list(APPEND declared ${names})
  endforeach()
endfunction()

# orv_join_sources(<target> <joinable> <joined out> <files out>): the
# sources go, in order, into batches of up to ORV_UNITY_BATCH: each into the
# first batch that declares none of its names yet, or in a test program
# (whose tests run in the order of its sources) into the last one or a new
# one; one that orv_join_refusal keeps alone stays so. A batch of two or
# more becomes a file that includes them by relative paths, which the
# target compiles where the batch's first source was.
function(orv_join_sources target joinable out_joined out_files)
  get_target_property(in_order ${target} ORV_TEST_CODE)
  set(limit ${ORV_UNITY_BATCH})
  if(in_order)
    set(limit ${ORV_UNITY_TEST_BATCH})
  endif()
  set(batches 0)
  set(first 0)
  foreach(path IN LISTS joinable)
    orv_join_refusal(${path} refusal)
    if(refusal)
      if(ORV_JOIN_REPORT)
        message(STATUS "${target}: alone (${refusal}): ${path}")
      endif()
      set(first ${batches})  # nothing after it joins a batch before it
      continue()
    endif()
    orv_source_names(${path} names leaks directives)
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
