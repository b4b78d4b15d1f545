# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build into a fresh temporary prefix and checks that the executable, the manual
# page, the licence (share/doc/zxconv/copyright), the MIME types and the thumbnailer
# (share/mime/packages/zxconv.xml, share/thumbnailers/zxconv.thumbnailer) and the library
# (headers, static and shared library, pkg-config file, CMake package) are there and that the installed executable runs;
# builds the examples against the installed library through find_package and through pkg-config
# and checks that they convert samples/testcard.scr to the very bytes the installed executable
# writes; then, where dpkg-deb exists, builds the Debian package and checks that it holds the
# same files.
# Run as: cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -DCPACK=... -DDPKG_DEB=...
#               -DBINDIR=bin -DMANDIR=share/man -DLIBDIR=lib -DINCLUDEDIR=include
#               -DSHARED=ON|OFF -DPNG=ON|OFF -DVERSION=2.1.0 -DSOVERSION=2 -DPKG_CONFIG=...
#               -DREADELF=... -DCXX=... -DGENERATOR=... -DEXTRA_FLAGS=... -P check_install.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(require_same_bytes reference file what)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${what} wrote no ${file}")
  endif()
  file(SHA256 "${reference}" expected)
  file(SHA256 "${file}" got)
  if(NOT expected STREQUAL got)
    message(FATAL_ERROR "${what}: ${file} differs from the executable's ${reference}")
  endif()
endfunction()

# The shared library's file names, and whether a program needs it (by its SONAME).
set(soname "libzxconv.so.${SOVERSION}")
function(require_needs_shared program needed)
  if(NOT READELF)
    return()
  endif()
  run_checked("${READELF}" -d "${program}")
  string(FIND "${output}" "Shared library: [${soname}]" at)
  if(needed AND at EQUAL -1)
    message(FATAL_ERROR "${program} does not load ${soname}:\n${output}")
  elseif(NOT needed AND NOT at EQUAL -1)
    message(FATAL_ERROR "${program} loads ${soname}, though linked statically:\n${output}")
  endif()
endfunction()

set(prefix "${WORK_DIR}/prefix")
run_checked("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
set(installed_files "${DOCDIR}/examples/convert.c" "${DOCDIR}/copyright" "${BINDIR}/zxconv" "${MANDIR}/man1/zxconv.1" "${INCLUDEDIR}/zxconv/zxconv.h"
  "${LIBDIR}/libzxconv.a" "${LIBDIR}/pkgconfig/zxconv.pc" "${LIBDIR}/cmake/zxconv/zxconvConfig.cmake"
  "${LIBDIR}/cmake/zxconv/zxconvConfigVersion.cmake" "${LIBDIR}/cmake/zxconv/zxconvTargets.cmake")
if(SHARED)
  list(APPEND installed_files "${LIBDIR}/libzxconv.so" "${LIBDIR}/${soname}"
    "${LIBDIR}/libzxconv.so.${VERSION}")
endif()
# The file manager's previews (cmake/desktop.cmake), where the build wrote them; their folder is
# the one above the documentation's (share/doc/zxconv -> share).
if(EXISTS "${BUILD_DIR}/zxconv.thumbnailer")
  get_filename_component(datadir "${DOCDIR}" DIRECTORY)
  get_filename_component(datadir "${datadir}" DIRECTORY)
  list(APPEND installed_files "${datadir}/mime/packages/zxconv.xml"
    "${datadir}/thumbnailers/zxconv.thumbnailer")
endif()
foreach(installed IN LISTS installed_files)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "install left no ${installed} under ${prefix}")
  endif()
endforeach()
# The licence as the source tree has it (the package holds the same install).
file(SHA256 "${SOURCE_DIR}/cmake/debian/copyright" expected)
file(SHA256 "${prefix}/${DOCDIR}/copyright" got)
if(NOT expected STREQUAL got)
  message(FATAL_ERROR "the installed ${DOCDIR}/copyright is not cmake/debian/copyright")
