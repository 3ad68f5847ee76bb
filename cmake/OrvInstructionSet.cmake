# orv_dll_instruction_set(SSE2|SSE2_MATH TARGET <target> | SOURCES <file>...):
# a core's target (its users too) or some of its sources above the i686
# toolchain's own target (pentiumpro: x87 floating point, no vector
# instructions). SSE2: the compiler may use SSE2's vectors (the code's own
# SSE2 operations need it); floating point stays the x87's. SSE2_MATH: also
# the floating point in SSE2's doubles, rounded at every step as x86-64
# rounds. One call serves every tree, so that the benchmarks time what the
# DLLs run: the Windows tree gives the i686 compiler its options; the native
# tree built as the DLLs are (ORV_AS_SHIPPED, cmake/OrvNative.cmake: x87
# floating point, no vectors of the compiler's own) what brings x86-64,
# which has SSE2 already, to the same; the other native trees keep x86-64's
# own.
if(NOT ORV_NATIVE)
  set(ORV_DLL_SSE2_OPTIONS -msse2)
  set(ORV_DLL_SSE2_MATH_OPTIONS -msse2 -mfpmath=sse)
elseif(ORV_AS_SHIPPED)
  set(ORV_DLL_SSE2_OPTIONS -ftree-vectorize)
  set(ORV_DLL_SSE2_MATH_OPTIONS -ftree-vectorize -mfpmath=sse)
else()
  set(ORV_DLL_SSE2_OPTIONS "")
  set(ORV_DLL_SSE2_MATH_OPTIONS "")
endif()

function(orv_dll_instruction_set level)
  cmake_parse_arguments(A "" "TARGET" "SOURCES" ${ARGN})
  if(level STREQUAL "SSE2")
    set(options ${ORV_DLL_SSE2_OPTIONS})
  elseif(level STREQUAL "SSE2_MATH")
    set(options ${ORV_DLL_SSE2_MATH_OPTIONS})
  else()
    message(FATAL_ERROR "orv_dll_instruction_set: SSE2 or SSE2_MATH, not '${level}'")
  endif()
  if(NOT options)
    return()
  endif()
  if(A_TARGET)
    target_compile_options(${A_TARGET} PUBLIC ${options})
  endif()
  if(A_SOURCES)
    set_property(SOURCE ${A_SOURCES} APPEND PROPERTY COMPILE_OPTIONS ${options})
  endif()
endfunction()
