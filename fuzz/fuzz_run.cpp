// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: the fuzzer's bytes choose a file name, options and the file's content, and
// the case runs through zx::cli::run, the very path of the executable (load, operations, BMP bytes),
// on files held in memory. Besides the sanitizers' own findings, a run that breaks one of the
// rules every conversion keeps (fuzz_case.h: check) stops the fuzzer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/run.h"
#include "support/fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zx::fuzz::Case c = zx::fuzz::decode({data, size});
    const zx::fuzz::Sizes sizes = zx::fuzz::prepare(c);
    const std::vector<std::string> words = zx::fuzz::words(c);
    zx::cli::MemoryFiles files = zx::fuzz::files(c);
    std::ostringstream printed;
    const int status = zx::cli::run(words, files, printed);
    const std::string fault = zx::fuzz::check(c, sizes, files, status, printed.str());
    if (!fault.empty()) {
        std::fprintf(stderr, "zxconv run check failed: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
