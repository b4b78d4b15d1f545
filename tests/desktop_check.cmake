# SPDX-License-Identifier: GPL-2.0-or-later
# The file manager's previews, as a desktop runs them:
#  - the thumbnailer's Exec line, word for word with %s, %i and %o filled in, on every fixture,
#    the test card and every seed, at sizes 100, 128 and 512: each gives a PNG whose longer side
#    is at most the size asked and at least half of it;
#  - the MIME package alone (XDG_DATA_HOME and XDG_DATA_DIRS name only a folder that holds it,
#    its cache built by update-mime-database): `xdg-mime query filetype` names the type this
#    table expects for each extension the package declares (and the package declares no other),
#    for compressed names, and by signature alone for copies without an extension.
# Run as: cmake -DEXE=... -DMAKE_SEEDS=... -DMIME_XML=... -DTHUMBNAILER=... -DSOURCE_DIR=...
#               -DWORK_DIR=... -DXDG_MIME=... -DUPDATE_MIME_DATABASE=... -P desktop_check.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/seeds" "${WORK_DIR}/out" "${WORK_DIR}/named")

function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# --- the thumbnailer ---
file(STRINGS "${THUMBNAILER}" exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=" "" exec "${exec}")
if(NOT exec STREQUAL "zxconv --thumbnail=%s %i %o")
  message(FATAL_ERROR "the thumbnailer runs: ${exec}")
endif()
separate_arguments(exec UNIX_COMMAND "${exec}")
# Run word for word, "zxconv" found on the PATH as a desktop finds it: the build's own first.
get_filename_component(exe_dir "${EXE}" DIRECTORY)
list(PREPEND exec ${CMAKE_COMMAND} -E env "PATH=${exe_dir}:$ENV{PATH}")

run_checked("${MAKE_SEEDS}" files "${WORK_DIR}/seeds")
file(GLOB inputs "${SOURCE_DIR}/tests/fixtures/containers/*" "${WORK_DIR}/seeds/*")
list(FILTER inputs EXCLUDE REGEX "(\\.sh|\\.cpp|/kinds\\.txt)$")
list(APPEND inputs "${SOURCE_DIR}/samples/testcard.scr")
list(LENGTH inputs input_count)
if(input_count LESS 60)
  message(FATAL_ERROR "only ${input_count} inputs: ${inputs}")
endif()

# The width and height of a PNG file's IHDR.
function(png_size file width height)
  file(READ "${file}" head LIMIT 24 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452")
    message(FATAL_ERROR "${file} is no PNG file: ${head}")
  endif()
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${width} ${w} PARENT_SCOPE)
  set(${height} ${h} PARENT_SCOPE)
endfunction()

set(n 0)
foreach(input IN LISTS inputs)
  foreach(size 100 128 512)
    math(EXPR n "${n} + 1")
    set(png "${WORK_DIR}/out/${n}.png")
    set(command ${exec})
    list(TRANSFORM command REPLACE "%s" "${size}")
    list(TRANSFORM command REPLACE "^%i$" "${input}")
    list(TRANSFORM command REPLACE "^%o$" "${png}")
    run_checked(${command})
    png_size("${png}" width height)
    set(longer ${width})
    if(height GREATER width)
      set(longer ${height})
    endif()
    math(EXPR half "${size} / 2")
    if(longer GREATER size OR longer LESS half OR width LESS 1 OR height LESS 1)
      message(FATAL_ERROR "${command}: ${width} x ${height}")
    endif()
  endforeach()
endforeach()
# A screen at each: 39 % (99 x 74), 50 % and twice its size.
foreach(case "100;99;74" "128;128;96" "512;512;384")
  list(GET case 0 size)
  list(GET case 1 want_width)
  list(GET case 2 want_height)
  set(command ${exec})
  list(TRANSFORM command REPLACE "%s" "${size}")
  list(TRANSFORM command REPLACE "^%i$" "${SOURCE_DIR}/samples/testcard.scr")
  list(TRANSFORM command REPLACE "^%o$" "${WORK_DIR}/out/card.png")
  run_checked(${command})
  png_size("${WORK_DIR}/out/card.png" width height)
  if(NOT width EQUAL want_width OR NOT height EQUAL want_height)
    message(FATAL_ERROR "the test card at ${size}: ${width} x ${height}, not ${want_width} x ${want_height}")
  endif()
endforeach()

# --- the MIME types ---
set(data "${WORK_DIR}/xdg")
file(MAKE_DIRECTORY "${data}/mime/packages")
file(COPY "${MIME_XML}" DESTINATION "${data}/mime/packages")
run_checked("${UPDATE_MIME_DATABASE}" "${data}/mime")
set(query ${CMAKE_COMMAND} -E env XDG_CURRENT_DESKTOP=GNOME "XDG_DATA_HOME=${data}"
  "XDG_DATA_DIRS=${data}" "${XDG_MIME}" query filetype)
function(expect_type file want)
  run_checked(${query} "${file}")
  string(STRIP "${output}" got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "xdg-mime query filetype ${file}: '${got}', not ${want}")
  endif()
endfunction()

set(image image/x-zx-spectrum-)
set(application application/x-zx-spectrum-)
set(by_extension
  .scr ${image}standard-screen  .888 ${image}packed888-screen  .plc ${image}lcmp-screen
  .bit ${image}bit-sprite-file  .mc ${image}multicolor-screen  .mcx ${image}multicolor-giga-screen
  .img ${image}giga-screen  .rgb ${image}tricolor-screen  .ch8 ${image}font-sheet
  .fnt ${image}font-sheet  .chr ${image}font-sheet  .p3d ${application}plus3-dos
  .shc ${image}timex-hi-colour-screen  .shr ${image}timex-hi-res-screen
  .hrg ${image}timex-hi-res-giga-screen  .grf ${image}profi-screen  .sxg ${image}evolution-screen
  .nxi ${image}next-image  .sl2 ${image}next-layer2  .slr ${image}next-lo-res
  .zxp ${image}zxp-screen
  .scl ${application}scl  .tzx ${application}tzx  .pzx ${application}tzx  .csw ${application}tzx
  .trd ${application}trd  .tap ${application}tap  .sna ${application}snapshot
  .z80 ${application}snapshot  .slt ${application}slt  .szx ${application}snapshot
  .sp ${application}snapshot  .snp ${application}snapshot  .zxs ${application}snapshot
  .zx ${application}snapshot  .dsk ${application}dsk  .nex ${application}nex
  .rzx ${application}rzx  .mdr ${application}mdr
  .gsc ${image}giga-screen  .ch4 ${image}font-sheet  .ch6 ${image}font-sheet
  .mlt ${image}multicolor8x1-screen  .ifl ${image}multicolor8x2-screen
  .mc4 ${image}multicolor8x4-screen  .mg1 ${image}multi-artist-screen
  .mg2 ${image}multi-artist-screen  .mg4 ${image}multi-artist-screen
  .mg8 ${image}multi-artist-screen  .atr ${image}attribute-screen
  .hlr ${image}attribute-giga-screen  .3 ${image}tricolor-brg-screen  .stl ${image}stellar-screen
  .chx ${image}big-font-sheet  .sev ${image}sev-screen  .bsc ${image}border-screen
  .bmc4 ${image}border-multicolor-screen  .bsp ${image}bsp-screen
  .scr.gz ${application}compressed  .tap.bz2 ${application}compressed
  .z80.zip ${application}compressed  .PLC ${image}lcmp-screen  .TZX ${application}tzx)
# Every extension of the package is in the table.
file(READ "${MIME_XML}" xml)
string(REGEX MATCHALL "<glob pattern=\"\\*\\.[^.\"]+\"/>" globs "${xml}")
list(LENGTH globs count)
if(count LESS 20)
  message(FATAL_ERROR "the package declares ${count} extensions")
endif()
foreach(glob IN LISTS globs)
  string(REGEX REPLACE "^<glob pattern=\"\\*|\"/>$" "" extension "${glob}")
  list(FIND by_extension "${extension}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package declares ${extension}, which this test does not know")
  endif()
endforeach()
# Files of some bytes (an empty file is "application/x-zerosize") that carry no signature.
list(LENGTH by_extension count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET by_extension ${i} extension)
  list(GET by_extension ${j} want)
  file(WRITE "${WORK_DIR}/named/x${extension}" "no signature here, only the name's\n")
  expect_type("${WORK_DIR}/named/x${extension}" ${want})
endforeach()
# The fixtures by their names, and copies without a name's extension by their signatures.
set(fixtures "${SOURCE_DIR}/tests/fixtures/containers")
expect_type("${fixtures}/two.tzx.gz" ${application}compressed)
expect_type("${fixtures}/shadow.z80.bz2" ${application}compressed)
expect_type("${fixtures}/disk.trd" ${application}trd)
foreach(case "two.tzx;tzx" "two.pzx;tzx" "normal.szx;snapshot" "plus3.scr;plus3-dos"
             "plus3.dsk;dsk" "game.nex;nex" "game.rzx;rzx"
             "disk.scl;scl" "two.tzx.gz;compressed" "shadow.z80.bz2;compressed")
  list(GET case 0 name)
  list(GET case 1 type)
  file(COPY_FILE "${fixtures}/${name}" "${WORK_DIR}/named/signed${n}")
  expect_type("${WORK_DIR}/named/signed${n}" ${application}${type})
  math(EXPR n "${n} + 1")
endforeach()
foreach(case "13-backwards.plc;lcmp-screen" "29-block.bit;bit-sprite-file")
  list(GET case 0 name)
  list(GET case 1 type)
  file(COPY_FILE "${WORK_DIR}/seeds/${name}" "${WORK_DIR}/named/signed${n}")
  expect_type("${WORK_DIR}/named/signed${n}" ${image}${type})
  math(EXPR n "${n} + 1")
endforeach()
message(STATUS "${input_count} inputs previewed at 3 sizes; every type as expected")
