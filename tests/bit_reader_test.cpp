// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "packed/bit_reader.h"

namespace zx {
namespace {

// The reader by a window and the byte-buffer reader must read the same stream: the same bits,
// whole bytes from the same place, zeros past the end. Random reads of 1 to 32 bits, peeks and
// runs of whole bytes, over streams of many lengths so that the end falls everywhere; each
// stream is a block of exactly its size, so a read past it is a fault under the sanitizers.
TEST(BitWindow, ReadsWhatTheBitBufferReads) {
    uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    size_t wholeBytesRead = 0, bitsPastTheEnd = 0;
    for (size_t size : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 200, 1000}) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<uint8_t> data(size);
            for (uint8_t& b : data) b = uint8_t(next());
            BitReader reference(data.data(), data.size(), 0);
            BitWindow window(data.data(), data.size());
            for (int step = 0; step < 400; ++step) {
                const unsigned choice = next() % 16;
                if (choice == 0) {
                    const size_t n = next() % 30;
                    std::vector<uint8_t> expected(n), got(n);
                    for (uint8_t& b : expected) b = reference.byte();
                    window.takeBytes(got.data(), n);
                    ASSERT_EQ(got, expected) << size << "/" << trial << " step " << step;
                    wholeBytesRead += n;
                    continue;
                }
                const int n = 1 + int(next() % 32);
                if (choice == 1) {
                    unsigned expected = 0;
                    {
                        BitReader copy = reference;
                        for (int k = 0; k < n; ++k) expected = expected << 1 | copy.bit();
                    }
                    ASSERT_EQ(window.peek(n), expected) << size << "/" << trial << " step " << step;
                    continue;
                }
                unsigned expected = 0;
                for (int k = 0; k < n; ++k) expected = expected << 1 | reference.bit();
                ASSERT_EQ(window.bits(n), expected) << size << "/" << trial << " step " << step;
                if (reference.overrun()) bitsPastTheEnd += unsigned(n);
            }
        }
    }
    EXPECT_GT(wholeBytesRead, 1000u);
    EXPECT_GT(bitsPastTheEnd, 1000u);
}

}  // namespace
}  // namespace zx
