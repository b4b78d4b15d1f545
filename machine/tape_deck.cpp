// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/tape_deck.h"

#include <algorithm>
#include <iterator>

namespace zx {
namespace {

// The blocks whose edges a loader can hear.
bool sounds(libspectrum_tape_type type) {
    constexpr libspectrum_tape_type kSounding[] = {
        LIBSPECTRUM_TAPE_BLOCK_ROM,
        LIBSPECTRUM_TAPE_BLOCK_TURBO,
        LIBSPECTRUM_TAPE_BLOCK_PURE_TONE,
        LIBSPECTRUM_TAPE_BLOCK_PULSES,
        LIBSPECTRUM_TAPE_BLOCK_PURE_DATA,
        LIBSPECTRUM_TAPE_BLOCK_RAW_DATA,
        LIBSPECTRUM_TAPE_BLOCK_GENERALISED_DATA,
        LIBSPECTRUM_TAPE_BLOCK_RLE_PULSE,
        LIBSPECTRUM_TAPE_BLOCK_PULSE_SEQUENCE,
        LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK,
    };
    return std::find(std::begin(kSounding), std::end(kSounding), type) != std::end(kSounding);
}

// The blocks with a data part followed by a pause, whose state libspectrum tells.
bool hasDataState(libspectrum_tape_type type) {
    return type == LIBSPECTRUM_TAPE_BLOCK_ROM || type == LIBSPECTRUM_TAPE_BLOCK_TURBO ||
           type == LIBSPECTRUM_TAPE_BLOCK_PURE_DATA || type == LIBSPECTRUM_TAPE_BLOCK_RAW_DATA;
}

}  // namespace

TapeDeck::TapeDeck(const Libspectrum& library, libspectrum_tape* tape)
    : library_(library), tape_(tape) {
    libspectrum_tape_iterator it = nullptr;
    int index = 0;
    for (libspectrum_tape_block* block = library.tape_iterator_init(&it, tape); block;
         block = library.tape_iterator_next(&it), ++index) {
        if (sounds(library.tape_block_type(block))) lastSounding_ = index;
    }
    // The iterator above leaves the tape's own head where it was: at its first block.
    if (lastSounding_ < 0) {
        stopped_ = true;
        dataEndAt_ = 0;
    }
}

int TapeDeck::position() const {
    int n = 0;
    return library_.tape_position(&n, tape_) == LIBSPECTRUM_ERROR_NONE ? n : 0;
}

void TapeDeck::play(uint64_t now) {
    if (playing_) return;
    playing_ = true;
    at_ = position();
    edgeAt_ = now;
    if (!stopped_) takeEdge();
}

// The edge at edgeAt_: the level it leaves, and when the next one comes.
void TapeDeck::takeEdge() {
    const uint64_t at = edgeAt_;
    libspectrum_dword length = 0;
    int flags = 0;
    const Libspectrum::EdgeFlags& f = library_.edgeFlags;
    if (library_.tape_get_next_edge(&length, &flags, tape_) != LIBSPECTRUM_ERROR_NONE) {
        stopped_ = true;
        endData(at);
        return;
    }
    if (!(flags & f.noEdge)) {
        if (flags & f.levelLow) {
            level_ = false;
        } else if (flags & f.levelHigh) {
            level_ = true;
        } else {
            level_ = !level_;
        }
    }
    edgeAt_ += length;
    silentEdges_ = length == 0 ? silentEdges_ + 1 : 0;
    if ((flags & (f.stop | f.stop48 | f.tape)) || silentEdges_ > kMostSilentEdges) {
        stopped_ = true;
        endData(at);
        return;
    }
    if (flags & f.block) {
        at_ = position();
        if (at_ > lastSounding_) {
            endData(at);
        } else {
            dataEndAt_ = UINT64_MAX;  // a loop or a jump back: more data to come
        }
    }
    // The last sounding block's data part over: the edge that ends its last pulse comes next.
    if (at_ == lastSounding_) {
        libspectrum_tape_block* block = library_.tape_current_block(tape_);
        if (block && hasDataState(library_.tape_block_type(block)) &&
            library_.tape_state(tape_) == LIBSPECTRUM_TAPE_STATE_PAUSE) {
            endData(edgeAt_);
        }
    }
}

bool TapeDeck::takeEdgesTo(uint64_t now) {
    while (playing_ && !stopped_ && edgeAt_ <= now) takeEdge();
    return level_;
}

std::optional<ByteSpan> TapeDeck::romBlock() const {
    if (!playing_ || stopped_) return std::nullopt;
    libspectrum_tape_block* block = library_.tape_current_block(tape_);
    if (!block || library_.tape_block_type(block) != LIBSPECTRUM_TAPE_BLOCK_ROM)
        return std::nullopt;
    return ByteSpan(library_.tape_block_data(block), library_.tape_block_data_length(block));
}

void TapeDeck::skipBlock(uint64_t now) {
    const int taken = at_;
    library_.tape_select_next_block(tape_);
    at_ = position();
    // The block played whole: the data has ended after the last one that sounds; where the head
    // wrapped round to the start the tape has stopped.
    if (taken >= lastSounding_) endData(now);
    if (at_ <= taken) {
        stopped_ = true;
        endData(now);
    }
    edgeAt_ = now;
    if (!stopped_) takeEdge();
}

}  // namespace zx
