// The argument splitter and the number reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text/danx.h"

namespace {

std::vector<std::string> split(const std::string& line) {
    atoarg(reinterpret_cast<const unsigned char*>(line.c_str()));
    std::vector<std::string> out;
    for (unsigned i = 0; i < aargc; i++) out.emplace_back(reinterpret_cast<char*>(aargv[i]));
    return out;
}

using Args = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Args args;
};

TEST(Atoarg, TableOfLines) {
    const SplitCase cases[] = {
        {"", {}},
        {"     ", {}},
        {"a  b   c", {"a", "b", "c"}},
        {"  lead trail  ", {"lead", "trail"}},
        {"a\tb", {"a\tb"}},
        {"\"\"", {""}},
        {"x \"\" y", {"x", "", "y"}},
        {"\"two words\" next", {"two words", "next"}},
        {"'it \"is\"' z", {"it \"is\"", "z"}},
        {"\"quoted\"tail more", {"quoted", "more"}},
        {"\"open to the end", {"open to the end"}},
        {"'open single", {"open single"}},
        {"half\\ half", {"half half"}},
        {"\\n\\r\\b", {"\n\r\b"}},
        {"\\\"\\'\\\\", {"\"'\\"}},
        {"\\q", {"q"}},
        {"end\\", {"end"}},
        {"a end\\", {"a", "end"}},
        {"\"esc\\\"aped\"", {"esc\"aped"}},
    };
    for (const SplitCase& c : cases) {
        danx_reset();
        EXPECT_EQ(split(c.line), c.args) << "line: " << c.line;
    }
}

TEST(Atoarg, QuotedSectionInsideAWordKeepsTheWordTogether) {
    danx_reset();
    Args got = split("ab\"c d\"ef g");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].substr(0, 2), "ab");
    EXPECT_EQ(got[0].substr(got[0].size() - 2), "ef");
    EXPECT_EQ(got[0].size(), 5u);  // one position stands in for the section
    EXPECT_EQ(got[1], "g");
}

TEST(Atoarg, RowsBeyondTheCountKeepTheirContents) {
    danx_reset();
    split("one two three");
    split("four");
    EXPECT_EQ(aargc, 1u);
    EXPECT_STREQ(reinterpret_cast<char*>(aargv[0]), "four");
    EXPECT_STREQ(reinterpret_cast<char*>(aargv[1]), "two");
}

TEST(Atoarg, OneHundredTwentyEightWordsFillTheTable) {
    danx_reset();
    std::string line;
    for (int i = 0; i < 128; i++) line += (i ? " " : "") + std::string(1, char('a' + i % 26));
    ASSERT_EQ(line.size(), 255u);
    Args got = split(line);
    ASSERT_EQ(got.size(), 128u);
    EXPECT_EQ(got[127], std::string(1, char('a' + 127 % 26)));
}

TEST(Atoarg, MoreWordsThanRowsAreDropped) {
    danx_reset();
    std::string line;
    for (int i = 0; i < 200; i++) line += "w ";
    EXPECT_EQ(split(line).size(), 128u);
}

TEST(Atoarg, LongArgumentIsCutToItsRow) {
    danx_reset();
    std::string longword(300, 'x');
    Args got = split(longword + " next");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::string(127, 'x'));
    EXPECT_EQ(got[1], "next");
    EXPECT_EQ(aargv[0][127], 0);
    EXPECT_TRUE(aarg_cut);
    split(std::string(127, 'y') + " " + std::string(127, 'z'));  // rows filled, nothing cut
    EXPECT_FALSE(aarg_cut);
}

// A text, the number a parser reads from it and the invalid flag it leaves.
struct NumberCase {
    const char* text;
    long result;
    int invalid;
};

// Each case read by parse, with invalid set to 7 first so that a parser that
// leaves the flag alone shows.
template <typename Parse, size_t N>
void expect_numbers(Parse parse, const NumberCase (&cases)[N]) {
    for (const NumberCase& c : cases) {
        invalid = 7;
        EXPECT_EQ(parse(c.text), c.result) << "text: " << c.text;
        EXPECT_EQ(invalid, c.invalid) << "text: " << c.text;
    }
}

