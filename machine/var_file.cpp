// TI-86 variable files: reading and writing the layout of var_file.h.
#include "machine/var_file.h"

#include <cstring>

namespace {

constexpr char signature[] = "**TI86**\x1A\x0A";  // and a zero byte: 11 in all
constexpr size_t signature_size = 11;
constexpr size_t comment_size = 42;
constexpr size_t data_start = signature_size + comment_size + 2;  // 55
constexpr size_t checksum_size = 2;
constexpr uint16_t entry_header = 12;  // data length, type, name length, 8-byte name
constexpr size_t name_field = 8;

// The extension of each type the TI-86 has; one table that both the file
// names and the tests read.
struct TypeName {
    uint8_t type;
    const char* extension;
};
constexpr TypeName type_names[] = {
    {0x00, "86n"},  // real number
    {0x01, "86c"},  // complex number
    {0x02, "86v"},  // real vector
    {0x03, "86v"},  // complex vector
    {0x04, "86l"},  // real list
    {0x05, "86l"},  // complex list
    {0x06, "86m"},  // real matrix
    {0x07, "86m"},  // complex matrix
    {0x08, "86k"},  // real constant
    {0x09, "86k"},  // complex constant
    {0x0A, "86e"},  // equation
    {0x0C, "86s"},  // string
    {0x0D, "86d"},  // function graph database
    {0x0E, "86d"},  // polar
    {0x0F, "86d"},  // parametric
    {0x10, "86d"},  // differential equation
    {0x11, "86i"},  // picture
    {0x12, "86p"},  // program
    {0x17, "86w"},  // function window settings
    {0x18, "86w"},  // polar
    {0x19, "86w"},  // parametric
    {0x1A, "86w"},  // differential equation
    {0x1B, "86w"},  // saved window (ZRCL)
};

uint16_t word_at(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

void put_word(std::vector<uint8_t>& b, size_t value) {
    b.push_back(uint8_t(value));
    b.push_back(uint8_t(value >> 8));
}

uint16_t sum_of(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; i++) sum += p[i];
    return uint16_t(sum);
}

// Reads the entry at `at` of the data section [start, end) into *var and
// moves `at` past it; false with the fault when it does not fit.
bool read_entry(const std::vector<uint8_t>& b, size_t& at, size_t end, TI86_variable* var, std::string* fault) {
    if (end - at < 4) return *fault = "an entry is cut short", false;
    const size_t header = word_at(b, at);
    // The header counts the data length, type and name length (4 bytes) and
    // the name field, of at most 8 bytes.
    if (header < 5 || header > 4 + name_field) return *fault = "an entry has a damaged header", false;
    if (end - at < 2 + header + 2) return *fault = "an entry is cut short", false;
    const size_t length = word_at(b, at + 2);
    var->type = b[at + 4];
    const size_t name_length = b[at + 5];
    if (name_length < 1 || name_length > header - 4) return *fault = "an entry has a damaged name", false;
    var->name.assign(reinterpret_cast<const char*>(&b[at + 6]), name_length);
    at += 2 + header;
    if (word_at(b, at) != length) return *fault = "an entry has a damaged header", false;
    at += 2;
    if (end - at < length) return *fault = "an entry is cut short", false;
    var->data.assign(b.begin() + long(at), b.begin() + long(at + length));
    at += length;
    return true;
}

}  // namespace

bool TI86_is_var_file(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= signature_size && memcmp(bytes.data(), signature, signature_size) == 0;
}

bool TI86_read_var_file(const std::vector<uint8_t>& b, std::vector<TI86_variable>* out, std::string* fault) {
    out->clear();
    if (!TI86_is_var_file(b)) return *fault = "not a TI-86 variable file", false;
    if (b.size() < data_start) return *fault = "cut short", false;
    const size_t length = word_at(b, data_start - 2);
    if (b.size() < data_start + length + checksum_size) return *fault = "cut short", false;
    const size_t end = data_start + length;
    if (sum_of(&b[data_start], length) != word_at(b, end)) return *fault = "wrong checksum", false;
    std::vector<TI86_variable> vars;
    for (size_t at = data_start; at < end;) {
        TI86_variable var;
        if (!read_entry(b, at, end, &var, fault)) return false;
        vars.push_back(std::move(var));
    }
    if (vars.empty()) return *fault = "holds no variable", false;
    *out = std::move(vars);
    return true;
}

std::vector<uint8_t> TI86_var_file_bytes(const std::vector<TI86_variable>& vars, const std::string& comment) {
    std::vector<uint8_t> b(signature, signature + signature_size);
    std::string field = comment.substr(0, comment_size);
    field.resize(comment_size, '\0');
    b.insert(b.end(), field.begin(), field.end());
    std::vector<uint8_t> data;
    for (const TI86_variable& v : vars) {
        put_word(data, entry_header);
        put_word(data, v.data.size());
        data.push_back(v.type);
        const std::string name = v.name.substr(0, name_field);
        data.push_back(uint8_t(name.size()));
        std::string padded = name;
        padded.resize(name_field, ' ');
        data.insert(data.end(), padded.begin(), padded.end());
        put_word(data, v.data.size());
        data.insert(data.end(), v.data.begin(), v.data.end());
    }
    put_word(b, data.size());
    b.insert(b.end(), data.begin(), data.end());
    put_word(b, sum_of(data.data(), data.size()));
    return b;
}

const char* TI86_var_extension(uint8_t type) {
    for (const TypeName& t : type_names)
        if (t.type == type) return t.extension;
    return "86g";
}
