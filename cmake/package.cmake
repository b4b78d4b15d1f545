# The library as an installed package:
#
#   lib/libzxconv.a, lib/libzxconv.so.<version> (SONAME libzxconv.so.<major>), include/zxconv/zxconv.h
#   lib/pkgconfig/zxconv.pc                       pkg-config zxconv (--static for libzxconv.a)
#   lib/cmake/zxconv/zxconvConfig.cmake …         find_package(zxconv): zxconv::zxconv (the shared
#                                                 library, or the static one in a build without it)
#                                                 and zxconv::static
#   share/doc/zxconv/examples/                    the two example programs
#
# The third-party libraries the core links (libpng, zlib, giflib, the dynamic loader's library)
# are read from zxconv_core's link libraries after every folder has added its own: each becomes a
# Requires.private (a pkg-config module) or a Libs.private flag of zxconv.pc, and a
# find_dependency of the CMake package.
include(CMakePackageConfigHelpers)

set(ZXCONV_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zxconv)
set(ZXCONV_LIBRARY_TARGETS zxconv_core)
if(TARGET zxconv_shared)
  list(APPEND ZXCONV_LIBRARY_TARGETS zxconv_shared)
endif()
install(TARGETS ${ZXCONV_LIBRARY_TARGETS} EXPORT zxconvTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/zxconv/zxconv.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zxconv)
install(EXPORT zxconvTargets NAMESPACE zxconv:: DESTINATION ${ZXCONV_CMAKEDIR})
install(FILES examples/convert.cpp examples/convert.c examples/CMakeLists.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Each third-party library: its pkg-config module (or linker flag) and its CMake package.
set(ZXCONV_PC_REQUIRES "")
set(ZXCONV_PC_LIBS "")
set(ZXCONV_FIND_DEPENDENCIES "")
get_target_property(ZXCONV_CORE_LINKS zxconv_core LINK_LIBRARIES)
if(NOT ZXCONV_CORE_LINKS)
  set(ZXCONV_CORE_LINKS "")
endif()
foreach(link IN LISTS ZXCONV_CORE_LINKS)
  if(link MATCHES "^\\$<")
    message(WARNING "zxconv.pc and zxconvConfig.cmake cannot name the library ${link}")
  elseif(link STREQUAL "PNG::PNG")
    list(APPEND ZXCONV_PC_REQUIRES libpng)
    string(APPEND ZXCONV_FIND_DEPENDENCIES "find_dependency(PNG)\n")
  elseif(link STREQUAL "ZLIB::ZLIB")
    list(APPEND ZXCONV_PC_REQUIRES zlib)
    string(APPEND ZXCONV_FIND_DEPENDENCIES "find_dependency(ZLIB)\n")
  elseif(link STREQUAL "GIF::GIF")
    list(APPEND ZXCONV_PC_REQUIRES libgif)
    string(APPEND ZXCONV_FIND_DEPENDENCIES "find_dependency(GIF)\n")
  elseif(link STREQUAL "Threads::Threads")
    list(APPEND ZXCONV_PC_LIBS -pthread)
    string(APPEND ZXCONV_FIND_DEPENDENCIES "find_dependency(Threads)\n")
  elseif(link MATCHES "::")
    message(WARNING "zxconv.pc and zxconvConfig.cmake do not know the library ${link}: "
      "add it to cmake/package.cmake")
  elseif(link MATCHES "^-")
    list(APPEND ZXCONV_PC_LIBS ${link})
  elseif(IS_ABSOLUTE "${link}")
    get_filename_component(name "${link}" NAME_WE)
    string(REGEX REPLACE "^lib" "" name "${name}")
    list(APPEND ZXCONV_PC_LIBS -l${name})
  else()
    list(APPEND ZXCONV_PC_LIBS -l${link})
  endif()
endforeach()
# A C program linking libzxconv.a links the C++ runtime too.
foreach(runtime IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
  if(runtime MATCHES "^(stdc\\+\\+|c\\+\\+|m)$")
    list(APPEND ZXCONV_PC_LIBS -l${runtime})
  endif()
endforeach()
list(REMOVE_DUPLICATES ZXCONV_PC_REQUIRES)
list(REMOVE_DUPLICATES ZXCONV_PC_LIBS)
list(JOIN ZXCONV_PC_REQUIRES " " ZXCONV_PC_REQUIRES_PRIVATE)
list(JOIN ZXCONV_PC_LIBS " " ZXCONV_PC_LIBS_PRIVATE)

# zxconv.pc finds its prefix from its own place, so an install under any --prefix works.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZXCONV_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(ZXCONV_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(ZXCONV_PC_PREFIX "\${pcfiledir}/${up}")
  set(ZXCONV_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZXCONV_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ZXCONV_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/zxconv.pc.in zxconv.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zxconv.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

configure_package_config_file(cmake/zxconvConfig.cmake.in zxconvConfig.cmake
  INSTALL_DESTINATION ${ZXCONV_CMAKEDIR})
write_basic_package_version_file(zxconvConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zxconvConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/zxconvConfigVersion.cmake DESTINATION ${ZXCONV_CMAKEDIR})
