// Prints the README's table of the calculator's keys from the key table:
// each key as the picture lays them out, top to bottom, with the PC key
// that stands for it, how a key script names it, and the built-in ROM's
// 2nd function and ALPHA letter.
//
//   keytable                  prints the table (Markdown)
//   keytable --check FILE     fails when FILE does not hold it as printed
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "machine/keypad_table.h"

namespace {

// The keys in the picture's order: row by row, the cursor pad after row 2.
std::vector<const TI86_key*> picture_order() {
    std::vector<const TI86_key*> keys;
    auto add = [&keys](int row, int col_count) {
        for (int col = 0; col < col_count; col++)
            if (const TI86_key* k = TI86_key_at(row, col)) keys.push_back(k);
    };
    for (int row = 0; row < TI86_KEY_ROWS; row++) {
        if (row == 3) add(TI86_KEY_CURSOR_PAD, 4);
        add(row, TI86_KEY_COLS);
    }
    return keys;
}

// "`7` or `{7}`", "`{STO>}` or `{STO}`".
std::string script_names(const TI86_key& k) {
    std::string out;
    auto add = [&](const std::string& name) { out += (out.empty() ? "`" : " or `") + name + "`"; };
    if (k.character) add(std::string(1, k.character));
    add(std::string("{") + k.legend + "}");
    if (*k.also) add(std::string("{") + k.also + "}");
    return out;
}

// A table cell: a vertical bar would end it.
std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

std::vector<std::string> table() {
    std::vector<std::string> lines = {"| Calculator key | PC key | In a key script | 2nd | ALPHA |",
                                      "|---|---|---|---|---|"};
    for (const TI86_key* k : picture_order())
        lines.push_back("| " + cell(k->legend) + " | " + cell(k->pc_name) + " | " + cell(script_names(*k)) + " | " +
                        cell(k->second) + " | " + std::string(k->letter ? 1 : 0, k->letter) + " |");
    return lines;
}

// 0 when the file holds the table line for line, from its header on.
int check(const char* file) {
    std::ifstream in(file);
    if (!in) {
        fprintf(stderr, "keytable: cannot read %s\n", file);
        return 1;
    }
    std::vector<std::string> text;
    for (std::string line; std::getline(in, line);) text.push_back(line);
    const std::vector<std::string> want = table();
    size_t at = 0;
    while (at < text.size() && text[at] != want[0]) at++;
    if (at == text.size()) {
        fprintf(stderr, "%s: no table of keys (a line \"%s\"); keytable prints it\n", file, want[0].c_str());
        return 1;
    }
    for (size_t i = 0; i < want.size(); i++) {
        const std::string found = at + i < text.size() ? text[at + i] : "";
        if (found != want[i]) {
            fprintf(stderr, "%s:%zu: the table of keys differs from the key table\n  found:    %s\n  expected: %s\n",
                    file, at + i + 1, found.c_str(), want[i].c_str());
            return 1;
        }
    }
    const size_t after = at + want.size();
    if (after < text.size() && !text[after].empty() && text[after][0] == '|') {
        fprintf(stderr, "%s:%zu: the table of keys has a row the key table lacks: %s\n", file, after + 1,
                text[after].c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        for (const std::string& line : table()) printf("%s\n", line.c_str());
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "--check") == 0) return check(argv[2]);
    fprintf(stderr, "usage: keytable [--check FILE]\n");
    return 2;
}
