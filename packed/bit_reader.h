// SPDX-License-Identifier: GPL-2.0-or-later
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

// A word's eight bytes in the opposite order.
inline uint64_t reversedBytes(uint64_t v) {
    uint64_t r = 0;
    for (int k = 0; k < 8; ++k) r = r << 8 | (v >> (8 * k) & 0xFF);
    return r;
}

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
    // exactly as n calls of bit() would.
    unsigned bits(int n) {
        if (n <= left_) {  // no refill
            left_ -= n;
            return unsigned(buffer_) >> left_ & ((1u << n) - 1u);
        }
        const unsigned next = nextByte();
        const unsigned value = window(next) >> (8 + left_ - n) & ((1u << n) - 1u);
        if (position_ < size_) {
            ++position_;
        } else {
            overrun_ = true;
        }
        buffer_ = uint8_t(next);
        left_ += 8 - n;
        return value;
    }

    // The next n bits (1 to 8) as bits(n) would give them, without taking them.
    unsigned peek(int n) const {
        const unsigned mask = (1u << n) - 1u;
        if (n <= left_) return unsigned(buffer_) >> (left_ - n) & mask;
        return window(nextByte()) >> (8 + left_ - n) & mask;
    }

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

// The same stream read through a 64-bit window, for streams in which whole bytes are rare: with
// no whole byte taken, the bit-buffer bytes follow one another, so the bits are one run, most
// significant first, and the window is filled from it eight bytes at a time. A read of whole
// bytes takes them where the bit buffer would have left the read position (just past the bytes
// whose bits are in use) and the run goes on after them. It reads what BitReader would, zeros
// past the end included; it has no overrun mark.
class BitWindow {
public:
    BitWindow(const uint8_t* data, size_t size) : data_(data), size_(size) { refill(); }

    // The next n bits (1 to 32), first bit the most significant.
    unsigned bits(int n) {
        if (count_ < n) refill();
        const unsigned value = unsigned(window_ >> (64 - n));
        window_ <<= n;
        count_ -= n;
        return value;
    }

    // The next n bits (1 to 32) without taking them.
    unsigned peek(int n) {
        if (count_ < n) refill();
        return unsigned(window_ >> (64 - n));
    }

    // Takes the next n whole bytes into `out`.
    void takeBytes(uint8_t* out, size_t n) {
        // Of the bits in the window, count_ / 8 whole bytes have not been started; the rest, if
        // any, are what the bit buffer still holds of its byte.
        const size_t at = next_ - size_t(count_ / 8);
        const int held = count_ % 8;
        for (size_t k = 0; k < n; ++k) out[k] = byteAt(at + k);
        window_ = held ? window_ >> (64 - held) << (64 - held) : 0;
        count_ = held;
        next_ = at + n;
    }

private:
    uint8_t byteAt(size_t at) const { return at < size_ ? data_[at] : 0; }

    // Fills the window to at least 57 bits. Below them it may hold some of the bits that follow;
    // the next fill puts the same bits there.
    void refill() {
        if (size_ >= 8 && next_ <= size_ - 8) {
            uint64_t word = 0;
            std::memcpy(&word, data_ + next_, 8);
            if constexpr (std::endian::native == std::endian::little) word = reversedBytes(word);
            window_ |= word >> count_;
            next_ += size_t(63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        while (count_ <= 56) {
            window_ |= uint64_t(byteAt(next_++)) << (56 - count_);
            count_ += 8;
        }
    }

    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;      // the first stream byte not yet in the window
    uint64_t window_ = 0;  // the next count_ bits at the top
    int count_ = 0;
};

}  // namespace zx
