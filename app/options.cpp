// The command line: one table of options, each with its names, the kind of
// value it takes and its line of the usage text. Names match in any case;
// the value after an option is taken as typed. A later option overrides an
// earlier one. Anything that is not an option, an option without its value
// and a value that is no use end the program with a line that names it and
// the usage, before anything starts.
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "app/app.h"
#include "cpu/z80.h"
#include "host/compose.h"
#include "host/graphics.h"
#include "machine/ti86.h"
#include "runtime/keyscript.h"
#include "runtime/pacer.h"
#include "runtime/scripted.h"

int run_type = 0;
long run_ticks = 0;
char shot_name[256] = "";
bool no_save = false;
const char* keys_option = nullptr;
const char* gif_option = nullptr;
std::vector<const char*> send_options;

namespace {

constexpr const char* program_name = "Lorvane TI-86 emulator";
constexpr const char* program_version = LORVANE_VERSION;  // the project's, set by the build

// Copies an argument into a 256-byte buffer, cutting it at 255 characters.
void copy_arg(char (&to)[256], const char* from) {
    strncpy(to, from, sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

// A file name kept in a 256-byte buffer: a longer one would name another
// file once cut, so it is refused.
constexpr size_t longest_name = 255;
bool fits(const char* text) { return strlen(text) <= longest_name; }

// A whole decimal number with an optional sign; false when the text is
// none. A number too large for a long comes back as LONG_MIN or LONG_MAX,
// which no option takes.
bool read_number(const char* text, long& n) {
    const char* digits = *text == '-' || *text == '+' ? text + 1 : text;
    if (*digits < '0' || *digits > '9') return false;
    char* end = nullptr;
    n = strtol(text, &end, 10);  // ERANGE leaves LONG_MIN or LONG_MAX
    return *end == '\0';
}

enum class Takes {
    nothing,
    text,   // handed over as typed
    file,   // a file name, handed over as typed; an empty one is no name
    count,  // a whole number from `least` to `most`
};

// What the command line asks for besides the settings it makes; a number
// outside the option's range is refused.
enum class Ask { run, help, version, too_long, not_a_view };

struct Option {
    const char* names[3];  // lower case; unused entries null
    Takes takes;
    const char* value_name;  // in the usage text: "FILE", "N"
    const char* help;
    long least, most;  // the range of a count
    // Makes the setting: text is the value as typed, count its number.
    Ask (*apply)(const char* text, long count);
};

const Option options[] = {
    {{"/run"},
     Takes::nothing,
     "",
     "the plain run (the default)",
     0,
     0,
     [](const char*, long) {
         run_type = 0;
         return Ask::run;
     }},
    {{"/debug"},
     Takes::nothing,
     "",
     "the graphic-mode monitor",
     0,
     0,
     [](const char*, long) {
         run_type = 1;
         return Ask::run;
     }},
    {{"/xdebug"},
     Takes::nothing,
     "",
     "the console debugger on the terminal",
     0,
     0,
     [](const char*, long) {
         run_type = 2;
         return Ask::run;
     }},
    {{"-rom"},
     Takes::file,
     "FILE",
     "the ROM image to load when there is no ti86.sta (default ti86.rom)",
     0,
     0,
     [](const char* text, long) {
         if (!fits(text)) return Ask::too_long;
         copy_arg(romname, text);
         TI86_rom_in_data_folder = false;
         return Ask::run;
     }},
    {{"-state"},
     Takes::file,
     "FILE",
     "read and save the state in FILE instead of ti86.sta",
     0,
     0,
     [](const char* text, long) {
         if (!fits(text)) return Ask::too_long;
         copy_arg(TI86_state_name, text);
         return Ask::run;
     }},
    {{"-fresh"},
     Takes::nothing,
     "",
     "start from the ROM image and ignore ti86.sta (the next save replaces it)",
     0,
     0,
     [](const char*, long) {
         TI86_fresh = true;
         return Ask::run;
     }},
    {{"-nosave"},
     Takes::nothing,
     "",
     "leave without saving the state to ti86.sta",
     0,
     0,
     [](const char*, long) {
         no_save = true;
         return Ask::run;
     }},
    {{"-ticks"},
     Takes::count,
     "N",
     "leave after N ticks of the 200 Hz timer, as F12 would (0: no limit)",
     0,
     INT_MAX,
     [](const char*, long n) {
         run_ticks = n;
         return Ask::run;
     }},
    {{"-shot"},
     Takes::file,
     "FILE",
     "when the run ends, write a PNG of the last screen to FILE",
     0,
     0,
     [](const char* text, long) {
         if (!fits(text)) return Ask::too_long;
         copy_arg(shot_name, text);
         return Ask::run;
     }},
    {{"-scale"},
     Takes::count,
     "N",
     "window scale factor (0: the largest that fits the desktop)",
     0,
     INT_MAX,
     [](const char*, long n) {
         graphics_scale = int(n);
         return Ask::run;
     }},
    {{"-view"},
     Takes::text,
     "VIEW",
     "lcd: the LCD alone, as large as the window allows; picture: the calculator (the default)",
     0,
     0,
     [](const char* text, long) {
         if (!strcasecmp(text, "lcd"))
             graphics_view = GRAPHICS_VIEW_LCD;
         else if (!strcasecmp(text, "picture"))
             graphics_view = GRAPHICS_VIEW_PICTURE;
         else
             return Ask::not_a_view;
         return Ask::run;
     }},
    {{"-vclock"},
     Takes::nothing,
     "",
     "the run and the monitor follow emulated time: the same inputs give the same run",
     0,
     0,
     [](const char*, long) {
         run_vclock = true;
         return Ask::run;
     }},
    {{"-gray"},
     Takes::nothing,
     "",
     "greyscale: the LCD blended over its last ticks, with contrast, redrawn 60 times a second",
     0,
     0,
     [](const char*, long) {
         TI86_gray = true;
         return Ask::run;
     }},
    {{"-exact"},
     Takes::nothing,
     "",
     "the processor and the hardware as a real TI-86 has them (for its own ROM)",
     0,
     0,
     [](const char*, long) {
         Z80_set_exact(1);
         return Ask::run;
     }},
    {{"-speed"},
     Takes::count,
     "N",
     "run at N percent of a real TI-86's speed, 1 to 10000 (F6: full speed and back)",
     TI86_SPEED_MIN,
     TI86_SPEED_MAX,
     [](const char*, long n) {
         TI86_speed = int(n);
         TI86_paced = true;
         return Ask::run;
     }},
    {{"-keys"},
     Takes::text,
     "SCRIPT",
     "type a key script, each key 3 ticks down and 3 up (@FILE reads it from FILE)",
     0,
     0,
     [](const char* text, long) {
         keys_option = text;
         return Ask::run;
     }},
    {{"-gif"},
     Takes::file,
     "FILE",
     "record the LCD as an animated GIF for the whole run",
     0,
     0,
     [](const char* text, long) {
         gif_option = text;
         return Ask::run;
     }},
    {{"-send"},
     Takes::file,
     "FILE",
     "send a TI-86 variable file to the calculator once it runs (may repeat)",
     0,
     0,
     [](const char* text, long) {
         send_options.push_back(text);
         return Ask::run;
     }},
    {{"-h", "--help", "/?"},
     Takes::nothing,
     "",
     "print this text and exit",
     0,
     0,
     [](const char*, long) { return Ask::help; }},
    {{"--version"},
     Takes::nothing,
     "",
     "print the name and version and exit",
     0,
     0,
     [](const char*, long) { return Ask::version; }},
};

// The usage text gives the timing of a script's keys.
static_assert(TI86_SCRIPT_KEY_DOWN_TICKS == 3 && TI86_SCRIPT_KEY_UP_TICKS == 3, "the -keys line of the usage text");

// After the options in the usage text: how they match, then the plain
// run's own keys.
constexpr const char* note_lines[] = {
    "Options match in any case.",
    "The PC keyboard is the keypad (backslash is ON). Keys of the emulator:",
    "  F6 speed, F10 screenshot, F11 save, Scroll Lock GIF, F12 leave;",
    "  Insert switches the view, Alt+Enter the full screen.",
};

const Option* find_option(const char* arg) {
    char folded[256];
    copy_arg(folded, arg);
    for (char* c = folded; *c; c++)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    for (const Option& o : options)
        for (const char* name : o.names)
            if (name && !strcmp(folded, name)) return &o;
    return nullptr;
}

// The names of an option as the usage text lists them: "-h, --help, /?".
void option_names(const Option& o, char* out, size_t size) {
    out[0] = '\0';
    for (const char* name : o.names) {
        if (!name) continue;
        if (out[0]) strncat(out, ", ", size - strlen(out) - 1);
        strncat(out, name, size - strlen(out) - 1);
    }
    if (*o.value_name) {
        strncat(out, " ", size - strlen(out) - 1);
        strncat(out, o.value_name, size - strlen(out) - 1);
    }
}

int usage_error(const char* line_format, const char* name, const char* value) {
    fputs("lorvane: ", stderr);
    fprintf(stderr, line_format, name, value);
    fputc('\n', stderr);
    TI86_usage(stderr);
    return 2;
}

}  // namespace

const char* const TI86_usage_synopsis = "lorvane [OPTION]...";

std::vector<TI86_usage_row> TI86_usage_rows() {
    std::vector<TI86_usage_row> rows;
    for (const Option& o : options) {
        char names[64];
        option_names(o, names, sizeof names);
        rows.push_back({names, o.help});
    }
    return rows;
}

std::vector<const char*> TI86_usage_notes() { return {std::begin(note_lines), std::end(note_lines)}; }

void TI86_usage(FILE* out) {
    fprintf(out, "usage: %s\n", TI86_usage_synopsis);
    for (const TI86_usage_row& row : TI86_usage_rows()) fprintf(out, "  %-16s %s\n", row.names.c_str(), row.help);
    for (const char* line : note_lines) fprintf(out, "%s\n", line);
}

int TI86_command_line(int argc, char** argv) {
    copy_arg(romname, "ti86.rom");
    for (int i = 1; i < argc; i++) {
        const Option* o = find_option(argv[i]);
        if (!o) return usage_error("unknown option %s%s", argv[i], "");
        const char* text = "";
        long count = 0;
        if (o->takes != Takes::nothing) {
            if (i + 1 >= argc || (o->takes == Takes::file && !*argv[i + 1]))
                return usage_error("%s needs a value (%s)", argv[i], o->value_name);
            text = argv[++i];
            if (o->takes == Takes::count) {
                if (!read_number(text, count))
                    return usage_error("%s needs a whole number, not \"%s\"", argv[i - 1], text);
                if (count < o->least || count > o->most) {
                    const std::string value = std::string("\"") + text + "\" (" + std::to_string(o->least) + " to " +
                                              std::to_string(o->most) + ")";
                    return usage_error("%s is out of range: %s", argv[i - 1], value.c_str());
                }
            }
        }
        switch (o->apply(text, count)) {
            case Ask::run: break;
            case Ask::help:
                TI86_usage(stdout);
                return 0;
            case Ask::version: printf("%s %s\n", program_name, program_version); return 0;
            case Ask::not_a_view: return usage_error("%s takes lcd or picture, not \"%s\"", argv[i - 1], text);
            case Ask::too_long: {
                char limit[32];
                snprintf(limit, sizeof limit, "%zu", longest_name);
                return usage_error("%s takes a name of at most %s characters", argv[i - 1], limit);
            }
        }
    }
    return TI86_COMMAND_LINE_RUNS;
}
