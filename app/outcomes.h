// SPDX-License-Identifier: GPL-2.0-or-later
// The command line's own outcomes, beside the library's: the numbers the library leaves to its
// callers (9 to 12), so that one Outcome value carries both through the driver.
#pragma once

#include "zxconv/zxconv.h"

namespace zx::cli::app {

inline constexpr Outcome pictureFile = Outcome(9);      // an existing output that is a picture file
inline constexpr Outcome duplicateOutput = Outcome(10);  // the output of an earlier input of the run
inline constexpr Outcome noSpace = Outcome(11);          // the disk is full
inline constexpr Outcome interrupted = Outcome(12);      // a signal stopped the run

}  // namespace zx::cli::app