endif()
if(SHARED AND READELF)
  run_checked("${READELF}" -d "${prefix}/${LIBDIR}/libzxconv.so")
  if(NOT output MATCHES "Library soname: \\[libzxconv\\.so\\.${SOVERSION}\\]")
    message(FATAL_ERROR "libzxconv.so has no SONAME ${soname}:\n${output}")
  endif()
endif()
run_checked("${prefix}/${BINDIR}/zxconv")
if(NOT output MATCHES "^Usage:\nzxconv \\[-mN\\]")
  message(FATAL_ERROR "the installed executable printed:\n${output}")
endif()

# What the installed executable writes: the references for the examples.
set(sample "${SOURCE_DIR}/samples/testcard.scr")
set(ref "${WORK_DIR}/ref")
file(MAKE_DIRECTORY "${ref}")
run_checked("${prefix}/${BINDIR}/zxconv" "${sample}" "${ref}/testcard.bmp")
run_checked("${prefix}/${BINDIR}/zxconv" -s250 "${sample}" "${ref}/testcard-250.bmp")
if(PNG)
  run_checked("${prefix}/${BINDIR}/zxconv" "${sample}" "${ref}/testcard.png")
endif()
# Runs the two examples <dir>/<cpp> and <dir>/<c> (with `env` before them) and compares.
function(check_examples dir cpp c how)
  set(run ${CMAKE_COMMAND} -E env ${ARGN})
  run_checked(${run} "${dir}/${cpp}" "${sample}" "${dir}/${cpp}.bmp")
  require_same_bytes("${ref}/testcard.bmp" "${dir}/${cpp}.bmp" "${cpp} (${how})")
  if(PNG)
    run_checked(${run} "${dir}/${cpp}" "${sample}" "${dir}/${cpp}.png")
    require_same_bytes("${ref}/testcard.png" "${dir}/${cpp}.png" "${cpp} (${how})")
  endif()
  run_checked(${run} "${dir}/${c}" "${sample}" "${dir}/${c}.bmp")
  require_same_bytes("${ref}/testcard.bmp" "${dir}/${c}.bmp" "${c} (${how})")
  run_checked(${run} "${dir}/${c}" "${sample}" "${dir}/${c}-250.bmp" 250)
  require_same_bytes("${ref}/testcard-250.bmp" "${dir}/${c}-250.bmp" "${c} (${how})")
endfunction()

# find_package(zxconv): the examples' own CMake project, against the installed package only.
set(examples "${WORK_DIR}/examples-cmake")
run_checked("${CMAKE_COMMAND}" -S "${prefix}/${DOCDIR}/examples" -B "${examples}"
  -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}"
  "-DCMAKE_C_FLAGS=-Wall -Wextra -Wpedantic -Werror ${EXTRA_FLAGS}"
  "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Werror ${EXTRA_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON)
run_checked("${CMAKE_COMMAND}" --build "${examples}")
check_examples("${examples}" convert convert_c "find_package, zxconv::zxconv")
check_examples("${examples}" convert_static convert_c_static "find_package, zxconv::static")
require_needs_shared("${examples}/convert" ${SHARED})
require_needs_shared("${examples}/convert_c" ${SHARED})
require_needs_shared("${examples}/convert_static" OFF)
require_needs_shared("${examples}/convert_c_static" OFF)

# pkg-config zxconv: plain compiler commands, as a user would type them.
if(NOT PKG_CONFIG)
  message(STATUS "pkg-config not found (Debian: pkgconf): zxconv.pc is not checked")
