# SPDX-License-Identifier: GPL-2.0-or-later
# The command line (app/) sees the library through its public header alone: every header and
# source of app/ includes nothing but headers of app/ itself, "zxconv/zxconv.h" and the system's.
#
#   cmake -DSOURCE_DIR=<top of the sources> -DWORK_DIR=<scratch folder> -P check_app_includes.cmake
#
# A quoted name must be "app/<file>" or "zxconv/zxconv.h"; a name in angle brackets must not be a
# file of the sources (their top or include/, where the include path would find it); an include
# of anything else (a macro) is refused too. Before app/ itself, the check is run on a folder of
# faulty files made in WORK_DIR, each of which it must refuse, and on one good file it must pass.
cmake_minimum_required(VERSION 3.25)
foreach(variable SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_app_includes: -D${variable}=... is needed")
  endif()
endforeach()

# The includes of the files in `folder`/app that break the rule, one "<file>: <line>" each.
function(app_include_faults folder out)
  set(faults "")
  file(GLOB files "${folder}/app/*.h" "${folder}/app/*.cpp")
  foreach(path IN LISTS files)
    get_filename_component(file "${path}" NAME)
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(name "${CMAKE_MATCH_1}")
        if(name MATCHES "^app/[^/]+$" OR name STREQUAL "zxconv/zxconv.h")
          continue()
        endif()
      elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
        set(name "${CMAKE_MATCH_1}")
        if(name STREQUAL "zxconv/zxconv.h" OR NOT (EXISTS "${SOURCE_DIR}/${name}" OR
                                                   EXISTS "${SOURCE_DIR}/include/${name}"))
          continue()
        endif()
      endif()
      list(APPEND faults "app/${file}: ${line}")
    endforeach()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# The check itself, on files made to break the rule each in its own way.
set(fixture "${WORK_DIR}/fixture")
file(REMOVE_RECURSE "${fixture}")
file(WRITE "${fixture}/app/quoted.cpp" "#include \"app/files.h\"\n#include \"image/screen_image.h\"\n")
file(WRITE "${fixture}/app/angled.h" "#pragma once\n#include <vector>\n#include <api/library.h>\n")
file(WRITE "${fixture}/app/climbing.cpp" "#include \"app/../kinds/kinds.h\"\n")
file(WRITE "${fixture}/app/macro.cpp" "#define HEADER \"writers/writers.h\"\n#include HEADER\n")
file(WRITE "${fixture}/app/good.cpp"
  "#include \"app/files.h\"\n#include \"zxconv/zxconv.h\"\n#include <zxconv/zxconv.h>\n"
  "#include <string>\n  #  include <windows.h>\n")
app_include_faults("${fixture}" found)
set(expected
  "app/angled.h: #include <api/library.h>"
  "app/climbing.cpp: #include \"app/../kinds/kinds.h\""
  "app/macro.cpp: #include HEADER"
  "app/quoted.cpp: #include \"image/screen_image.h\"")
list(SORT found)
if(NOT found STREQUAL expected)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "check_app_includes: the check itself is wrong; on its faulty files it "
    "found\n  ${shown}")
endif()

app_include_faults("${SOURCE_DIR}" faults)
if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "app/ includes project headers other than its own and zxconv/zxconv.h:\n"
    "  ${shown}")
endif()
file(GLOB checked "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp")
list(LENGTH checked count)
if(count EQUAL 0)
  message(FATAL_ERROR "check_app_includes: no files in ${SOURCE_DIR}/app")
endif()
message(STATUS "app/: ${count} files include only their own headers and zxconv/zxconv.h")
