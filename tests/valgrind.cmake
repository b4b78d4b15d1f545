# SPDX-License-Identifier: GPL-2.0-or-later
# The memory check under valgrind memcheck (tests/valgrind_check.sh), one ctest entry. Not in a
# sanitizer or fuzzer build: valgrind cannot run code built with AddressSanitizer.
if(NOT ZXCONV_SANITIZE AND NOT ZXCONV_FUZZ)
  find_program(ZXCONV_VALGRIND valgrind)
  if(ZXCONV_VALGRIND)
    add_test(NAME Valgrind.EveryKindConvertsWithoutErrorsOrLeaks
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/valgrind_check.sh ${ZXCONV_VALGRIND}
              $<TARGET_FILE:$<IF:$<TARGET_EXISTS:zxconv_dynamic>,zxconv_dynamic,zxconv>>
              $<TARGET_FILE:make_seeds> ${CMAKE_BINARY_DIR}/valgrind-check)
    set_tests_properties(Valgrind.EveryKindConvertsWithoutErrorsOrLeaks PROPERTIES TIMEOUT 600)
  else()
    message(WARNING "valgrind not found: the memory check is left out")
  endif()
endif()