TEST(Datoi, TableOfTexts) {
    const NumberCase cases[] = {
        {"255", 255, 0},      {"$ff", 255, 0},      {"$FF", 255, 0},     {"%101", 5, 0},
        {"-1", -1, 0},        {"-$1", -1, 0},       {"- 1", -1, 0},      {"65535", -1, 0},
        {"65536", 0, 0},      {"40000", -25536, 0}, {"", 0, 0},          {"-", 0, 0},
        {"$", 0, 0},          {"%", 0, 0},          {"   ", 0, 0},       {" \t 12", 12, 0},
        {"'A'", 65, 0},       {"'A'xyz", 65, 0},    {"'AB'", 0, 1},      {"'", 0, 1},
        {"''", 0, 1},         {"'''", 39, 0},       {"-'A'", -65, 0},    {"'\xff'", -1, 0},
        {"'\x80'", -128, 0},  {"12 ", 0, 1},        {"1a", 0, 1},        {"0x10", 0, 1},
        {"$g", 0, 1},         {"%2", 0, 1},         {"007", 7, 0},       {"$ffff", -1, 0},
        {"$12345", 0x2345, 0}, {"--1", 0, 1},       {"-$8000", -32768, 0}, {"$aBcD", short(0xABCD), 0},
    };
    expect_numbers(datoi, cases);
}

TEST(DatoiTyped, AMarkWithoutDigitsIsNoNumber) {
    const NumberCase cases[] = {
        {"-", 0, 1},  {"$", 0, 1},   {"%", 0, 1},  {"-$", 0, 1},  {"- ", 0, 1},   {" $", 0, 1},
        {"", 0, 0},   {"$0", 0, 0},  {"%1", 1, 0}, {"-1", -1, 0}, {"-'a'", -97, 0}, {"$g", 0, 1},
    };
    expect_numbers(datoi_typed, cases);
}

TEST(DatoiWhole, TheNumberAsTypedWithoutTheWrap) {
    const NumberCase cases[] = {
        {"$10000", 0x10000, 0},
        {"70000", 70000, 0},
        {"-70000", -70000, 0},
        {"$ffff", 0xFFFF, 0},
        {"-1", -1, 0},
        {"%10000000000000000", 0x10000, 0},
        {"'a'", 97, 0},
        {"99999999999999", 0x7FFFFFFF, 0},
        {"-$ffffffffff", -0x7FFFFFFF, 0},
        {"$", 0, 1},
        {"12x", 0, 1},
        {"", 0, 0},
    };
    expect_numbers(datoi_whole, cases);
}

TEST(Datol, DecimalAndHexadecimal) {
    const NumberCase cases[] = {
        {"100000", 100000, 0}, {"-5", -5, 0}, {"0x1F", 31, 0}, {"0XfF", 255, 0},      {"  - 0x10", -16, 0},
        {"$10", 0, 1},         {"12z", 0, 1}, {"", 0, 0},      {"4294967295", -1, 0}, {"0x7fffffff", 0x7fffffffL, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(datol(c.text), c.result) << c.text;
        EXPECT_EQ(invalid, c.invalid) << c.text;
    }
}

TEST(Fgetw, ReadsWordsUpToBlanksAndLineEnds) {
    FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    std::fputs("ab cd\r\nlongword", fp);
    std::rewind(fp);
    unsigned char w[16];
    EXPECT_EQ(fgetw(w, 8, fp), 4);  // a, b and the blank, plus one
    EXPECT_STREQ(reinterpret_cast<char*>(w), "ab");
    EXPECT_EQ(fgetw(w, 8, fp), 4);
    EXPECT_STREQ(reinterpret_cast<char*>(w), "cd");
    EXPECT_EQ(fgetw(w, 8, fp), 2);  // the LF alone: an empty word
    EXPECT_STREQ(reinterpret_cast<char*>(w), "");
    EXPECT_EQ(fgetw(w, 4, fp), 5);  // the limit stops the word
    EXPECT_STREQ(reinterpret_cast<char*>(w), "long");
    EXPECT_EQ(fgetw(w, 8, fp), 0);  // the file ends inside the word
    std::fclose(fp);
    EXPECT_EQ(fgetw(w, 8, nullptr), 0);
}

}  // namespace
