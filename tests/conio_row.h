// A row of the text console's grid as text, for the tests that read the
// screen back.
#pragma once

#include <string>

#include "host/conio.h"

// Cells from to `to` of row y, the blanks at the end dropped.
inline std::string conio_row(int y, int from = 1, int to = CONIO_COLUMNS) {
    std::string s;
    for (int x = from; x <= to; x++) s += conio_cell(x, y);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
