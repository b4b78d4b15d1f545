# SPDX-License-Identifier: GPL-2.0-or-later
# Converts INPUT with the executable (EXE INPUT DIR/by-exe.bmp) and with the C99 caller
# (PROGRAM INPUT DIR/by-c99.bmp) and fails unless both succeed with the same bytes.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${EXE} ${INPUT} ${DIR}/by-exe.bmp RESULT_VARIABLE exe_result)
execute_process(COMMAND ${PROGRAM} ${INPUT} ${DIR}/by-c99.bmp RESULT_VARIABLE c99_result)
if(NOT exe_result EQUAL 0 OR NOT c99_result EQUAL 0)
  message(FATAL_ERROR "a conversion failed: zxconv ${exe_result}, c_api_c99 ${c99_result}")
endif()
file(SIZE ${DIR}/by-exe.bmp exe_size)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/by-exe.bmp ${DIR}/by-c99.bmp
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the C99 caller's BMP differs from the executable's")
endif()
message(STATUS "the same ${exe_size} bytes from both")
