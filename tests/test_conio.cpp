// The text console's cell grid, windows, LF/CR, scrolling, keys and the
// batch transcript, all in memory.
#include <gtest/gtest.h>

#include <string>

#include "host/conio.h"
#include "tests/conio_row.h"

namespace {

std::string row(int y, int from = 1, int to = CONIO_COLUMNS) { return conio_row(y, from, to); }

class Conio : public ::testing::Test {
protected:
    void SetUp() override { conio_reset(); }
};

TEST_F(Conio, LineFeedKeepsTheColumnAndCarriageReturnGoesBack) {
    cprintf("ab\ncd\r\nef");
    EXPECT_EQ(row(1), "ab");
    EXPECT_EQ(row(2), "  cd");
    EXPECT_EQ(row(3), "ef");
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 3);
}

TEST_F(Conio, WindowPositionsAreRelativeAndClrscrClearsOnlyTheWindow) {
    cprintf("outside");
    window(11, 5, 20, 7);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    cprintf("X\n\rY");
    EXPECT_EQ(conio_cell(11, 5), 'X');
    EXPECT_EQ(conio_cell(11, 6), 'Y');
    gotoxy(3, 2);
    EXPECT_EQ(wherex(), 3);
    putch('Z');
    EXPECT_EQ(conio_cell(13, 6), 'Z');
    gotoxy(11, 1);  // outside the window: ignored
    EXPECT_EQ(wherex(), 4);
    clrscr();
    EXPECT_EQ(conio_cell(11, 5), ' ');
    EXPECT_EQ(row(1), "outside");
}

TEST_F(Conio, OutputPastTheLastRowScrollsOnlyTheWindow) {
    window(1, 1, 80, 2);
    cprintf("top");
    window(1, 3, 80, 5);
    cprintf("one\n\rtwo\n\rthree\n\rfour");
    EXPECT_EQ(row(1), "top");
    EXPECT_EQ(row(3), "two");
    EXPECT_EQ(row(4), "three");
    EXPECT_EQ(row(5), "four");
    EXPECT_EQ(row(6), "");
    EXPECT_EQ(wherey(), 3);
}

TEST_F(Conio, TextWrapsAtTheWindowEdgeAndBackspaceStepsBack) {
    window(5, 1, 8, 3);
    cprintf("abcdef");
    EXPECT_EQ(row(1, 5, 8), "abcd");
    EXPECT_EQ(row(2, 5, 8), "ef");
    cprintf("\b\bXY");
    EXPECT_EQ(row(2, 5, 8), "XY");
    EXPECT_EQ(conio_cell(9, 1), ' ');
}

TEST_F(Conio, BadWindowsAreIgnored) {
    window(10, 10, 20, 20);
    window(0, 1, 10, 10);
    window(5, 5, 4, 10);
    window(1, 1, 81, 25);
    cprintf("Q");
    EXPECT_EQ(conio_cell(10, 10), 'Q');
}

TEST_F(Conio, KeysComeFromMemoryAndThenTheInputEnds) {
    conio_use_memory("a\n");
    conio_open();
    EXPECT_EQ(getkey(), 'a');
    EXPECT_EQ(getkey(), 13);
    EXPECT_FALSE(conio_input_ended());
    EXPECT_EQ(getkey(), 27);
    EXPECT_TRUE(conio_input_ended());
    EXPECT_EQ(getkey(), 27);
    conio_close();
}

TEST_F(Conio, TranscriptEndsLinesAtLineFeedsAndPlacedCursors) {
    conio_use_memory("");
    conio_open();
    window(1, 1, 79, 2);
    cprintf("dump 1\n\rdump 2");
    window(1, 3, 79, 25);
    cprintf(">s");
    putch(8);
    cprintf("t\r\n");
    gotoxy(1, 1);
    cprintf("msg\n\r");
    conio_close();
    EXPECT_STREQ(conio_transcript(), "dump 1\ndump 2\n>t\nmsg\n");
}

TEST_F(Conio, BreakRequestIsReadOnce) {
    EXPECT_FALSE(conio_break_requested());
    conio_request_break();
    EXPECT_TRUE(conio_break_requested());
    EXPECT_FALSE(conio_break_requested());
}

}  // namespace
