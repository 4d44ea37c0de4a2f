// The line editors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/debug.h"
#include "host/conio.h"
#include "host/graphhl.h"
#include "tests/monitor_fixture.h"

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

// The history and the cursor keys, through the keys of the console.
class Dgets2Keys : public Dgets2 {
protected:
    static constexpr int kUp = CONIO_KEY_UP, kDown = CONIO_KEY_DOWN, kLeft = CONIO_KEY_LEFT, kRight = CONIO_KEY_RIGHT;
    void SetUp() override {
        Dgets2::SetUp();
        dgets2_reset();
    }
    str type(const std::vector<int>& keys, long len = 255) {
        conio_use_memory("");
        for (int k : keys) conio_push_key(k);
        str s("stale");
        dgets2(&s, len);
        return s;
    }
    std::string screen(int y, int from, int to) {
        std::string r;
        for (int x = from; x <= to; x++) r += conio_cell(x, y);
        return r;
    }
};

TEST_F(Dgets2Keys, LeftAndRightMoveAndKeysGoInWhereTheCursorIs) {
    EXPECT_EQ(text(type({'a', 'b', 'c', kLeft, kLeft, 'X', kRight, 'Y', '\n'})), "aXbYc");
    EXPECT_EQ(screen(1, 1, 6), "aXbYc ");
    EXPECT_EQ(text(type({'a', 'b', 'c', kLeft, 8, '\n'})), "ac");  // Backspace erases before the cursor
    EXPECT_EQ(screen(2, 1, 4), "ac  ");
    EXPECT_EQ(text(type({kLeft, 'a', kLeft, kLeft, 8, 'b', kRight, kRight, 'c', '\n'})), "bac");
}

TEST_F(Dgets2Keys, EditingInsideALineThatWrapsKeepsTheScreenRight) {
    window(1, 1, 5, 4);  // five columns: the line takes three rows
    std::initializer_list<int> keys = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b',
                                       kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, 'X', '\n'};
    EXPECT_EQ(text(type(keys)), "0123X456789ab");
    EXPECT_EQ(screen(1, 1, 5), "0123X");
    EXPECT_EQ(screen(2, 1, 5), "45678");
    EXPECT_EQ(screen(3, 1, 5), "9ab  ");
}

TEST_F(Dgets2Keys, UpAndDownRecallTheLastLines) {
    type({'o', 'n', 'e', '\n'});
    type({'t', 'w', 'o', '\n'});
    type({'t', 'w', 'o', '\n'});  // the same line again is kept once
    EXPECT_EQ(text(type({kUp, '\n'})), "two");
    EXPECT_EQ(text(type({kUp, kUp, kUp, kUp, '\n'})), "one");  // stays at the oldest
    EXPECT_EQ(text(type({'x', kUp, kUp, kDown, '\n'})), "one");
    EXPECT_EQ(text(type({'d', 'r', kUp, kDown, 'y', '\n'})), "dry");  // back down to the line being typed
    EXPECT_EQ(text(type({kDown, 'z', '\n'})), "z");
    // A shorter recalled line leaves nothing of the longer one on the screen.
    window(1, 10, 80, 12);
    EXPECT_EQ(text(type({'l', 'o', 'n', 'g', 'e', 'r', kUp, '\n'})), "z");
    EXPECT_EQ(screen(10, 1, 6), "z     ");
}

TEST_F(Dgets2Keys, TheHistoryKeepsFiftyLines) {
    for (int i = 0; i < 51; i++) {
        conio_use_memory((std::to_string(i) + "\n").c_str());
        str s;
        dgets2(&s, 255);
    }
    std::vector<int> keys(60, kUp);
    keys.push_back('\n');
    conio_use_memory("");
    for (int k : keys) conio_push_key(k);
    str s;
    dgets2(&s, 255);
    EXPECT_EQ(text(s), "1");  // line 0 is gone
}

TEST_F(Dgets2Keys, ALineLongerThanTheLimitIsMarked) {
    EXPECT_EQ(text(read("abcd\n", 3)), "abc");
    EXPECT_TRUE(dgets2_too_long());
    EXPECT_EQ(text(read("abc\n", 3)), "abc");
    EXPECT_FALSE(dgets2_too_long());
    EXPECT_EQ(text(type({kUp, '\n'})), "abc");  // the refused line was not kept
    EXPECT_EQ(text(type({kUp, kUp, '\n'})), "abc");
}

