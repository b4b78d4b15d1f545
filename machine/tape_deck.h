// SPDX-License-Identifier: GPL-2.0-or-later
// The tape deck of a simulated load: libspectrum plays the tape as a train of edges, each edge
// giving the time to the next one (in T-states of the 3.5 MHz clock) and flags. The deck turns
// them into the level of the ULA's EAR input at any moment:
//
//   level  ___|‾‾‾‾‾‾|___|‾‾‾‾‾‾|______ ...
//   edges     e0     e1  e2     e3        e(n) toggles the level (or sets it, by its flags)
//             <--dt0-><dt1>              dt(n): the time from e(n) to e(n+1)
//
// The tape's data has ended once the last edge of the data of its last block that carries sound
// has come (its pause left out), until a loop or a jump takes the head back. The tape stops at
// libspectrum's end of the tape, at a stop block (the machine cannot press PLAY again), or after
// kMostSilentEdges edges in a row that take no time (a TZX jump to itself); then no more edges come
// and its data has ended too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "containers/bytes.h"
#include "containers/libspectrum/libspectrum.h"

namespace zx {

class TapeDeck {
public:
    // `tape` is read already; the deck does not own it.
    TapeDeck(const Libspectrum& library, libspectrum_tape* tape);

    // PLAY pressed at `now`.
    void play(uint64_t now);
    bool playing() const { return playing_; }
    // Whether the tape's data has ended by `now`.
    bool endedBy(uint64_t now) const { return dataEndAt_ <= now; }

    // The EAR level at `now`, every edge up to it taken (most reads fall before the next edge:
    // those are answered here, the rest take their edges out of line).
    bool levelAt(uint64_t now) { return edgeAt_ > now ? level_ : takeEdgesTo(now); }
    // When the next edge comes (UINT64_MAX once the tape has ended or before PLAY).
    uint64_t nextEdge() const { return playing_ && !stopped_ ? edgeAt_ : UINT64_MAX; }

    // The bytes of the standard-speed (ROM) block under the head, for a load through the ROM's
    // LD-BYTES; nothing when the block under the head is of another sort (its edges are then
    // played as usual).
    std::optional<ByteSpan> romBlock() const;
    // The head moved on to the next block at `now`, as if the one under it had played.
    void skipBlock(uint64_t now);

    // Consecutive edges of no length after which a tape counts as ended.
    static constexpr int kMostSilentEdges = 100000;

private:
    bool takeEdgesTo(uint64_t now);
    void takeEdge();
    void endData(uint64_t at) { dataEndAt_ = std::min(dataEndAt_, at); }
    int position() const;

    const Libspectrum& library_;
    libspectrum_tape* tape_;
    int lastSounding_ = -1;  // the last block that carries sound, by position
    int at_ = 0;             // the position of the block under the head
    bool playing_ = false;
    bool stopped_ = false;
    uint64_t dataEndAt_ = UINT64_MAX;
    bool level_ = false;
    uint64_t edgeAt_ = 0;
    int silentEdges_ = 0;
};

}  // namespace zx
