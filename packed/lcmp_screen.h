// SPDX-License-Identifier: GPL-2.0-or-later
// A screen packed by an LZ77-type scheme: literal bytes and copies of bytes unpacked before,
// written to consecutive packed addresses in which the bitmap runs column by column.
//
// Containers (offsets from the start of the input)
//
//   LCMP form:
//     0        4       7    8        (k + 8) mod 256   next
//     +--------+-------+----+--------+-----+----------------
//     | "LCMP" | 3 any | k  | k any  |  c  | stream ...
//     +--------+-------+----+--------+-----+----------------
//     from the parameter byte c:  start = 0x4000 + (c & 3) * 2048
//                                 limit = (c ^ 0x58) & 0xFC
//                                 shift = c
//     (c bits 0-1: the first screen third held; bits 3-4: the thirds left out at the bottom)
//
//   self-unpacking form (every input not starting "LCMP"): 154 bytes of Spectrum code that
//   unpack the screen on the machine itself, the parameters at fixed places inside it:
//     offset 2     start high byte (start = this byte * 256)
//     offset 96    limit
//     offset 145   shift
//     offset 154   stream ...
//
// Parameters and packed addresses
//
//   Bytes go to consecutive 16-bit packed addresses from `start` up. A packed address whose high
//   byte is below `limit` is a bitmap byte, 010 third(2) column(5) row(3) line(3): within a screen
//   third, column by column, each column's character rows top to bottom, each cell's pixel lines
//   top to bottom. Any other packed address is an attribute byte, its high byte moved up by
//   `shift` (mod 256). spectrumAddress() gives the address either way; a write whose screen
//   offset (that address mod 8192) is 6912 or more ends the unpacking, as the end code does.
//
// Stream grammar
//
//   Bits are read most significant first from a bit buffer byte that stands in the stream just
//   before the whole bytes read while its bits are in use (packed/bit_reader.h). Below, [byte]
//   is a whole byte and the rest are bits.
//
//   stream:  [first literal] item item ...           (the first literal has no flag)
//
//   literal:    +---+--------+
//               | 1 | [byte] |                        one byte at the next packed address
//               +---+--------+
//
//   copy:       +---+------------+--------------+-------------+-----------+-------------+
//               | 0 | count code | [count byte] | offset code | direction | [offset low]|
//               +---+------------+--------------+-------------+-----------+-------------+
//                                 only after count code F9
//     counter n:   count code FA..FF:   n = code - 1
//                  count code E9..F8:   n = code
//                  count code F9:       n = count byte - 1   (count byte 0 is the end code)
//                  offset code below FD (offset -769 or further back): n = n - 1 (mod 256)
//     length:      256 - n, and 256 from 0 (the 8-bit counter counts up from n to 256)
//     offset:      offset code * 256 + offset low - 65536, from -5888 to -1; the first byte is
//                  read at packed address destination + offset
//     direction:   0 reads forwards (source address up by one a byte), 1 backwards (down)
//
//   end code:   +---+---------------+--------+
//               | 0 | count code F9 | [0x00] |
//               +---+---------------+--------+
//
//   number code (count code and offset code), bits in reading order:
//               1                     FF
//               0 a1 1                FD + a1
//               0 a1 0 a2 1           F9 + 2a1 + a2
//               0 a1 0 a2 0 a3 a4     E9 + 8a1 + 4a2 + 2a3 + a4
//
// Before unpacking the attributes are all 0x47 (bright white ink on black); bitmap bytes the
// stream does not write keep what the screen held. Besides the end code and a write past the
// screen, the unpacking ends where the stream would run past the input and where a copy would
// read outside the screen; what has been unpacked by then stays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/screen_image.h"

namespace zx {

struct LcmpParameters {
    uint16_t start;          // packed address of the first byte
    uint8_t bitmapLimit;     // packed high bytes below it are bitmap
    uint8_t attributeShift;  // added to the high byte of every other packed address
    size_t stream;           // offset of the first stream byte in the input
};

// The parameters of either container form, from the first `size` bytes of `input` (bytes past
// them read as zero).
LcmpParameters lcmpParameters(const uint8_t* input, size_t size);

// The Spectrum address (0x4000 + screen offset) of a packed address.
uint16_t spectrumAddress(uint16_t packed, uint8_t bitmapLimit, uint8_t attributeShift);

// The definition: unpacks the first `size` bytes of `input` over a 6912-byte screen, in place,
// item by item as the grammar above reads, translating every packed address as it is written or
// read. Any parameters.
void unpackLcmpByAddress(uint8_t* screen, const uint8_t* input, size_t size);

// The same screen, fast: where the start, limit and shift are those of a whole screen or its last
// thirds, every byte written has a screen offset of its own, so the bytes are unpacked in packed
// order into one line and put in place at the end; for any other parameters this is
// unpackLcmpByAddress. tests/lcmp_test.cpp (BothWaysOfUnpackingAgree) checks that the two give
// the same screen.
void unpackLcmp(uint8_t* screen, const uint8_t* input, size_t size);

class LcmpScreen : public ScreenImage {
public:
    explicit LcmpScreen(InputBytes input);
    // Unpacks the 49152-byte input buffer into `source`.
    void unpack(InputBytes input);
};

}  // namespace zx
