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
# reach the other source's helper. A using-directive ("using namespace
# orv::isis;") reaches every source after it, and through it a source finds
# what the sources before it and their headers declare there; either way a
# call could reach another overload (joined after DriverSearch.cpp and its
# headers, DriverChain.cpp's own ModuleOfAddress became ambiguous with
# orv's). So a source with a directive in a named namespace's block stays
# alone, and one at the file's level (or in its unnamed namespace) joins
# only where orv_directive_fit finds it harmless: what follows it has the
# same directive, a header read first after it declares only in its
# namespace or uses none of its names, and the source itself uses no name
# that the sources before it add there. It reads the project's headers
# (orv_source_reach) and asks the compiler once which headers of the
# platform a precompiled header reads first (orv_read_first). Targets whose
# sources must not be joined for other reasons are named in ORV_NO_UNITY
# (below). The test joined_sources_keep_their_meaning (cmake/tests/) holds
# these rules against a few sources made for it.
# The tree's configure prints what it joined and shared.

# The settings of joining, for both kinds of tree (the checks below also run
# alone, in cmake -P: cmake/tests/JoinedSourcesTest.cmake).
if(NOT CMAKE_SCRIPT_MODE_FILE)
# The build type's level, which a test program's sources of the code under
# test get back (step 1 above).
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
string(REGEX MATCH "-O[0-3sg]" ORV_CODE_OPTIMIZE "${CMAKE_CXX_FLAGS_${build_type}}")
if(NOT ORV_CODE_OPTIMIZE)
  set(ORV_CODE_OPTIMIZE -O0)
