# SPDX-License-Identifier: GPL-2.0-or-later
# The writers' libraries: libdeflate makes the zlib stream of a PNG file, giflib writes GIF files.
# The static archives are taken where they are installed (Debian ships them: libdeflate-dev,
# libgif-dev), so the converter loads no shared library for them when it starts: a conversion
# is so short that resolving a shared library's symbols would cost more than the conversion.
# Neither is there for the MinGW build, which then writes BMP files only.
#
#   ZXCONV_PNG  PNG output (on when libdeflate is found)
#   ZXCONV_GIF  GIF output (on when giflib is found)
# Both define ZXCONV_HAVE_PNG / ZXCONV_HAVE_GIF as 1 or 0 on zxconv_core.

find_path(ZXCONV_DEFLATE_INCLUDE_DIR libdeflate.h)
find_library(ZXCONV_DEFLATE_LIBRARY NAMES libdeflate.a deflate)
find_path(ZXCONV_GIF_INCLUDE_DIR gif_lib.h)
find_library(ZXCONV_GIF_LIBRARY NAMES libgif.a gif)

set(ZXCONV_DEFLATE_FOUND OFF)
if(ZXCONV_DEFLATE_INCLUDE_DIR AND ZXCONV_DEFLATE_LIBRARY)
  set(ZXCONV_DEFLATE_FOUND ON)
endif()
set(ZXCONV_GIF_FOUND OFF)
if(ZXCONV_GIF_INCLUDE_DIR AND ZXCONV_GIF_LIBRARY)
  set(ZXCONV_GIF_FOUND ON)
endif()

option(ZXCONV_PNG "Write PNG files (needs libdeflate: Debian libdeflate-dev)" ${ZXCONV_DEFLATE_FOUND})
option(ZXCONV_GIF "Write GIF files (needs giflib: Debian libgif-dev)" ${ZXCONV_GIF_FOUND})

if(ZXCONV_PNG)
  if(NOT ZXCONV_DEFLATE_FOUND)
    message(FATAL_ERROR "ZXCONV_PNG is on but libdeflate was not found (Debian: libdeflate-dev)")
  endif()
  target_include_directories(zxconv_core PRIVATE ${ZXCONV_DEFLATE_INCLUDE_DIR})
  target_link_libraries(zxconv_core PUBLIC ${ZXCONV_DEFLATE_LIBRARY})
endif()
if(ZXCONV_GIF)
  if(NOT ZXCONV_GIF_FOUND)
    message(FATAL_ERROR "ZXCONV_GIF is on but giflib was not found (Debian: libgif-dev)")
  endif()
  target_include_directories(zxconv_core PRIVATE ${ZXCONV_GIF_INCLUDE_DIR})
  target_link_libraries(zxconv_core PUBLIC ${ZXCONV_GIF_LIBRARY})
endif()
# Only the build knows them: the installed header does not depend on them.
target_compile_definitions(zxconv_core PUBLIC $<BUILD_INTERFACE:ZXCONV_HAVE_PNG=$<BOOL:${ZXCONV_PNG}>>
  $<BUILD_INTERFACE:ZXCONV_HAVE_GIF=$<BOOL:${ZXCONV_GIF}>>)

# The tests read the PNG files back through libpng, a decoder the writer does not use.
if(TARGET zxconv_tests)
  find_package(PNG QUIET)
  if(PNG_FOUND)
    target_link_libraries(zxconv_tests PRIVATE PNG::PNG)
    target_compile_definitions(zxconv_tests PRIVATE ZXCONV_TEST_LIBPNG=1)
  else()
    target_compile_definitions(zxconv_tests PRIVATE ZXCONV_TEST_LIBPNG=0)
  endif()
endif()
