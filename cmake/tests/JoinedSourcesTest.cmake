# joined_sources_keep_their_meaning: cmake -P this file. Holds the rules of
# cmake/OrvJoin.cmake, by which sources joined into one file each keep the
# meaning they have alone, against the sources in joined/: each row names
# sources in the order a joined file would include them and what keeps
# them apart (a pattern the reason given must match), or nothing when
# they may be joined, and the headers every source reads first, if any. Joined, Levels.cpp and Rounding.cpp would compile:
# RoundedScale() would return 6 instead of 4.5.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../OrvJoin.cmake)
set(here ${CMAKE_CURRENT_LIST_DIR}/joined)
# Includes are found among the headers there.
set(ORV_JOIN_HEADER_ROOT ${here})

set(rows
  # A using-directive at the file's level: what follows it has it too, a
  # header read first after it declares only in its namespace or uses none
  # of its names, and a source with one uses no name that the sources before
  # it, or headers only they include, declare at the file's level or there.
  "Levels.cpp Rounding.cpp|Rounding.cpp: not under the using namespace orv::levels before it"
  "Rounding.cpp Levels.cpp|Levels.cpp: its using-directive would let it reach Scale of a source before it"
  "Levels.cpp LevelsToo.cpp|"
  "LevelsUnnamed.cpp Rounding.cpp|Rounding.cpp: not under the using namespace orv::levels before it"
  "Levels.cpp LevelsUnnamed.cpp|"
  "Helpers.cpp Levels.cpp LevelsToo.cpp|"
  "LevelsToo.cpp Levels.cpp Rounding.cpp|Rounding.cpp: not under"
  "MoreLevels.cpp Levels.cpp|Levels.cpp: its using-directive would let it reach Scale"
  "Rounding.cpp LevelsByMacro.cpp|LevelsByMacro.cpp: its using-directive would let it reach Scale"
  "Levels.cpp LevelsMore.cpp|"
  "Levels.cpp LevelsAndPixels.cpp|LevelsAndPixels.cpp: reads .*Pixels.h first, where the using namespace before it would reach Scale"
  "LevelsAndPixels.cpp Levels.cpp|Levels.cpp: its using-directive would let it reach Scale"
  # The platform's namespace: no header read first after it, unless every
  # source reads it first (the third column: a precompiled header's).
  "Words.cpp WordsToo.cpp|WordsToo.cpp: reads <vector> first, under the using namespace std of the platform"
  "Words.cpp WordsToo.cpp||<vector>"
  # In a namespace's block (it reaches whatever reopens the namespace), or in
  # a function's, where it ends with the block.
  "LevelsInNamespace.cpp Rounding.cpp|LevelsInNamespace.cpp: using namespace levels"
  "LevelsInFunction.cpp Rounding.cpp|"
  "Levels.cpp|"
  # Names declared twice, indented in an unnamed namespace, or as enumerators.
  "Helpers.cpp HelpersToo.cpp|HelpersToo.cpp: Clamp twice"
  "Helpers.cpp Rounding.cpp ExitCodes.cpp|"
  "ExitCodes.cpp ExitCodesToo.cpp|ExitCodesToo.cpp: kExitOk twice"
  # A macro left defined.
  "Traced.cpp Helpers.cpp|Traced.cpp: leaves TRACE_LEVEL defined"
  "Traced.cpp|")

set(failed 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 names)
  list(LENGTH parts count)
  set(expected "")
  set(read "")
  if(count GREATER 1)
    list(GET parts 1 expected)
  endif()
  if(count GREATER 2)
    list(GET parts 2 read)
  endif()
  string(REPLACE " " ";" sources "${names}")
  list(TRANSFORM sources PREPEND ${here}/)
  orv_joined_meaning("${sources}" reason ${read})
  string(REPLACE "${here}/" "" shown "${reason}")
  if(expected STREQUAL "" AND NOT reason STREQUAL "")
    message("FAILED: ${names}: may be joined, but kept apart: ${shown}")
    set(failed 1)
  elseif(NOT expected STREQUAL "" AND NOT shown MATCHES "${expected}")
    message("FAILED: ${names}: kept apart for \"${expected}\", but got \"${shown}\"")
    set(failed 1)
  else()
    message("ok: ${names}: ${shown}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "joined sources would change their meaning")
endif()
