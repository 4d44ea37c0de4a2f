// str (placeholder).
#include "text/str.h"

#include <cstring>

str::str() : length(0) { tmp[0] = 0; value[0] = 0; }
str::str(const char* text) : str() { *this = text; }
str::str(const str& other) : str() { *this = other; }
str& str::operator=(const char* text) { return *this = reinterpret_cast<const unsigned char*>(text); }
str& str::operator=(const unsigned char* text) {
    size_t n = 0;
    while (n < 255 && text[n]) { value[n] = text[n]; n++; }
    value[n] = 0;
    length = uint16_t(n);
    return *this;
}
str& str::operator=(const str& other) {
    std::memcpy(value, other.value, other.length + 1u);
    length = other.length;
    return *this;
}
str str::left(unsigned int) { return str(); }
str str::right(unsigned int) { return str(); }
str str::mid(unsigned int, unsigned int) { return str(); }
str str::hack(unsigned short) { return str(); }
str str::end(unsigned short) { return str(); }
str str::lower() { return *this; }
str str::upper() { return *this; }
short str::toint() { return 0; }
unsigned short str::touint() { return 0; }
