// SPDX-License-Identifier: GPL-2.0-or-later
// The disk, as every system has it and as each system has it: app/disk_files.cpp holds what is
// the same everywhere (reading through the C library, folders through std::filesystem, the
// writing rules' shared steps); app/disk_files_posix.cpp and app/disk_files_windows.cpp, each
// compiled on its own system only, hold the rest. Names are used exactly as given, in the narrow
// character set.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/files.h"

namespace zx::cli::disk {

// ---- Shared (app/disk_files.cpp) --------------------------------------------------------------

// The outcome of a write that failed with the system's error `code` (an errno value), its text
// kept as the reason.
Outcome writeFailed(int code, IoError* error);

// Writes every part to an open descriptor; 0, or the error that stopped it.
int writeParts(int descriptor, std::span<const ByteSpan> parts);

// A short temporary name, unique to this process and attempt: "zx" pid attempt ".tmp".
std::string temporaryName(unsigned attempt);
inline constexpr unsigned kAttempts = 64;  // temporary names tried before giving up

// ---- Each system's own ------------------------------------------------------------------------

// Writes up to `size` bytes to a descriptor: the count written, or -1 with errno set.
long writeSome(int descriptor, const uint8_t* bytes, unsigned size);

// This process's number.
unsigned processNumber();

// The length of a file too long for the buffer; `unknown` when it cannot be asked.
uint64_t fileLength(const std::string& name, uint64_t unknown);

// What a name points at ("-": standard output).
NameFacts factsOf(const std::string& name);

// Files::writeFile on the disk (see "Writing" in app/disk_files.cpp).
Outcome writeAnything(const std::string& name, std::span<const ByteSpan> parts, IoError* error);

}  // namespace zx::cli::disk
