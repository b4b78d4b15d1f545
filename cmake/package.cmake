# SPDX-License-Identifier: GPL-2.0-or-later
# The library as an installed package:
#
#   lib/libzxconv.a, lib/libzxconv.so.<version> (SONAME libzxconv.so.<major>), include/zxconv/zxconv.h
#   lib/pkgconfig/zxconv.pc                       pkg-config zxconv (--static for libzxconv.a)
#   lib/cmake/zxconv/zxconvConfig.cmake …         find_package(zxconv): zxconv::zxconv (the shared
#                                                 library, or the static one in a build without it)
#                                                 and zxconv::static
#   share/doc/zxconv/examples/                    the two example programs
#   share/doc/zxconv/copyright                    the licence, in Debian's machine-readable form
#
# The third-party libraries the core links (libdeflate, giflib, zlib and libbz2 with libspectrum,
# the dynamic loader's library; or libspectrum's archive itself, cmake/thirdparty.cmake)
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
# A shared library installed straight into the system's folders is found by programs only once
# the loader's cache knows it (not when staged under DESTDIR, as for the Debian package).
if(TARGET zxconv_shared)
  install(CODE [[
    if(NOT DEFINED ENV{DESTDIR} AND CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$")
      find_program(ZXCONV_LDCONFIG ldconfig PATHS /sbin /usr/sbin)
      if(ZXCONV_LDCONFIG)
        execute_process(COMMAND ${ZXCONV_LDCONFIG} RESULT_VARIABLE ZXCONV_LDCONFIG_RESULT)
      endif()
    endif()
  ]])
endif()
install(EXPORT zxconvTargets NAMESPACE zxconv:: DESTINATION ${ZXCONV_CMAKEDIR})
install(FILES examples/convert.cpp examples/convert.c examples/CMakeLists.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Each third-party library the core links, by its target or its file:
#   its pkg-config module (Requires.private) or linker flag (Libs.private),
#   what the CMake package does to find it, and the name the installed zxconv::static links.
# A library file (an absolute path, as find_library gives) is linked by that path in the build
# and through the package's own lookup once installed, so that the package may be moved.
set(ZXCONV_PC_REQUIRES "")
set(ZXCONV_PC_LIBS "")
set(ZXCONV_FIND_DEPENDENCIES "")
set(ZXCONV_INSTALLED_LINKS "")
function(zxconv_dependency link)
  set(requires "")
  set(flags "")
  set(find "")
  set(installed "${link}")
  if(link STREQUAL "GIF::GIF" OR link MATCHES "/libgif\\.(a|so)$")
    set(requires libgif)
    set(find "find_dependency(GIF)")
    set(installed GIF::GIF)
  elseif(link MATCHES "/libdeflate\\.(a|so)$")
    set(requires libdeflate)
    set(find "zxconv_find_library(deflate libdeflate-dev)")
    set(installed zxconv::deflate)
  elseif(link MATCHES "/libz80ex\\.(a|so)$")
    set(flags -lz80ex)
    set(find "zxconv_find_library(z80ex libz80ex-dev)")
    set(installed zxconv::z80ex)
  elseif(link STREQUAL "ZLIB::ZLIB" OR link MATCHES "/libz\\.(a|so)$")
    set(requires zlib)
    set(find "find_dependency(ZLIB)")
    set(installed ZLIB::ZLIB)
  elseif(link STREQUAL "BZip2::BZip2" OR link MATCHES "/libbz2\\.(a|so)$")
    set(flags -lbz2)
    set(find "find_dependency(BZip2)")
    set(installed BZip2::BZip2)
  elseif(link MATCHES "/libspectrum\\.(a|so)$")
    # The archive built from its Debian source (cmake/thirdparty.cmake); an installed zxconv
    # links the system's (libspectrum-dev).
    set(flags -lspectrum)
    set(installed spectrum)
  elseif(link STREQUAL "Threads::Threads")
    set(flags -pthread)
    set(find "find_dependency(Threads)")
  elseif(link MATCHES "::")
    message(WARNING "zxconv.pc and zxconvConfig.cmake do not know the library ${link}: "
      "add it to cmake/package.cmake")
  elseif(link MATCHES "^-l")
    set(flags ${link})
  elseif(IS_ABSOLUTE "${link}")
    message(WARNING "zxconv.pc and zxconvConfig.cmake do not know the library ${link}: "
      "add it to cmake/package.cmake")
    get_filename_component(name "${link}" NAME_WE)
    string(REGEX REPLACE "^lib" "" name "${name}")
    set(flags -l${name})
  else()
    set(flags -l${link})
  endif()
  set(ZXCONV_PC_REQUIRES ${ZXCONV_PC_REQUIRES} ${requires} PARENT_SCOPE)
  set(ZXCONV_PC_LIBS ${ZXCONV_PC_LIBS} ${flags} PARENT_SCOPE)
  if(find)
    set(ZXCONV_FIND_DEPENDENCIES "${ZXCONV_FIND_DEPENDENCIES}${find}\n" PARENT_SCOPE)
  endif()
  set(ZXCONV_INSTALLED_LINK "${installed}" PARENT_SCOPE)
endfunction()

get_target_property(links zxconv_core INTERFACE_LINK_LIBRARIES)
if(NOT links)
  set(links "")
endif()
set(rewritten "")
foreach(item IN LISTS links)
  if(item MATCHES "^\\$<BUILD_INTERFACE:")
    list(APPEND rewritten "${item}")
    continue()
  endif()
  set(link_only OFF)
  set(link "${item}")
  if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
    set(link_only ON)
    set(link "${CMAKE_MATCH_1}")
  endif()
  if(link MATCHES "\\$<")
    message(WARNING "zxconv.pc and zxconvConfig.cmake cannot name the library ${item}")
    list(APPEND rewritten "${item}")
    continue()
  endif()
  zxconv_dependency("${link}")
  if(ZXCONV_INSTALLED_LINK STREQUAL link)
    list(APPEND rewritten "${item}")
  elseif(link_only)
    list(APPEND rewritten "$<LINK_ONLY:$<BUILD_INTERFACE:${link}>>"
      "$<LINK_ONLY:$<INSTALL_INTERFACE:${ZXCONV_INSTALLED_LINK}>>")
  else()
    list(APPEND rewritten "$<BUILD_INTERFACE:${link}>" "$<INSTALL_INTERFACE:${ZXCONV_INSTALLED_LINK}>")
  endif()
endforeach()
set_target_properties(zxconv_core PROPERTIES INTERFACE_LINK_LIBRARIES "${rewritten}")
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
# Without the shared library -lzxconv is the archive, which always needs the others.
set(ZXCONV_PC_PUBLIC "")
if(NOT TARGET zxconv_shared)
  set(ZXCONV_PC_PUBLIC "Requires: ${ZXCONV_PC_REQUIRES_PRIVATE}\n")
  set(ZXCONV_PC_LIBS_PUBLIC " ${ZXCONV_PC_LIBS_PRIVATE}")
  set(ZXCONV_PC_REQUIRES_PRIVATE "")
  set(ZXCONV_PC_LIBS_PRIVATE "")
endif()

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
