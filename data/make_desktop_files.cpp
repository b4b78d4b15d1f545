// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the file manager's view of what zxconv reads, from the library's own rows
// (zxconv_reads_entry): a shared-mime-info package and a freedesktop thumbnailer.
//
//   make_desktop_files mime zxconv.xml
//   make_desktop_files thumbnailer zxconv.thumbnailer
//
// Each kind and container known by an extension is one type, named after its row:
//
//   kind "StandardScreen"  ->  image/x-zx-spectrum-standard-screen        *.scr
//   container "TZX"        ->  application/x-zx-spectrum-tzx              *.tzx *.pzx *.csw
//   container "compressed" ->  application/x-zx-spectrum-compressed       *.scr.gz, *.tap.bz2 …
//
// A compressed file is one only when its inner name is one of ours, so that type's globs are
// every other extension with ".gz", ".bz2" or ".zip" after it, and its magic sits below the
// generic gzip, bzip2 and zip types' (priority 50): a file named only by its content stays theirs.
// The magic of the others is the signature their reader checks (containers/parsers.h,
// kinds/registry.cpp); for a DSK and a NEX file more of it ("EXTENDED CPC DSK", "Next" and the
// version's "V1."), so that a text beginning with the word is not taken for one.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "zxconv/zxconv.h"

namespace {

struct Magic {
    std::string_view extension;  // the extension whose format carries it
    std::string_view bytes;      // at offset 0
    int priority;
};

// clang-format off
constexpr Magic kMagic[] = {
    {".tzx", {"ZXTape!\x1A", 8},   60}, {".pzx", "PZXT",           60},
    {".szx", "ZXST",               60}, {".p3d", "PLUS3DOS\x1A",   60},
    {".scl", "SINCLAIR",           60}, {".plc", "LCMP",           60},
    {".bit", "BIT",                40}, {".rzx", "RZX!",           60},
    {".dsk", "MV - CPC",           60}, {".dsk", "EXTENDED CPC DSK", 60},
    {".nex", "NextV1.",            60},
    {".gz",  "\x1F\x8B",           40}, {".bz2", "BZh",            40},
    {".zip", {"PK\x03\x04", 4},    40},
};
// clang-format on

struct Type {
    std::string name, comment;
    std::vector<std::string> globs;
    std::vector<const Magic*> magic;
};

// "StandardScreen" -> "standard-screen", "+3DOS" -> "plus3dos".
std::string typeWord(std::string_view name) {
    std::string word;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '+') {
            word += "plus";
        } else if (c >= 'A' && c <= 'Z') {
            if (i > 0 && !(name[i - 1] >= 'A' && name[i - 1] <= 'Z') && name[i - 1] != '+') word += '-';
            word += char(c - 'A' + 'a');
        } else {
            word += c;
        }
    }
    return word;
}

std::vector<std::string> extensionsOf(const char* list) {
    std::vector<std::string> out;
    std::string word;
    for (const char* c = list;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!word.empty()) out.push_back(word);
            word.clear();
            if (*c == '\0') return out;
        } else {
            word += *c;
        }
    }
}

std::vector<Type> types() {
    std::vector<Type> out;
    std::vector<std::string> plain;  // every extension but the compressed ones
    size_t compressed = SIZE_MAX;
    for (size_t i = 0; i < zxconv_reads_count(); ++i) {
        zxconv_reads row;
        if (zxconv_reads_entry(i, &row) != ZXCONV_OK || !row.built_in || row.extensions[0] == '\0') continue;
        const bool kind = std::string_view(row.what) == "kind";
        Type t;
        t.name = std::string(kind ? "image" : "application") + "/x-zx-spectrum-" + typeWord(row.name);
        t.comment = std::string("ZX Spectrum ") + row.name + (kind ? " picture" : " file");
        const std::vector<std::string> extensions = extensionsOf(row.extensions);
        const bool isCompressed = std::string_view(row.name) == "compressed";
        for (const std::string& e : extensions) {
            if (!isCompressed) {
                t.globs.push_back("*" + e);
                plain.push_back(e);
            }
            for (const Magic& m : kMagic) {
                if (m.extension == e) t.magic.push_back(&m);
            }
        }
        if (isCompressed) {
            compressed = out.size();
            t.globs = extensions;  // filled in below
        }
        out.push_back(std::move(t));
    }
    if (compressed < out.size()) {
        std::vector<std::string> globs;
        for (const std::string& outer : out[compressed].globs) {
            for (const std::string& inner : plain) globs.push_back("*" + inner + outer);
        }
        out[compressed].globs = std::move(globs);
    }
    return out;
}

// A signature as shared-mime-info's string value: printable bytes as they are, others escaped.
std::string magicValue(std::string_view bytes) {
    std::string out;
    char escaped[8];
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '<' && c != '>' && c != '&' && c != '"' && c != '\\') {
            out += char(c);
        } else {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

void writeMime(std::ostream& out) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- What zxconv reads; written by make_desktop_files from the library's rows. -->\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const Type& t : types()) {
        out << "  <mime-type type=\"" << t.name << "\">\n    <comment>" << t.comment << "</comment>\n";
        for (const std::string& g : t.globs) out << "    <glob pattern=\"" << g << "\"/>\n";
        for (const Magic* m : t.magic) {
            out << "    <magic priority=\"" << m->priority << "\">\n      <match type=\"string\" "
                << "offset=\"0\" value=\"" << magicValue(m->bytes) << "\"/>\n    </magic>\n";
        }
        out << "  </mime-type>\n";
    }
    out << "</mime-info>\n";
}

void writeThumbnailer(std::ostream& out) {
    out << "[Thumbnailer Entry]\nTryExec=zxconv\nExec=zxconv --thumbnail=%s %i %o\nMimeType=";
    for (const Type& t : types()) out << t.name << ';';
    out << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_desktop_files mime|thumbnailer FILE\n");
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    const std::string_view what = argv[1];
    if (what == "mime") {
        writeMime(out);
    } else if (what == "thumbnailer") {
        writeThumbnailer(out);
    } else {
        std::fprintf(stderr, "make_desktop_files: mime or thumbnailer, not %s\n", argv[1]);
        return 2;
    }
    out.close();
    return out ? 0 : 1;
}
