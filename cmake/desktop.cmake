# SPDX-License-Identifier: GPL-2.0-or-later
# Previews in file managers: the shared-mime-info package of every type zxconv reads and the
# freedesktop thumbnailer that draws them, both written at build time by data/make_desktop_files
# from the library's own rows, installed as
#
#   share/mime/packages/zxconv.xml        (update-mime-database builds the cache from it)
#   share/thumbnailers/zxconv.thumbnailer (Exec=zxconv --thumbnail=%s %i %o)
#
# Not for Windows, nor when the build's programs cannot run on the building machine.
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()
add_executable(make_desktop_files data/make_desktop_files.cpp)
target_link_libraries(make_desktop_files PRIVATE zxconv_core)
set(ZXCONV_MIME_XML ${CMAKE_BINARY_DIR}/zxconv.xml)
set(ZXCONV_THUMBNAILER ${CMAKE_BINARY_DIR}/zxconv.thumbnailer)
add_custom_command(OUTPUT ${ZXCONV_MIME_XML} ${ZXCONV_THUMBNAILER}
  COMMAND make_desktop_files mime ${ZXCONV_MIME_XML}
  COMMAND make_desktop_files thumbnailer ${ZXCONV_THUMBNAILER}
  DEPENDS make_desktop_files VERBATIM)
add_custom_target(desktop_files ALL DEPENDS ${ZXCONV_MIME_XML} ${ZXCONV_THUMBNAILER})
install(FILES ${ZXCONV_MIME_XML} DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${ZXCONV_THUMBNAILER} DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

# The previews as a desktop makes them (tests/desktop_check.cmake): needs xdg-mime (xdg-utils),
# update-mime-database (shared-mime-info) and gio (libglib2.0-bin).
if(ZXCONV_BUILD_TESTS)
  find_program(ZXCONV_XDG_MIME xdg-mime)
  find_program(ZXCONV_UPDATE_MIME_DATABASE update-mime-database)
  find_program(ZXCONV_GIO gio)
  if(ZXCONV_XDG_MIME AND ZXCONV_UPDATE_MIME_DATABASE AND ZXCONV_GIO)
    add_test(NAME Desktop.ThumbnailerAndMimeTypesAsADesktopRunsThem
      COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:zxconv> -DMAKE_SEEDS=$<TARGET_FILE:make_seeds>
        -DMIME_XML=${ZXCONV_MIME_XML} -DTHUMBNAILER=${ZXCONV_THUMBNAILER}
        -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/desktop-check
        -DXDG_MIME=${ZXCONV_XDG_MIME} -DUPDATE_MIME_DATABASE=${ZXCONV_UPDATE_MIME_DATABASE}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/desktop_check.cmake)
    set_tests_properties(Desktop.ThumbnailerAndMimeTypesAsADesktopRunsThem PROPERTIES TIMEOUT 600)
  else()
    message(WARNING "xdg-mime, update-mime-database or gio not found (scripts/setup.sh --test): "
      "the previews' test is left out")
  endif()
endif()
