# Installs the build into a fresh temporary prefix and checks that the executable and the manual
# page are there and that the installed executable runs; then, where dpkg-deb exists, builds the
# Debian package and checks that it holds the same two files.
# Run as: cmake -DBUILD_DIR=... -DWORK_DIR=... -DCPACK=... -DDPKG_DEB=... -DBINDIR=bin
#               -DMANDIR=share/man -P check_install.cmake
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

set(prefix "${WORK_DIR}/prefix")
run_checked("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(installed "${BINDIR}/zxconv" "${MANDIR}/man1/zxconv.1")
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "install left no ${installed} under ${prefix}")
  endif()
endforeach()
run_checked("${prefix}/${BINDIR}/zxconv")
if(NOT output MATCHES "^Usage:\nzxconv \\[-mN\\]")
  message(FATAL_ERROR "the installed executable printed:\n${output}")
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
foreach(packaged "./usr/${BINDIR}/zxconv" "./usr/${MANDIR}/man1/zxconv.1")
  string(REPLACE "." "\\." pattern "${packaged}")
  if(NOT output MATCHES " ${pattern}\n")
    message(FATAL_ERROR "the Debian package holds no ${packaged}:\n${output}")
  endif()
endforeach()
run_checked("${DPKG_DEB}" --field ${packages} Package Depends)
message(STATUS "${packages}:\n${output}")
