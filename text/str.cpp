// The fixed-size string type.
#include "text/str.h"

#include <cstdlib>
#include <cstring>

#include "text/danx.h"

namespace {

constexpr unsigned kCapacity = 255;

unsigned clamp(unsigned bound, unsigned limit) { return bound > limit ? limit : bound; }

const char* as_chars(const unsigned char* text) { return reinterpret_cast<const char*>(text); }

// The text built in tmp, as a new str.
str tmp_as_result(const str& s) {
    str result;
    result = s.tmp;
    return result;
}

// The bytes [from, to) of value, built in tmp.
str from_tmp(str& s, unsigned from, unsigned to) {
    unsigned n = to - from;
    std::memmove(s.tmp, s.value + from, n);
    s.tmp[n] = 0;
    return tmp_as_result(s);
}

// value with the 26 letters from `first` on moved by `shift`, built in tmp.
str case_mapped(str& s, unsigned char first, int shift) {
    for (unsigned i = 0; i < s.length; i++) {
        const unsigned char c = s.value[i];
        s.tmp[i] = (c >= first && c < first + 26) ? static_cast<unsigned char>(c + shift) : c;
    }
    s.tmp[s.length] = 0;
    return tmp_as_result(s);
}

short index_or_none(size_t index, unsigned length) {
    return index >= length ? short(-1) : short(index);
}

}  // namespace

str::str() : length(0) {
    tmp[0] = 0;
    value[0] = 0;
}

str::str(const char* text) : str() { *this = text; }

str::str(const str& other) : str() { *this = other; }

str& str::operator=(const char* text) {
    return *this = reinterpret_cast<const unsigned char*>(text);
}

str& str::operator=(const unsigned char* text) {
    // Never more than 255 characters: a longer text is cut, so value keeps
    // its terminator inside the buffer.
    unsigned n = 0;
    while (n < kCapacity && text[n]) n++;
    std::memmove(value, text, n);
    value[n] = 0;
    length = uint16_t(n);
    return *this;
}

str& str::operator=(const str& other) {
    if (this == &other) return *this;
    unsigned n = clamp(other.length, kCapacity);
    std::memcpy(value, other.value, n);
    value[n] = 0;
    length = uint16_t(n);
    return *this;
}

str str::left(unsigned int boundr) { return from_tmp(*this, 0, clamp(boundr, length)); }

str str::right(unsigned int boundl) { return from_tmp(*this, clamp(boundl, length), length); }

str str::mid(unsigned int boundl, unsigned int boundr) {
    boundr = clamp(boundr, length);
    boundl = clamp(clamp(boundl, length), boundr);
    return from_tmp(*this, boundl, boundr);
}

str str::hack(unsigned short bound) { return from_tmp(*this, 0, length - clamp(bound, length)); }

str str::end(unsigned short bound) {
    str result;
    result = value + (length - clamp(bound, length));
    return result;
}

str str::lower() { return case_mapped(*this, 'A', 'a' - 'A'); }

str str::upper() { return case_mapped(*this, 'a', 'A' - 'a'); }

short str::toint() { return datoi(as_chars(value)); }

unsigned short str::touint() { return static_cast<unsigned short>(datoi(as_chars(value))); }

float str::tofloat() {
    // Only the characters of a decimal number go to strtof, which on its own
    // would also read hexadecimal forms, "inf" and "nan".
    char decimal[256];
    const size_t n = std::strspn(as_chars(value), " \t+-0123456789.eE");
    std::memcpy(decimal, value, n);
    decimal[n] = 0;
    return std::strtof(decimal, nullptr);
}

short str::strin(str needle) { return strin(needle.value); }
short str::strin(const char* needle) {
    const char* hit = std::strstr(as_chars(value), needle);
    return hit ? short(hit - as_chars(value)) : short(-1);
}
short str::strin(const signed char* needle) { return strin(reinterpret_cast<const char*>(needle)); }
short str::strin(const unsigned char* needle) { return strin(as_chars(needle)); }

short str::chrin(unsigned char c) {
    const void* hit = std::memchr(value, c, length);
    return hit ? short(static_cast<const unsigned char*>(hit) - value) : short(-1);
}

short str::setin(str set) { return setin(set.value); }
short str::setin(const char* set) { return index_or_none(std::strcspn(as_chars(value), set), length); }
short str::setin(const signed char* set) { return setin(reinterpret_cast<const char*>(set)); }
short str::setin(const unsigned char* set) { return setin(as_chars(set)); }

short str::setout(str set) { return setout(set.value); }
short str::setout(const char* set) { return index_or_none(std::strspn(as_chars(value), set), length); }
short str::setout(const signed char* set) { return setout(reinterpret_cast<const char*>(set)); }
short str::setout(const unsigned char* set) { return setout(as_chars(set)); }
