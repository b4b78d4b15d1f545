# SPDX-License-Identifier: GPL-2.0-or-later
# One line per optional feature at the end of configure, so that a build says what it can do:
#
#   zxconv_feature("PNG output" ZXCONV_PNG libdeflate-dev)
#
# prints "zxconv: PNG output: on", or "zxconv: PNG output: off (needs libdeflate-dev; -DZXCONV_PNG=ON)"
# when the variable is false (plain "off" in a cross build, where the Debian packages are no help).
function(zxconv_feature label variable packages)
  set_property(GLOBAL APPEND PROPERTY ZXCONV_FEATURES "${label}|${variable}|${packages}")
endfunction()

function(zxconv_feature_summary)
  get_property(features GLOBAL PROPERTY ZXCONV_FEATURES)
  foreach(feature IN LISTS features)
    string(REPLACE "|" ";" fields "${feature}")
    list(GET fields 0 label)
    list(GET fields 1 variable)
    list(GET fields 2 packages)
    if(${variable})
      message(STATUS "zxconv: ${label}: on")
    elseif(CMAKE_CROSSCOMPILING)
      message(STATUS "zxconv: ${label}: off")
    else()
      message(STATUS "zxconv: ${label}: off (needs ${packages}; -D${variable}=ON)")
    endif()
  endforeach()
endfunction()