// Keys dropped at the limit mark the line until a character is erased: the
// line on the screen is then one within the limit. Each case starts with
// "ok" in the history.
TEST_F(Dgets2Keys, ALineShortenedBackWithinTheLimitIsAccepted) {
    const struct {
        std::vector<int> keys;
        const char* line;
        bool too_long;
    } cases[] = {
        {{'a', 'b', 'c', 'd', 8, '\n'}, "ab", false},
        {{'a', 'b', 'c', 'd', 'e', 8, 'x', '\n'}, "abx", false},
        {{'a', 'b', 'c', 'd', kLeft, 8, '\n'}, "ac", false},  // erased inside the line
        {{'a', 'b', 'c', 'd', kLeft, kLeft, kLeft, 8, '\n'}, "abc", true},  // nothing before the cursor
        {{'a', 'b', 'c', 'd', 8, 'x', 'y', '\n'}, "abx", true},  // too long again
        {{'a', 'b', 'c', 'd', kUp, '\n'}, "ok", false},  // a recalled line stands on its own
        {{'a', 'b', 'c', 'd', kUp, kDown, '\n'}, "abc", true},  // the typed line keeps its mark
    };
    for (const auto& c : cases) {
        dgets2_reset();
        type({'o', 'k', '\n'});
        EXPECT_EQ(text(type(c.keys, 3)), c.line);
        EXPECT_EQ(dgets2_too_long(), c.too_long) << c.line;
        // An accepted line is kept, a refused one is not.
        EXPECT_EQ(text(type({kUp, '\n'})), c.too_long ? "ok" : c.line);
    }
}

class Dgets : public montest::Machine {
protected:
    str read(std::initializer_list<int> keys, long len = 76, long x = 32, long y = 472) {
        // Keys typed ahead: all in the buffer at once.
        for (int k : keys) montest::press(k);
        str s("stale");
        dgets(&s, len, x, y, 1, 0);
        return s;
    }
};

TEST_F(Dgets, EnterOrEscapeAloneGiveAnEmptyLine) {
    EXPECT_EQ(read({KEY_ENTER}).length, 0);
    EXPECT_EQ(read({KEY_ESC}).length, 0);
}

TEST_F(Dgets, BackspaceErasesTheGlyphInTheEraseColour) {
    montest::type({KEY_A, KEY_B, KEY_BKSPACE, KEY_C, KEY_ENTER});
    str s;
    dgets(&s, 76, 32, 472, 1, 0);
    EXPECT_EQ(s.length, 2);
    EXPECT_EQ(s.value[2], 0);
    EXPECT_EQ(s.value[0], 'a');
    EXPECT_EQ(s.value[1], 'c');
    // Cell 1 holds the C alone: drawing the C's glyph again adds nothing.
    const int before = montest::count_colour(40, 472, 48, 480, 1);
    EXPECT_GT(before, 0);
    putchr(40, 472, 'c', 1);
    EXPECT_EQ(montest::count_colour(40, 472, 48, 480, 1), before);
}

TEST_F(Dgets, LimitArrowsAndTab) {
    EXPECT_EQ(text(read({KEY_A, KEY_B, KEY_C, KEY_D, KEY_ENTER}, 3)), "abc");
    str s = read({KEY_UP, KEY_TAB, KEY_ENTER});
    ASSERT_EQ(s.length, 2);
    EXPECT_EQ(s.value[0], 1);
    EXPECT_EQ(s.value[1], 9);
}

TEST_F(Dgets, TypedAheadKeysAfterEnterAreDiscarded) {
    EXPECT_EQ(text(read({KEY_X, KEY_ENTER, KEY_Y, KEY_Z})), "x");
    EXPECT_EQ(key_ready, 0);
}

TEST_F(Dgets, CellsPastTheScreenEdgeAreKeptButNotDrawn) {
    // Frame buffer exactly 640 x 480: a draw past the edge would be caught
    // by the sanitizers and would mark the next row.
    str s = read({KEY_A, KEY_A, KEY_A, KEY_A, KEY_ENTER}, 76, 624, 472);
    EXPECT_EQ(s.length, 4);
    EXPECT_GT(montest::count_colour(624, 472, 640, 480, 1), 0);
    EXPECT_EQ(montest::count_colour(0, 472, 624, 480, 1), 0);
    // Erasing a character that was never drawn leaves the screen alone.
    std::memset(montest::frame + 472 * 640, 5, 8 * 640);
    s = read({KEY_A, KEY_BKSPACE, KEY_ENTER}, 76, 636, 472);
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(montest::count_colour(0, 472, 640, 480, 5), 8 * 640);
}

}  // namespace
