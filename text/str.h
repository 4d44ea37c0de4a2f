// str: a fixed-size string of at most 255 characters that uses no heap.
//
// `value` holds the text and its terminator, `length` the number of
// characters before it. The substring and case operations build their
// result in the receiver's `tmp` and return it as a new str, leaving the
// receiver's text alone. A text longer than 255 characters is cut at 255.
#pragma once

#include <cstdint>

struct str {
    unsigned char tmp[256];
    unsigned char value[256];
    uint16_t length;

    str();
    str(const char* text);
    str& operator=(const char* text);
    str& operator=(const unsigned char* text);
    str& operator=(const str& other);
    str(const str& other);

    // Bounds beyond the text count as its length.
    str left(unsigned int boundr);                      // the first boundr characters
    str right(unsigned int boundl);                     // all but the first boundl
    str mid(unsigned int boundl, unsigned int boundr);  // characters boundl to boundr - 1
    str hack(unsigned short bound);                     // all but the last bound
    str end(unsigned short bound);                      // the last bound characters
    str lower();
    str upper();

    // datoi of the text; sets `invalid` as datoi does.
    short toint();
    unsigned short touint();
    float tofloat();

    // Index of the first occurrence of a text, or -1.
    short strin(str needle);
    short strin(const char* needle);
    short strin(const signed char* needle);
    short strin(const unsigned char* needle);
    // Index of the first c, or -1.
    short chrin(unsigned char c);
    // Index of the first character in (setin) or not in (setout) the set,
    // or -1 when there is none.
    short setin(str set);
    short setin(const char* set);
    short setin(const signed char* set);
    short setin(const unsigned char* set);
    short setout(str set);
    short setout(const char* set);
    short setout(const signed char* set);
    short setout(const unsigned char* set);
};
