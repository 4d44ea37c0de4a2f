// Writes the manual page lorvane.1: its synopsis, options and keys are the
// program's own usage text, row by row, so the two never disagree.
//
//   mkman OUT.1 VERSION
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"

namespace {

// Text for roff: a backslash printed as one, a minus that starts a word
// (an option) as a minus rather than a hyphen, and a line start that roff
// would take for a request guarded.
std::string roff(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        const bool word_start = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '-';
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && word_start)
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// "-h, --help, /?" in bold, a value such as "FILE" or "N" in italics.
std::string option_names(const std::string& names) {
    std::string out;
    size_t at = 0;
    while (at < names.size()) {
        size_t end = names.find(' ', at);
        if (end == std::string::npos) end = names.size();
        std::string word = names.substr(at, end - at);
        std::string comma;
        if (!word.empty() && word.back() == ',') {
            word.pop_back();
            comma = ",";
        }
        const bool value = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
        if (!out.empty()) out += " ";
        out += (value ? "\\fI" : "\\fB") + roff(word) + "\\fR" + comma;
        at = end + 1;
    }
    return out;
}

void trim_front(std::string& line) { line.erase(0, line.find_first_not_of(' ')); }

void write_page(FILE* out, const char* version) {
    fprintf(out, ".TH LORVANE 1 \"\" \"Lorvane %s\" \"User Commands\"\n", version);
    fputs(".SH NAME\nlorvane \\- emulator of the TI-86 graphing calculator\n", out);

    std::string synopsis = TI86_usage_synopsis;
    const size_t space = synopsis.find(' ');
    fprintf(out, ".SH SYNOPSIS\n.B %s\n%s\n", roff(synopsis.substr(0, space)).c_str(),
            roff(synopsis.substr(space + 1)).c_str());

    fputs(
        ".SH DESCRIPTION\n"
        "Lorvane loads the TI-86's ROM image (or a saved state), runs its Z80 with the calculator's\n"
        "page switching, ports, keypad and 200 Hz interrupt, and shows the 128 x 64 LCD inside a\n"
        "picture of the calculator in a window. The PC keyboard is the keypad; the picture shows\n"
        "which PC key stands for each calculator key. Two debuggers are built in: a console\n"
        "debugger on the terminal and a graphic-mode monitor.\n"
        ".PP\n"
        "No TI-86 ROM comes with Lorvane: it ships a small calculator ROM of its own, so that it\n"
        "runs out of the box. Put the dump of your own calculator in its place to run the real thing.\n",
        out);

    fputs(".SH OPTIONS\n", out);
    for (const TI86_usage_row& row : TI86_usage_rows())
        fprintf(out, ".TP\n%s\n%s\n", option_names(row.names).c_str(), roff(row.help).c_str());
    fputs(".PP\n", out);
    bool first = true;
    for (const char* note : TI86_usage_notes()) {
        std::string line = note;
        trim_front(line);
        fprintf(out, "%s%s\n", first ? "" : ".br\n", roff(line).c_str());
        first = false;
    }

    fputs(
        ".SH FILES\n"
        ".TP\n.I ti86.sta\n"
        "The saved state, written when a run ends normally and resumed at the next start.\n"
        ".TP\n.I ti86.rom\n"
        "The ROM image loaded when there is no saved state (another with \\fB\\-rom\\fR \\fIFILE\\fR).\n"
        ".TP\n.I lcd.pcx\n"
        "The picture of the calculator around the LCD.\n"
        ".PP\n"
        "Started in a folder that holds \\fIlcd.pcx\\fR, Lorvane reads and writes all three there.\n"
        "Otherwise, when they lie beside the program (a build's run folder), it uses that folder.\n"
        "Otherwise the installed program reads \\fIlcd.pcx\\fR and the built-in \\fIti86.rom\\fR\n"
        "from the install's data folder (\\fIshare/lorvane\\fR beside its \\fIbin\\fR folder) and keeps\n"
        "\\fIti86.sta\\fR in \\fI$XDG_DATA_HOME/lorvane\\fR, by default \\fI~/.local/share/lorvane\\fR;\n"
        "a \\fIti86.rom\\fR put there is loaded in place of the built-in one.\n"
        "A line on standard error says which folders are in use.\n"
        "Screenshots and recordings, \\fIlorvane\\-NNNN.png\\fR and \\fIlorvane\\-NNNN.gif\\fR, go to\n"
        "the current folder.\n",
        out);

    fputs(
        ".SH ENVIRONMENT\n"
        ".TP\n.B XDG_DATA_HOME\n"
        "The folder above the installed program's folder for the state (default \\fI~/.local/share\\fR).\n"
        ".TP\n.B SDL_VIDEODRIVER\n"
        "\\fBdummy\\fR runs without a window, for scripted runs with \\fB\\-ticks\\fR and \\fB\\-shot\\fR.\n",
        out);

    fputs(
        ".SH EXIT STATUS\n"
        "0 after a normal run, \\fB\\-h\\fR or \\fB\\-\\-version\\fR; 1 when start-up fails (a message\n"
        "beginning with *** says why) or the state could not be saved; 2 for a command line that\n"
        "cannot be used.\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: mkman OUT.1 VERSION\n", stderr);
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) {
        fprintf(stderr, "mkman: cannot write %s\n", argv[1]);
        return 1;
    }
    write_page(out, argv[2]);
    // A write that failed before the last flush shows only in the error flag.
    const bool write_failed = ferror(out) != 0;
    if (fclose(out) != 0 || write_failed) {
        fprintf(stderr, "mkman: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
