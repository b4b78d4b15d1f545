# SPDX-License-Identifier: GPL-2.0-or-later
# The drawing functions compiled for several processors (ZX_DRAWING_CLONES: target_clones) each
# get a resolver named after the function's name and parameter types alone, even inside an
# unnamed namespace; two such functions of one name and parameter types in two files make the
# clang build fail at link ("multiple definition of … [clone .resolver]"), which the GCC build
# does not show. This fails on any such pair among the library's sources.
#
#   cmake -DSOURCE_DIR=<project> -P check_drawing_clones.cmake
cmake_minimum_required(VERSION 3.20)
file(GLOB sources ${SOURCE_DIR}/image/*.cpp ${SOURCE_DIR}/image/*.h ${SOURCE_DIR}/kinds/*.cpp
  ${SOURCE_DIR}/kinds/*.h ${SOURCE_DIR}/packed/*.cpp ${SOURCE_DIR}/packed/*.h)
set(seen "")
set(failures 0)
foreach(source IN LISTS sources)
  file(READ ${source} text)
  string(REGEX MATCHALL "ZX_DRAWING_CLONES[^(;{]*\\([^)]*\\)" declarations "${text}")
  foreach(declaration IN LISTS declarations)
    # One line, single spaces, the parameters' names left out (only their types count).
    string(REGEX REPLACE "[ \t\r\n]+" " " d "${declaration}")
    string(REGEX REPLACE " [A-Za-z_][A-Za-z_0-9]*([,)])" "\\1" d "${d}")
    string(REPLACE ";" "," d "${d}")
    if(d IN_LIST seen)
      list(FIND seen "${d}" at)
      math(EXPR at "${at} + 1")
      list(GET seen ${at} first)
      if(NOT first STREQUAL source)
        message(SEND_ERROR "${source}: ${d} is also in ${first}: give one of them its own name")
        math(EXPR failures "${failures} + 1")
      endif()
    else()
      list(APPEND seen "${d}" "${source}")
    endif()
  endforeach()
endforeach()
list(LENGTH seen count)
math(EXPR count "${count} / 2")
if(count EQUAL 0)
  message(FATAL_ERROR "no ZX_DRAWING_CLONES function found below ${SOURCE_DIR}")
endif()
message(STATUS "${count} cloned drawing functions, ${failures} sharing a name and parameters")
