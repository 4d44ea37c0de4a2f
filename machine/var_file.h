// TI-86 variable files (.86n, .86p, .86g, ...): the layout that computer
// link software stores variables in, and that the link peer sends from and
// receives into.
//
//   offset  size  field
//   0       8     signature "**TI86**"
//   8       3     1A 0A 00
//   11      42    comment, zero-ended or padded with spaces
//   53      2     n, the length of the data section
//   55      n     the entries, one after another
//   55+n    2     checksum: the low 16 bits of the sum of the data section
//
// An entry: a word that counts the header bytes after it (12: the data
// length, type, name length and an 8-byte name field), the data length, the
// type, the name length, the name padded with spaces, the data length
// again, then the data. A file of one entry is named after its type
// (A.86n); a group (.86g) holds several. The data is passed through as it
// is: nothing here needs to understand a program or a list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TI86_variable {
    uint8_t type = 0;
    std::string name;  // 1 to 8 bytes, as the calculator spells it
    std::vector<uint8_t> data;
};

constexpr uint8_t TI86_VAR_REAL = 0x00;
constexpr size_t TI86_VAR_NAME_MAX = 8;
// The largest file: the header, 65,535 bytes of entries and the checksum.
constexpr size_t TI86_VAR_FILE_MAX = 55 + 0xFFFF + 2;

// True when `bytes` begins with the signature: a variable file, as opposed
// to a ROM image or a saved state, whatever its name.
bool TI86_is_var_file(const std::vector<uint8_t>& bytes);

// Reads the entries of a variable file. On a fault returns false with what
// is wrong in *fault ("not a TI-86 variable file", "cut short", "wrong
// checksum", ...), and *out is left empty.
bool TI86_read_var_file(const std::vector<uint8_t>& bytes, std::vector<TI86_variable>* out, std::string* fault);

// The bytes of a file holding `vars`, with `comment` (cut to 42 bytes).
std::vector<uint8_t> TI86_var_file_bytes(const std::vector<TI86_variable>& vars, const std::string& comment);

// The file name extension of a type, without the dot ("86n"); "86g" for a
// file of several entries.
const char* TI86_var_extension(uint8_t type);
