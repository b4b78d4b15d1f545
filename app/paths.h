// SPDX-License-Identifier: GPL-2.0-or-later
// File names, taken apart and put together: the one place that knows where a name's folder part
// ends and where its extension starts.
//
// Separators. '/' separates the parts of a name on every system, and '\\' does too on Windows
// (isSeparator); on Windows a drive's ':' also ends the folder part ("C:pic.scr" lies in "C:").
// That is the rule of the names handed to the disk to find the folder a file lies in. The names
// the command line takes apart and makes for itself keep the classic rule, which cuts at '/' and
// '\\' on every system (isClassicSeparator), as the classic converter cut its program's name
// ("C:\\tools\\zxconv.exe" is "zxconv.exe" everywhere): the program's name, a further picture's
// name, and a batch's output names ("dir.d\\pic" -> "dir.d\\pic.bmp", not "dir.bmp"). The
// derived name of a single conversion knows no separators at all: it is cut after the last '.'
// anywhere ("old.dir\\pic" -> "old.bmp").
//
//   name          "photos/2024.d/pic.scr"
//   folderPart    "photos/2024.d/"         (with its last separator; the system's rule)
//   baseName      "pic.scr"                (the classic rule)
//   parentFolder  "photos/2024.d"          (without it; "" for a bare name or "/pic")
#pragma once

#include <string>
#include <string_view>

namespace zx::cli {

// '/' always; '\\' on Windows.
constexpr bool isSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// '/' and '\\' on every system.
constexpr bool isClassicSeparator(char c) { return c == '/' || c == '\\'; }

// ---- The system's rule -------------------------------------------------------------------------

// The folder part of a name, including its last separator; empty for a bare name.
std::string folderPart(const std::string& name);

// The name after its folder part.
std::string lastPart(const std::string& name);

// ---- The classic rule --------------------------------------------------------------------------

// The part of a name after its last separator.
std::string baseName(const std::string& name);

// The part of a name before its last separator; empty when it has none, or only a leading one.
std::string parentFolder(const std::string& name);

// The name without separators at its end (a lone "/" stays).
std::string withoutTrailingSeparators(std::string name);

// `name` inside `folder`: a "/" between them unless the folder ends in a separator; `name` alone
// for an empty folder.
std::string joinedName(const std::string& folder, const std::string& name);

// The name with its last extension replaced: "a.b.scr" -> "a.b.bmp", "pic" -> "pic.bmp". A dot
// that starts the name or its base name (".hidden") starts no extension.
std::string withExtension(const std::string& name, std::string_view extension);

// The name of the `n`th picture's output (1-based): the first picture's name, then
// "<name>-2.<ext>", "<name>-3.<ext>" … (a dot anywhere after the last separator starts the
// extension).
std::string nthOutputName(const std::string& first, int n);

// The program's name as the usage text shows it: the first word after its last separator; the
// whole word when its only separator leads it ("/zxconv").
std::string programNameOf(std::string_view firstWord);

// ---- No separators -----------------------------------------------------------------------------

// The classic derived output name: the input name cut after its last "." (anywhere in it, a
// folder's included), then "bmp"; "pic" -> "picbmp".
std::string makeOutputName(std::string_view inputName);

}  // namespace zx::cli