else()
  file(STRINGS "${examples}/CMakeCache.txt" cc REGEX "^CMAKE_C_COMPILER:")
  string(REGEX REPLACE "^[^=]*=" "" cc "${cc}")
  set(pc "${WORK_DIR}/examples-pkg-config")
  file(MAKE_DIRECTORY "${pc}")
  set(pcenv "PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig")
  run_checked(${CMAKE_COMMAND} -E env ${pcenv} "${PKG_CONFIG}" --modversion zxconv)
  string(STRIP "${output}" pcversion)
  if(NOT pcversion STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config --modversion zxconv says ${pcversion}, not ${VERSION}")
  endif()
  run_checked(${CMAKE_COMMAND} -E env ${pcenv} "${PKG_CONFIG}" --cflags zxconv)
  separate_arguments(cflags UNIX_COMMAND "${output}")
  run_checked(${CMAKE_COMMAND} -E env ${pcenv} "${PKG_CONFIG}" --libs zxconv)
  separate_arguments(libs UNIX_COMMAND "${output}")
  run_checked(${CMAKE_COMMAND} -E env ${pcenv} "${PKG_CONFIG}" --static --libs zxconv)
  separate_arguments(static_libs UNIX_COMMAND "${output}")
  # libzxconv.a by its path in place of -lzxconv (which finds the shared library first), so that
  # the rest of the line, Libs.private and Requires.private, must link everything it needs.
  list(TRANSFORM static_libs REPLACE "^-lzxconv$" "${prefix}/${LIBDIR}/libzxconv.a")
  separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
  set(warnings -Wall -Wextra -Wpedantic -Werror)
  set(source "${prefix}/${DOCDIR}/examples")
  run_checked("${CXX}" -std=c++20 ${warnings} ${extra} ${cflags} "${source}/convert.cpp"
    -o "${pc}/convert" ${libs})
  run_checked("${cc}" -std=c99 ${warnings} ${extra} ${cflags} "${source}/convert.c"
    -o "${pc}/convert_c" ${libs})
  run_checked("${CXX}" -std=c++20 ${warnings} ${extra} ${cflags} "${source}/convert.cpp"
    -o "${pc}/convert_static" ${static_libs})
  run_checked("${cc}" -std=c99 ${warnings} ${extra} ${cflags} "${source}/convert.c"
    -o "${pc}/convert_c_static" ${static_libs})
  check_examples("${pc}" convert convert_c "pkg-config"
    "LD_LIBRARY_PATH=${prefix}/${LIBDIR}")
  check_examples("${pc}" convert_static convert_c_static "pkg-config --static")
  require_needs_shared("${pc}/convert" ${SHARED})
  require_needs_shared("${pc}/convert_c_static" OFF)
endif()

if(NOT DPKG_DEB)
  message(STATUS "dpkg-deb not found: the Debian package is not checked")
  return()
endif()
run_checked("${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/package")
file(GLOB packages "${WORK_DIR}/package/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one Debian package, found: ${packages}")
endif()
run_checked("${DPKG_DEB}" --contents ${packages})
foreach(installed IN LISTS installed_files)
  set(packaged "./usr/${installed}")
  string(REPLACE "." "\\." pattern "${packaged}")
  string(REPLACE "+" "\\+" pattern "${pattern}")
  if(NOT output MATCHES " ${pattern}( -> [^\n]*)?\n")
    message(FATAL_ERROR "the Debian package holds no ${packaged}:\n${output}")
  endif()
endforeach()
if(SHARED)
  # libzxconv.so: a shlibs line for packages built against it, and the loader cache's trigger.
  run_checked("${DPKG_DEB}" --info ${packages} shlibs)
  if(NOT output MATCHES "^libzxconv ${SOVERSION} zxconv")
    message(FATAL_ERROR "the Debian package's shlibs file says:\n${output}")
  endif()
  run_checked("${DPKG_DEB}" --info ${packages} triggers)
  if(NOT output MATCHES "\nactivate-noawait ldconfig\n")
    message(FATAL_ERROR "the Debian package's triggers file says:\n${output}")
  endif()
endif()
run_checked("${DPKG_DEB}" --field ${packages} Package Depends)
message(STATUS "${packages}:\n${output}")
