// SPDX-License-Identifier: GPL-2.0-or-later
// The WebAssembly module is the library's C API and nothing else: no main, no file system.
#include "zxconv/zxconv.h"