endif()
# Sources are joined up to ORV_UNITY_BATCH a file.
# Targets named in ORV_NO_UNITY compile their sources one by one: static
# libraries whose sources call what the library's user defines (joined,
# such a source comes along with the sources a program takes from the
# library, into programs that define no such thing: the kit's PixMain calls
# the driver's NewSDKDriver, and its scan protocol hands out PixMain; the
# kit's own tests define no driver), and any target whose sources clash
# where the check does not look.
set(ORV_UNITY_BATCH 8)
# A test program's sources join in larger files (their tests keep their
# order; what clashes still goes apart): each file parses GoogleTest's,
# gmock's and windows.h's headers again.
set(ORV_UNITY_TEST_BATCH 16 CACHE STRING "sources a joined file of a test program takes at most")
set(ORV_NO_UNITY isiskit)
endif()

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
  # What it includes, as written ("Levels.h", <windows.h>): orv_source_reach.
  string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*(\"[^\"\n]+\"|<[^>\n]+>)" includes "${text}")
  list(TRANSFORM includes REPLACE "^\n?[ \t]*#[ \t]*include[ \t]*" "")
  set_property(GLOBAL PROPERTY ORV_SOURCE_includes_${path} "${includes}")
  # Comments, strings and character literals, whichever begins first.
  string(REGEX REPLACE "//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/|\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'"
         " " text "${text}")
  string(REGEX MATCHALL "(^|\n)[ \t]*#[^\n]*" preprocessor "${text}")
  set(defined "")
  set(undefined "")
  set(macro_words "")  # what its macros name: a macro's use names them there
  foreach(line IN LISTS preprocessor)
    if(line MATCHES "#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND defined ${CMAKE_MATCH_1})
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${line}")
      list(APPEND macro_words ${words})
    elseif(line MATCHES "#[ \t]*undef[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND undefined ${CMAKE_MATCH_1})
    endif()
  endforeach()
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\n" text "${text}")
  # Every name it uses or declares anywhere, once (orv_directive_fit).
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" identifiers "${text}")
  list(REMOVE_DUPLICATES identifiers)
  set_property(GLOBAL PROPERTY ORV_SOURCE_identifiers_${path} "${identifiers}")
  list(REMOVE_DUPLICATES macro_words)
  set_property(GLOBAL PROPERTY ORV_SOURCE_macro_words_${path} "${macro_words}")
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
  set(scoped "")     # NAMESPACE|NAME of each, "." the file's level (orv_directive_fit)
  set(directives "")
  set(nested FALSE)  # a directive in a namespace's block
  set(scopes ".")    # the namespace of each open namespace's block, outermost first
  set(scope ".")
  set(stack "")      # the open braces: N (namespace), E (unscoped enum), O (other)
  set(others 0)      # of them not N
  set(header "")     # the statement before the next brace at the source's level
  set(closed FALSE)  # the item before closed a block
  foreach(item IN LISTS items)
    set(after_close ${closed})
    set(closed FALSE)
    if(item STREQUAL "}")
      if(NOT stack STREQUAL "")  # (a "}" too many: the preprocessor's branches)
        list(POP_BACK stack kind)
        if(NOT kind STREQUAL "N")
          math(EXPR others "${others} - 1")
        else()
          list(POP_BACK scopes)
          list(GET scopes -1 scope)
        endif()
      endif()
      set(closed TRUE)
    elseif(item STREQUAL "${namespace_open}")
      list(APPEND stack N)
      # A named namespace's block; an unnamed or inline one, or an extern
      # "C" block, declares in the namespace around it as far as a lookup
      # from outside goes.
      if(NOT header MATCHES "inline namespace" AND header MATCHES "(^| )namespace ([A-Za-z_][A-Za-z0-9_:]*) ?$")
        string(REGEX REPLACE "^::" "" named "${CMAKE_MATCH_2}")
        if(NOT scope STREQUAL ".")
          set(named "${scope}::${named}")
        endif()
        set(scope "${named}")
      endif()
      list(APPEND scopes "${scope}")
    elseif(item MATCHES "^[{${enum_open}${block}]$")
      # (most blocks at this level are a member's definition or a test)
      if(others EQUAL 0 AND NOT header MATCHES "^ ?([A-Z][A-Z0-9_]* ?\\([^()]*\\)|[^(=]*::~?[A-Za-z_][A-Za-z0-9_]* ?\\(.*) ?$")
        orv_statement_names("${header}" found)
        list(APPEND names ${found})
        foreach(name IN LISTS found)
          string(REGEX REPLACE "=.*" "" name "${name}")
          list(APPEND scoped "${scope}|${name}")
        endforeach()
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
          list(APPEND scoped "${scope}|${CMAKE_MATCH_1}")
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
          string(REGEX REPLACE "^::" "" used "${used}")
          list(APPEND directives ${used})
          # In a named namespace's block it reaches whoever reopens that
          # namespace; in an unnamed one at the file's level it is the
          # file's (a lookup from there searches the unnamed one's too).
          if(NOT scope STREQUAL ".")
            set(nested TRUE)
          endif()
        elseif(NOT statement MATCHES "^ ?$")
          orv_statement_names("${statement}" found)
          list(APPEND names ${found})
          foreach(name IN LISTS found)
            string(REGEX REPLACE "=.*" "" name "${name}")
            list(APPEND scoped "${scope}|${name}")
          endforeach()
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
  list(REMOVE_DUPLICATES scoped)
  set_property(GLOBAL PROPERTY ORV_SOURCE_scoped_${path} "${scoped}")
  set_property(GLOBAL PROPERTY ORV_SOURCE_nested_${path} ${nested})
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
  # (before sources are grouped by their targets' settings, the header among
  # them; the native trees have no precompiled header)
  if(COMMAND orv_fit_test_pch)
    orv_fit_test_pch("${targets}")
  endif()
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
# may be joined: it leaves a macro defined, or it has a using-directive in a
# namespace's block (whatever reopens the namespace after it would see what
# the directive names). A directive at the file's level is joined as
# orv_directive_fit allows.
function(orv_join_refusal path out)
  orv_source_names(${path} names leaks directives)
  get_property(nested GLOBAL PROPERTY ORV_SOURCE_nested_${path})
  if(leaks)
    set(${out} "leaves ${leaks} defined" PARENT_SCOPE)
  elseif(nested)
    list(JOIN directives ", " used)
    set(${out} "using namespace ${used}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The project's headers by file name (ORV_HEADERS_NAMED_<name>), once, for
# orv_source_reach: every folder of the tree but the build trees and the
# hidden ones (ORV_JOIN_HEADER_ROOT, default the source tree).
function(orv_header_index)
  get_property(done GLOBAL PROPERTY ORV_HEADER_INDEX_DONE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY ORV_HEADER_INDEX_DONE TRUE)
  set(root "${ORV_JOIN_HEADER_ROOT}")
  if(NOT root)
    set(root ${CMAKE_SOURCE_DIR})
  endif()
  file(GLOB tops LIST_DIRECTORIES true ${root}/*)
  set(headers "")
  foreach(top IN LISTS tops)
    get_filename_component(name ${top} NAME)
    if(IS_DIRECTORY ${top} AND NOT name MATCHES "^(build|\\.)")
      file(GLOB_RECURSE found ${top}/*.h ${top}/*.hpp ${top}/*.inl)
      list(APPEND headers ${found})
    elseif(top MATCHES "\\.(h|hpp|inl)$")
      list(APPEND headers ${top})
    endif()
  endforeach()
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    set_property(GLOBAL APPEND PROPERTY ORV_HEADERS_NAMED_${name} ${header})
  endforeach()
endfunction()

# orv_source_reach(<path> <out>): the headers the file includes, and those
# they include, and so on: the project's own by path (an include the tree
# has more than one of by that name stands for each of them), any other as
# it is written (<windows.h>), not read further.
function(orv_source_reach path out)
  get_property(known GLOBAL PROPERTY ORV_REACH_${path} SET)
  if(known)
    get_property(reach GLOBAL PROPERTY ORV_REACH_${path})
    set(${out} "${reach}" PARENT_SCOPE)
    return()
  endif()
  orv_header_index()
  set(reach "")
  set(queue ${path})
  while(queue)
    list(POP_FRONT queue file)
    orv_source_names(${file} names leaks directives)
    get_property(includes GLOBAL PROPERTY ORV_SOURCE_includes_${file})
    get_filename_component(folder ${file} DIRECTORY)
    foreach(spelled IN LISTS includes)
      string(REGEX REPLACE "^[\"<](.*)[\">]$" "\\1" inner "${spelled}")
      get_filename_component(name "${inner}" NAME)
      get_property(candidates GLOBAL PROPERTY ORV_HEADERS_NAMED_${name})
      set(found "")
      if(spelled MATCHES "^\"" AND EXISTS ${folder}/${inner})
        cmake_path(ABSOLUTE_PATH inner BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE found)
      else()
        foreach(candidate IN LISTS candidates)
          string(LENGTH "/${inner}" length)
          string(LENGTH "${candidate}" whole)
          if(whole GREATER length)
            math(EXPR from "${whole} - ${length}")
            string(SUBSTRING "${candidate}" ${from} -1 tail)
            if(tail STREQUAL "/${inner}")
              list(APPEND found ${candidate})
            endif()
          endif()
        endforeach()
      endif()
      if(NOT found)
        set(found "${spelled}")
      endif()
      foreach(header IN LISTS found)
        if(NOT header IN_LIST reach)
          list(APPEND reach "${header}")
          if(NOT header MATCHES "^[\"<]")
            list(APPEND queue ${header})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set_property(GLOBAL PROPERTY ORV_REACH_${path} "${reach}")
  set(${out} "${reach}" PARENT_SCOPE)
endfunction()

# orv_scoped_names(<files> <namespaces> <out>): the names the files declare
# in those namespaces ("." the file's level).
function(orv_scoped_names files namespaces out)
  set(found "")
  foreach(file IN LISTS files)
    if(file STREQUAL "" OR file MATCHES "^[\"<]")
      continue()  # (a header of the platform's: not read)
    endif()
    orv_source_names(${file} names leaks directives)
    get_property(scoped GLOBAL PROPERTY ORV_SOURCE_scoped_${file})
    foreach(entry IN LISTS scoped)
      string(FIND "${entry}" "|" bar)
      string(SUBSTRING "${entry}" 0 ${bar} namespace)
      if(namespace IN_LIST namespaces)
        math(EXPR bar "${bar} + 1")
        string(SUBSTRING "${entry}" ${bar} -1 name)
        list(APPEND found ${name})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# orv_first_shared(<names> <identifiers> <out>): the first of the names
# among the identifiers, else empty.
function(orv_first_shared names identifiers out)
  set(${out} "" PARENT_SCOPE)
  foreach(name IN LISTS names)
    if(name IN_LIST identifiers)
      set(${out} ${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# orv_read_first(<target> <tokens> <out>): of the platform's headers
# `tokens` (as written: <vector>), those every source of the target has read
# before its own first line (a second include of them reads nothing): the
# target's precompiled header's, and each header that they include, as the
# compiler lists them once for each precompiled header.
function(orv_read_first target tokens out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT pch OR NOT TARGET ${pch})
    return()
  endif()
  get_target_property(headers ${pch} PRECOMPILE_HEADERS)
  if(NOT headers)
    return()
  endif()
  # Where an include of <...> is looked for: GoogleTest's folders (the
  # header links it), then the compiler's own.
  set(folders "")
  get_target_property(gtest_folders gtest INTERFACE_INCLUDE_DIRECTORIES)
  # ("$<BUILD_INTERFACE:a$<SEMICOLON>b>": the folders a and b)
  string(REPLACE "$<SEMICOLON>" ";" gtest_folders "${gtest_folders}")
  foreach(folder IN LISTS gtest_folders)
    string(REGEX REPLACE "^\\$<BUILD_INTERFACE:" "" folder "${folder}")
    string(REGEX REPLACE ">$" "" folder "${folder}")
    if(IS_ABSOLUTE "${folder}" AND NOT folder MATCHES "[$<>]")
      list(APPEND folders ${folder})
    endif()
  endforeach()
  get_property(known GLOBAL PROPERTY ORV_PCH_READS_${pch} SET)
  if(NOT known)
    set(probe ${CMAKE_BINARY_DIR}/orv_pch/${pch}-reads.cpp)
    set(content "// What ${pch} reads (orv_read_first).\n")
    foreach(header IN LISTS headers)
      string(APPEND content "#include ${header}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${probe} CONTENT "${content}" @ONLY)
    # (its definitions as the header's compile has them: the tree's, its
    # own and those its libraries give, GoogleTest's among them)
    set(flags "")
    get_directory_property(definitions DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_DEFINITIONS)
    orv_usage_settings(${pch} own options)
    foreach(definition IN LISTS definitions own)
      if(definition AND NOT definition MATCHES "\\$<|NOTFOUND$")
        list(APPEND flags -D${definition})
      endif()
    endforeach()
    foreach(option IN LISTS options)
      if(option MATCHES "^-[mD]")  # (GoogleTest gives its switches as options)
        list(APPEND flags ${option})
      endif()
    endforeach()
    foreach(folder IN LISTS folders)
      list(APPEND flags -I${folder})
    endforeach()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 ${flags} -M ${probe}
                    OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE failed)
    set(reads "")
    if(NOT failed)
      string(REGEX REPLACE "[ \t\n\\\\]+" ";" listed "${listed}")
      foreach(file IN LISTS listed)
        if(file MATCHES "^/")
          cmake_path(SET file NORMALIZE "${file}")
          list(APPEND reads ${file})
        endif()
      endforeach()
    endif()
    set_property(GLOBAL PROPERTY ORV_PCH_READS_${pch} "${reads}")
  endif()
  get_property(reads GLOBAL PROPERTY ORV_PCH_READS_${pch})
  list(APPEND folders ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  set(found "")
  foreach(token IN LISTS tokens)
    if(token IN_LIST headers)
      list(APPEND found "${token}")
      continue()
    endif()
    if(NOT token MATCHES "^<(.*)>$")
      continue()
    endif()
    set(inner "${CMAKE_MATCH_1}")
    foreach(folder IN LISTS folders)
      if(EXISTS ${folder}/${inner})
        cmake_path(SET file NORMALIZE "${folder}/${inner}")
        if(file IN_LIST reads)
          list(APPEND found "${token}")
        endif()
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# orv_directive_fit(<path> <before> <read> <out>): why the source may not
# follow the sources `before` in one joined file where a using-directive at
# the file's level is concerned, empty when it may; `read` are the headers
# every source of the target reads first (its precompiled header's).
# Joined, a directive reaches everything after it, and a lookup that comes
# to the file's level finds there what the directive's namespace declares
# so far. So:
#   - what follows a directive has that directive too (it would find those
#     names anyway);
#   - a header read for the first time after someone else's directive
#     declares only in that namespace (its lookups find the namespace's
#     names there first anyway), or uses none of the names declared there
#     (by the sources before it, their headers and its own); a header of
#     the platform's is not read, so it may not come first after one;
#   - a source with a directive of its own uses no name that the sources
#     before it, or the headers only they include, declare at the file's
#     level or in that namespace; where they include a header of the
#     platform's that it does not, it may not follow them.
# A directive's namespace that none of these files declares in (std,
# testing) is the platform's, whose names are not known here: after such a
# directive no header may be read for the first time.
function(orv_directive_fit path before read out)
  set(${out} "" PARENT_SCOPE)
  if(NOT before)
    return()
  endif()
  orv_source_names(${path} names leaks directives)
  get_property(identifiers GLOBAL PROPERTY ORV_SOURCE_identifiers_${path})
  set(before_directives "")
  set(before_reach "")
  foreach(source IN LISTS before)
    orv_source_names(${source} source_names source_leaks source_directives)
    orv_source_reach(${source} source_reach)
    list(APPEND before_directives ${source_directives})
    list(APPEND before_reach ${source_reach})
  endforeach()
  list(REMOVE_DUPLICATES before_directives)
  list(REMOVE_DUPLICATES before_reach)
  if(read)
    list(REMOVE_ITEM before_reach ${read})
  endif()
  foreach(used IN LISTS before_directives)
    if(NOT used IN_LIST directives)
      set(${out} "not under the using namespace ${used} before it" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  orv_source_reach(${path} reach)
  if(read)
    list(REMOVE_ITEM reach ${read})
  endif()
  set(first_read "${reach}")
  if(before_reach)
    list(REMOVE_ITEM first_read ${before_reach})
  endif()
  # A macro of any of these files may name, where the source uses it, what
  # its own text does not.
  set(macro_words "")
  foreach(file IN LISTS before before_reach path reach)
    if(NOT file MATCHES "^[\"<]")
      get_property(words GLOBAL PROPERTY ORV_SOURCE_macro_words_${file})
      list(APPEND macro_words ${words})
    endif()
  endforeach()
  list(APPEND identifiers ${macro_words})
  if(before_directives AND first_read)
    set(everything ${before} ${before_reach} ${path} ${reach})
    orv_scoped_names("${everything}" "${before_directives}" declared)
    foreach(used IN LISTS before_directives)
      orv_scoped_names("${everything}" "${used}" in_it)
      if(NOT in_it)
        list(GET first_read 0 header)
        set(${out} "reads ${header} first, under the using namespace ${used} of the platform before it" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    foreach(header IN LISTS first_read)
      if(header MATCHES "^[\"<]")
        set(${out} "reads ${header} first, under the using namespace ${before_directives} before it" PARENT_SCOPE)
        return()
      endif()
      # (inside: every declaration in a directive's namespace or below it)
      get_property(scoped GLOBAL PROPERTY ORV_SOURCE_scoped_${header})
      set(outside FALSE)
      foreach(entry IN LISTS scoped)
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} namespace)
        set(within FALSE)
        foreach(used IN LISTS before_directives)
          if(namespace STREQUAL used OR namespace MATCHES "^${used}::")
            set(within TRUE)
          endif()
        endforeach()
        if(NOT within)
          set(outside TRUE)
          break()
        endif()
      endforeach()
      if(outside)
        get_property(header_identifiers GLOBAL PROPERTY ORV_SOURCE_identifiers_${header})
        orv_first_shared("${declared}" "${header_identifiers};${macro_words}" shared)
        if(shared)
          set(${out} "reads ${header} first, where the using namespace before it would reach ${shared}" PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endif()
  if(directives)
    set(only_before "${before_reach}")
    if(reach)
      list(REMOVE_ITEM only_before ${reach})
    endif()
    foreach(header IN LISTS only_before)
      if(header MATCHES "^[\"<]")
        set(${out} "its using-directive would reach what ${header} declares, which only a source before it includes" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    orv_scoped_names("${before};${only_before}" ".;${directives}" exposed)
    orv_first_shared("${exposed}" "${identifiers}" shared)
    if(shared)
      set(${out} "its using-directive would let it reach ${shared} of a source before it" PARENT_SCOPE)
      return()
    endif()
  endif()
endfunction()

# orv_joined_meaning(<sources> <out> [<read>]): why the sources, joined into
# one file, would not each mean what they mean alone (as orv_join_sources
# keeps them apart), empty when they would; `read` as orv_directive_fit.
function(orv_joined_meaning sources out)
  set(read "${ARGN}")
  set(${out} "" PARENT_SCOPE)
  list(LENGTH sources count)
  set(declared "")
  set(before "")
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
    orv_directive_fit(${path} "${before}" "${read}" unfit)
    if(unfit)
      set(${out} "${path}: ${unfit}" PARENT_SCOPE)
      return()
    endif()
    list(APPEND declared ${names})
    list(APPEND before ${path})
  endforeach()
endfunction()

# orv_join_kind(<path> <out>): "uninstrumented" for a source that one of the
# ORV_JOIN_UNINSTRUMENTED patterns names (the sanitizer tree's sources that
# libFuzzer's coverage leaves out: cmake/OrvNative.cmake), else empty. Such
# sources are joined only among themselves, into orv_unity/uninstrumented/,
# which the coverage's ignore list names: it matches the file compiled.
function(orv_join_kind path out)
  set(${out} "" PARENT_SCOPE)
  foreach(pattern IN LISTS ORV_JOIN_UNINSTRUMENTED)
    if(path MATCHES "${pattern}")
      set(${out} uninstrumented PARENT_SCOPE)
      return()
    endif()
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
  # What every source reads first: its precompiled header's headers.
  set(tokens "")
  foreach(path IN LISTS joinable)
    orv_source_reach(${path} reach)
    list(FILTER reach INCLUDE REGEX "^<")
    list(APPEND tokens ${reach})
  endforeach()
  list(REMOVE_DUPLICATES tokens)
  orv_read_first(${target} "${tokens}" read)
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
    orv_join_kind(${path} kind)
    set(batch ${first})
    if(in_order AND batches GREATER first)
      math(EXPR batch "${batches} - 1")
    endif()
    while(batch LESS batches)
      get_property(members GLOBAL PROPERTY ORV_BATCH_${target}_${batch})
      get_property(declared GLOBAL PROPERTY ORV_BATCH_NAMES_${target}_${batch})
      get_property(batch_kind GLOBAL PROPERTY ORV_BATCH_KIND_${target}_${batch})
      list(LENGTH members size)
      set(free TRUE)
      if(size GREATER_EQUAL limit OR NOT batch_kind STREQUAL kind)
        set(free FALSE)
      else()
        orv_names_clash("${names}" "${declared}" clash)
        if(clash)
          set(free FALSE)
          if(ORV_JOIN_REPORT)
            message(STATUS "${target}: ${clash} twice, kept apart: ${path}")
          endif()
        else()
          orv_directive_fit(${path} "${members}" "${read}" unfit)
          if(unfit)
            set(free FALSE)
            if(ORV_JOIN_REPORT)
              message(STATUS "${target}: kept apart (${unfit}): ${path}")
            endif()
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
      set_property(GLOBAL PROPERTY ORV_BATCH_KIND_${target}_${batch} "${kind}")
    endif()
    set_property(GLOBAL APPEND PROPERTY ORV_BATCH_${target}_${batch} ${path})
    set_property(GLOBAL APPEND PROPERTY ORV_BATCH_NAMES_${target}_${batch} ${names})
  endforeach()

  get_target_property(binary_dir ${target} BINARY_DIR)
  set(joined "")
  set(files "")
  set(batch 0)
  while(batch LESS batches)
    get_property(members GLOBAL PROPERTY ORV_BATCH_${target}_${batch})
    get_property(kind GLOBAL PROPERTY ORV_BATCH_KIND_${target}_${batch})
    set(folder ${binary_dir}/orv_unity)
    if(kind)
      set(folder ${folder}/${kind})
    endif()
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
