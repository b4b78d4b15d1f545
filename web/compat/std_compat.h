// SPDX-License-Identifier: GPL-2.0-or-later
// Included before every core source in the WebAssembly build: what emscripten's libc++ (Debian's
// emscripten 3.1.6) lacks of C++20 and the core uses.
#pragma once

#include <bit>
#include <version>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
