// str: a fixed-size string of at most 255 characters that uses no heap.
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

    str left(unsigned int boundr);
    str right(unsigned int boundl);
    str mid(unsigned int boundl, unsigned int boundr);
    str hack(unsigned short bound);
    str end(unsigned short bound);
    str lower();
    str upper();
    short toint();
    unsigned short touint();
};
