// A screen packed by an LZ77-type scheme, in one of two containers:
//   LCMP form: "LCMP", 3 bytes, k at offset 7, the parameter byte c at (k + 8) mod 256, the
//     stream after it. c gives start address 0x4000 + (c & 3) * 2048, bitmap limit
//     (c ^ 0x58) & 0xFC and attribute shift c.
//   self-unpacking form: 154 bytes of Spectrum code holding the start address high byte at
//     offset 2, the bitmap limit at 96 and the attribute shift at 145; the stream at 154.
// The stream is a first literal, then items: flag 1 and a literal byte, or flag 0 and a copy
// (count code, [count byte], offset code, direction bit, offset low byte); count code F9 with
// count byte 0 ends it. Bytes go to consecutive packed addresses; below the bitmap limit a packed
// address is the bitmap column by column within each screen third, above it attributes moved up
// by the shift. Unpacking also ends at the first write past the screen's 6912 bytes.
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

// Unpacks the first `size` bytes of `input` over a 6912-byte screen, in place: attributes start
// as 0x47, bitmap bytes the stream does not write keep what the screen held. Besides the end code
// and a write past the screen, the unpacking ends where the stream would run past `size` bytes
// and where a copy would read outside the screen; what has been unpacked by then stays.
void unpackLcmp(uint8_t* screen, const uint8_t* input, size_t size);

// The same, translating every packed address as it goes: slower, for any parameters. unpackLcmp
// takes this way when the start, limit and shift are not those of a whole screen or its last
// thirds, and gives the same screen.
void unpackLcmpByAddress(uint8_t* screen, const uint8_t* input, size_t size);

class LcmpScreen : public ScreenImage {
public:
    explicit LcmpScreen(InputBytes input);
    // Unpacks the 49152-byte input buffer into `source`.
    void unpack(InputBytes input);
};

}  // namespace zx
