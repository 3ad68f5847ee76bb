# After a staged library's link: does its image fit the slot that
# cmake/OrvHelpers.cmake (orv_image_base) gave it? If not, a warning: the
# image works, but the loader relocates whichever of the two loads second.
execute_process(COMMAND ${OBJDUMP} -p ${IMAGE} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  return()
endif()
if(headers MATCHES "SizeOfImage[ \t]+([0-9a-fA-F]+)")
  math(EXPR size "0x${CMAKE_MATCH_1}")
  if(size GREATER SLOT)
    math(EXPR mb "(${size} + 1048575) / 1048576")
    message(WARNING "${IMAGE}: image of ${mb} MB outgrew its slot; give it more in ORV_IMAGE_SLOT_MB (cmake/OrvHelpers.cmake)")
  endif()
endif()
