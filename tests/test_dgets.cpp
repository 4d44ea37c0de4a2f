// The line editors.
#include <gtest/gtest.h>

#include <string>

#include "debugger/debug.h"
#include "host/conio.h"

namespace {

std::string text(const str& s) { return std::string(reinterpret_cast<const char*>(s.value), s.length); }

class Dgets2 : public ::testing::Test {
protected:
    void SetUp() override { conio_reset(); }
    str read(const char* keys, long len = 255) {
        conio_use_memory(keys);
        str s("stale");
        dgets2(&s, len);
        return s;
    }
};

TEST_F(Dgets2, EnterOrEscapeAloneGiveAnEmptyLine) {
    EXPECT_EQ(read("\n").length, 0);
    EXPECT_EQ(read("\x1b").length, 0);
    EXPECT_EQ(std::string(conio_output()), "\r\n\r\n");
}

TEST_F(Dgets2, BackspaceErasesAndEchoes) {
    str s = read("AB\bC\n");
    EXPECT_EQ(text(s), "AC");
    EXPECT_EQ(s.value[2], 0);
    EXPECT_EQ(std::string(conio_output()), "AB\b \bC\r\n");
    EXPECT_EQ(conio_cell(1, 1), 'A');
    EXPECT_EQ(conio_cell(2, 1), 'C');
}

TEST_F(Dgets2, BackspaceOnAnEmptyLineWritesNothing) {
    EXPECT_EQ(text(read("\b\bx\n")), "x");
    EXPECT_EQ(std::string(conio_output()), "x\r\n");
}

TEST_F(Dgets2, TheLimitDropsKeysAndTabNeverEnters) {
    EXPECT_EQ(text(read("ABCD\n", 3)), "ABC");
    EXPECT_EQ(text(read("a\tb\n")), "ab");
    EXPECT_EQ(read(std::string(300, 'z').append("\n").c_str(), 1000).length, 255);
}

TEST_F(Dgets2, EscapeKeepsWhatWasTyped) { EXPECT_EQ(text(read("hi\x1b")), "hi"); }

}  // namespace
