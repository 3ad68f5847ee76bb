# joined_sources_keep_their_meaning: cmake -P this file. Holds the rules of
# cmake/OrvJoin.cmake, by which sources joined into one file each keep the
# meaning they have alone, against the sources in joined/: each row names
# sources in the order a joined file would include them and what keeps
# them apart (a pattern the reason given must match), or nothing when
# they may be joined. Joined, Levels.cpp and Rounding.cpp would compile:
# RoundedScale() would return 6 instead of 4.5.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../OrvJoin.cmake)
set(here ${CMAKE_CURRENT_LIST_DIR}/joined)

set(rows
  # A using-directive at file level, in a namespace's block, or in none.
  "Levels.cpp Rounding.cpp|Levels.cpp: using namespace orv::levels"
  "Rounding.cpp Levels.cpp|Levels.cpp: using namespace orv::levels"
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
  if(count GREATER 1)
    list(GET parts 1 expected)
  endif()
  string(REPLACE " " ";" sources "${names}")
  list(TRANSFORM sources PREPEND ${here}/)
  orv_joined_meaning("${sources}" reason)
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
