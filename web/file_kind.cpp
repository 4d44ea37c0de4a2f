// What a file that the user gave the page is, by its contents, whatever its
// name: a TI-86 variable file by its signature, a saved state by holding
// all 24 pages of memory, a ROM image by its exact size. The page refuses
// anything else, naming the file, before it touches the calculator.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/ti86.h"
#include "machine/var_file.h"

namespace {

enum file_kind { kind_refused = 0, kind_rom = 1, kind_state = 2, kind_variable = 3 };

std::string refusal;  // why the last file was refused

std::vector<uint8_t> read_all(const char* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path, "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        fclose(f);
    }
    return bytes;
}

std::string bytes_text(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

extern "C" {

// The kind of the file at path (in the page's folder), by its contents;
// want is the kind the user asked for (0 for a dropped file: any kind).
// A file asked for as a ROM image is one whatever its size but 0, as the
// program takes it; 0 when refused, with the reason in web_file_refusal.
EMSCRIPTEN_KEEPALIVE int web_file_kind(const char* path, int want) {
    const std::vector<uint8_t> bytes = read_all(path);
    const size_t n = bytes.size();
    int kind = kind_refused;
    if (want == kind_rom && n == 0) {
        refusal = "0 bytes; a TI-86 ROM image has " + bytes_text(TI86_ROM_SIZE);  // as the program says
        return kind_refused;
    }
    if (want == kind_rom)
        kind = kind_rom;
    else if (TI86_is_var_file(bytes))
        kind = kind_variable;
    else if (n >= TI86_MEMORY_SIZE)
        kind = kind_state;
    else if (n == TI86_ROM_SIZE)
        kind = kind_rom;
    if (kind != kind_refused && (want == 0 || want == kind)) return kind;
    const std::string state = "a saved state has " + bytes_text(TI86_MEMORY_SIZE) + " or more";
    if (want == kind_state)
        refusal = bytes_text(n) + ", " + state;
    else
        refusal = bytes_text(n) + ": not a ROM image (" + bytes_text(TI86_ROM_SIZE) + "), a saved state (" +
                  bytes_text(TI86_MEMORY_SIZE) + " or more) or a TI-86 variable file";
    return kind_refused;
}

EMSCRIPTEN_KEEPALIVE const char* web_file_refusal() { return refusal.c_str(); }

}  // extern "C"
