// The fixed-size string type.
#include <gtest/gtest.h>

#include <string>

#include "text/danx.h"
#include "text/str.h"

namespace {

std::string text(const str& s) { return std::string(reinterpret_cast<const char*>(s.value), s.length); }

TEST(Str, StartsEmptyAndAssignsTexts) {
    str s;
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.value[0], 0);
    EXPECT_EQ(s.tmp[0], 0);
    s = "hello";
    EXPECT_EQ(text(s), "hello");
    EXPECT_EQ(s.value[5], 0);
    str t;
    t = s;
    EXPECT_EQ(text(t), "hello");
    t = "";
    EXPECT_EQ(t.length, 0);
}

TEST(Str, TextLongerThanTheBufferIsCut) {
    std::string big(400, 'q');
    str s;
    s = big.c_str();
    EXPECT_EQ(s.length, 255);
    EXPECT_EQ(s.value[255], 0);
    str copy(s);
    EXPECT_EQ(copy.length, 255);
}

TEST(Str, SubstringsOfATypicalOperand) {
    str hl("hl+");
    EXPECT_EQ(text(hl.end(1)), "+");
    EXPECT_EQ(text(hl.hack(1)), "hl");
    str paren("(hl)");
    EXPECT_EQ(text(paren.left(1)), "(");
    EXPECT_EQ(text(paren.right(1)), "hl)");
    EXPECT_EQ(text(paren.right(1).hack(1)), "hl");
    EXPECT_EQ(text(paren.mid(1, 3)), "hl");
}

TEST(Str, BoundsAreClampedToTheLength) {
    str s("abcdef");
    EXPECT_EQ(text(s.left(0)), "");
    EXPECT_EQ(text(s.right(6)), "");
    EXPECT_EQ(text(s.hack(6)), "");
    EXPECT_EQ(text(s.end(0)), "");
    EXPECT_EQ(text(s.left(1000)), "abcdef");
    EXPECT_EQ(text(s.end(1000)), "abcdef");
    EXPECT_EQ(text(s.right(1000)), "");
    EXPECT_EQ(text(s.hack(1000)), "");
    EXPECT_EQ(text(s.mid(2, 1000)), "cdef");
    EXPECT_EQ(text(s.mid(5, 2)), "");    // boundl clamped to boundr
    EXPECT_EQ(text(s.mid(900, 1000)), "");
    str empty;
    EXPECT_EQ(empty.left(3).length, 0);
    EXPECT_EQ(empty.right(3).length, 0);
    EXPECT_EQ(empty.mid(1, 3).length, 0);
    EXPECT_EQ(empty.hack(3).length, 0);
    EXPECT_EQ(empty.end(3).length, 0);
}

TEST(Str, ReceiverKeepsItsTextAndTmpHoldsTheLastResult) {
    str s("Hello");
    str r = s.left(3);
    EXPECT_EQ(r.tmp[0], 0);
    EXPECT_STREQ(reinterpret_cast<char*>(s.tmp), "Hel");
    EXPECT_EQ(text(s), "Hello");
    s.end(2);  // end works without tmp
    EXPECT_STREQ(reinterpret_cast<char*>(s.tmp), "Hel");
    s.lower();
    EXPECT_STREQ(reinterpret_cast<char*>(s.tmp), "hello");
    EXPECT_EQ(text(s), "Hello");
}

TEST(Str, CaseChangesOnlyAsciiLetters) {
    str s("AbZ[@`az{\xC4\xE4");
    EXPECT_EQ(text(s.lower()), "abz[@`az{\xC4\xE4");
    EXPECT_EQ(text(s.upper()), "ABZ[@`AZ{\xC4\xE4");
}

TEST(Str, NumberConversionSetsInvalid) {
    str n("$ff");
    EXPECT_EQ(n.toint(), 255);
    EXPECT_EQ(invalid, 0);
    str bad("zz");
    EXPECT_EQ(bad.toint(), 0);
    EXPECT_EQ(invalid, 1);
    str neg("-1");
    EXPECT_EQ(neg.touint(), 65535);
    EXPECT_EQ(invalid, 0);
    const struct {
        const char* text;
        float value;
    } floats[] = {{"2.5", 2.5f}, {" -1.5e2x", -150.0f}, {"0x10", 0.0f}, {"inf", 0.0f}, {"nan", 0.0f}};
    for (const auto& c : floats) EXPECT_FLOAT_EQ(str(c.text).tofloat(), c.value) << c.text;
}

TEST(Str, SearchesReturnIndexOrMinusOne) {
    str s("abcabc");
    EXPECT_EQ(s.strin("ca"), 2);
    EXPECT_EQ(s.strin(str("x")), -1);
    EXPECT_EQ(s.chrin('c'), 2);
    EXPECT_EQ(s.chrin('z'), -1);
    EXPECT_EQ(s.chrin(0), -1);
    EXPECT_EQ(s.setin("xc"), 2);
    EXPECT_EQ(s.setin("xyz"), -1);
    EXPECT_EQ(s.setout("ab"), 2);
    EXPECT_EQ(s.setout("abc"), -1);
}

}  // namespace
