// The bit stream of the packed kinds: bits are taken most significant first from a one-byte bit
// buffer that is refilled from the stream only when a bit is needed and none is left; whole
// bytes (literals, counts, offset low bytes) are taken directly at the read position, past the
// byte that feeds the bit buffer. So a bit-buffer byte stands in the stream just before the
// whole bytes read while its bits are in use.
//
// The stream is a fixed block of `size` bytes. A read past its end yields zero bits and zero
// bytes and marks the reader `overrun`, so no input can make it read outside the block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zx {

class BitReader {
public:
    BitReader(const uint8_t* data, size_t size, size_t position)
        : data_(data), size_(size), position_(position) {}

    unsigned bit() {
        if (left_ == 0) {
            buffer_ = byte();
            left_ = 8;
        }
        --left_;
        return (buffer_ >> left_) & 1u;
    }

    // An n-bit number, its first bit the most significant.
    // The bits are taken from the bit buffer as many at a time as it holds, which reads the
    // stream exactly as n calls of bit() would.
    unsigned bits(int n) {
        unsigned value = 0;
        while (n > 0) {
            if (left_ == 0) {
                buffer_ = byte();
                left_ = 8;
            }
            const int take = n < left_ ? n : left_;
            left_ -= take;
            n -= take;
            value = value << take | (unsigned(buffer_) >> left_ & ((1u << take) - 1u));
        }
        return value;
    }

    uint8_t byte() {
        if (position_ >= size_) {
            overrun_ = true;
            return 0;
        }
        return data_[position_++];
    }

    bool overrun() const { return overrun_; }
    size_t position() const { return position_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_;
    uint8_t buffer_ = 0;
    int left_ = 0;
    bool overrun_ = false;
};

}  // namespace zx
