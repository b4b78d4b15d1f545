// SPDX-License-Identifier: GPL-2.0-or-later
// A C++17 caller of the library: the header's C part compiles as C++17 (its C++20 layer is left
// out), and its functions link and run from it.
#include <cstdio>
#include <cstring>

#include "zxconv/zxconv.h"

static_assert(__cplusplus >= 201703L && __cplusplus < 202002L, "built as C++17");

int main() {
    const zxconv_operations operations = zxconv_default_operations();
    if (std::strcmp(zxconv_version(), "2.1.0") != 0 || operations.scale_percent != 100 ||
        std::strcmp(zxconv_outcome_text(ZXCONV_INVALID_ARGUMENT),
                    "an argument is missing or out of range") != 0) {
        std::fprintf(stderr, "c_api_cxx17: the C API answers wrongly\n");
        return 1;
    }
    zxconv_file* file = nullptr;
    const int outcome = zxconv_open_path(nullptr, &file);
    std::printf("zxconv %s from C++17: a null path is \"%s\"\n", zxconv_version(),
                zxconv_outcome_text(outcome));
    return outcome == ZXCONV_INVALID_ARGUMENT && !file ? 0 : 1;
}
