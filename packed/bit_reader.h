// The bit stream of the packed kinds: bits are taken most significant first from a one-byte bit
// buffer that is refilled from the stream only when a bit is needed and none is left; whole
// bytes (literals, counts, offset low bytes) are taken directly at the read position, past the
// byte that feeds the bit buffer. So a bit-buffer byte stands in the stream just before the
// whole bytes read while its bits are in use.
//
// The stream is a fixed block of `size` bytes. A read past its end yields zero bits and zero
// bytes and marks the reader `overrun`, so no input can make it read outside the block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
        return unsigned(buffer_) >> left_ & 1u;
    }

    // An n-bit number (n from 1 to 8), its first bit the most significant: the bits left in the
    // bit buffer, then those of the next stream byte if it must be fetched. Reads the stream
    // exactly as n calls of bit() would, without a branch on where the buffer runs out.
    unsigned bits(int n) {
        const unsigned next = nextByte();
        const unsigned value = window(next) >> (8 + left_ - n) & ((1u << n) - 1u);
        const bool refill = left_ < n;
        const bool inside = position_ < size_;
        overrun_ |= refill & !inside;
        position_ += size_t(refill & inside);
        buffer_ = uint8_t(buffer_ ^ ((buffer_ ^ next) & -unsigned(refill)));  // next on a refill
        left_ += (refill ? 8 : 0) - n;
        return value;
    }

    // The next 64 bits, first bit the most significant, as 64 calls of bit() would take them: the
    // bits left in the bit buffer, then whole stream bytes, the last of which becomes the bit
    // buffer holding the bits not taken.
    uint64_t bits64() {
        uint64_t value = unsigned(buffer_) & ((1u << left_) - 1u);
        const int need = 64 - left_;
        const int wholeBytes = (need - 1) / 8;  // 6 or 7, then a last byte gives 1 to 8 bits
        if (bytesLeft() >= 8) {
            // The next eight stream bytes as one big-endian word, of which the bits needed.
            uint64_t next = 0;
            for (int k = 0; k < 8; ++k) next = next << 8 | data_[position_ + size_t(k)];
            buffer_ = data_[position_ + size_t(wholeBytes)];
            position_ += size_t(wholeBytes) + 1;
            left_ = 8 * (wholeBytes + 1) - need;
            return (value << 1 << (need - 1)) | next >> (64 - need);
        }
        for (int k = 0; k < wholeBytes; ++k) value = value << 8 | byte();
        const int fromLast = need - 8 * wholeBytes;
        buffer_ = byte();
        left_ = 8 - fromLast;
        return value << fromLast | unsigned(buffer_) >> left_;
    }

    // The next n bits (1 to 8) as bits(n) would give them, without taking them.
    unsigned peek(int n) const { return window(nextByte()) >> (8 + left_ - n) & ((1u << n) - 1u); }

    // The number of 1 bits that stand first among those left in the bit buffer (0 to 8), after
    // fetching the buffer's next byte if none is left, as reading the next bit would.
    int leadingOnes() {
        if (left_ == 0) {
            buffer_ = byte();
            left_ = 8;
        }
        const unsigned zeros = ~unsigned(buffer_) << (32 - left_);  // the left bits, 1 for each 0
        return zeros == 0 ? left_ : std::countl_zero(zeros);
    }

    // Drops n bits (at most those left in the bit buffer) without a refill.
    void skipBits(int n) { left_ -= n; }

    // The stream bytes not yet taken.
    size_t bytesLeft() const { return position_ < size_ ? size_ - position_ : 0; }

    // Takes the next n whole bytes (n at most 8 and at most bytesLeft()) into `out`, which has
    // room for 8: where 8 bytes are left they are moved as one word, the ones past n being
    // whatever follows in the stream.
    void takeBytes(uint8_t* out, size_t n) {
        if (bytesLeft() >= 8) {
            std::memcpy(out, data_ + position_, 8);
        } else {
            for (size_t k = 0; k < n; ++k) out[k] = data_[position_ + k];
        }
        position_ += n;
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
    // The stream byte that would refill the bit buffer (zero past the end), not taken.
    unsigned nextByte() const { return position_ < size_ ? data_[position_] : 0u; }
    // The bit buffer followed by that byte: the next 8 + left_ bits end in bit 0.
    unsigned window(unsigned next) const {
        return (unsigned(buffer_) & ((1u << left_) - 1u)) << 8 | next;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_;
    uint8_t buffer_ = 0;
    int left_ = 0;
    bool overrun_ = false;
};

}  // namespace zx
