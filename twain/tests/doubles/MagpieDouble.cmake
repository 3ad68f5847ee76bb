# The ISIS core double for a test program: magpiedouble.dll and
# magpiedouble_noinfo.dll (without GetScannerInformation) beside it, and the
# program's side of the record they share.
function(twain_magpie_doubles program)
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  foreach(variant magpiedouble magpiedouble_noinfo)
    string(REPLACE "_" "-" def ${variant})
    orv_test_dll(${variant}_${program} FOR ${program} OUTPUT_NAME ${variant}
      SOURCES ${here}/MagpieDouble.cpp ${here}/MagpieRecord.cpp DEF ${here}/${def}.def)
    target_include_directories(${variant}_${program} PRIVATE ${here})
  endforeach()
  target_sources(${program} PRIVATE ${here}/MagpieRecord.cpp)
  target_include_directories(${program} PRIVATE ${here})
endfunction()
