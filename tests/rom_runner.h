// Whole runs of the project's own ROM on the emulated clock, for tests.
//
//   class MyTest : public romrun::RomRun {};
//   TEST_F(MyTest, Sum) {
//       const romrun::Lcd lcd = run("12+30{ENTER}");
//       EXPECT_EQ(lcd.row(7), romrun::right("42"));
//   }
//
// run() starts the emulator in-process in a fresh temporary folder holding
// the calculator picture, from power-on of the assembled ROM, with
// "-vclock": the ROM boots for boot_ticks, then the script is typed (the
// "-keys" grammar: each key 3 ticks down and 3 up; "{wait N}", "{hold NAME
// N}", "{shot FILE}"), and the run ends `extra` ticks after the script's
// last item (a negative extra ends it inside the script, for instance
// while its last key is held), or before that, as soon as the calculator
// has sat idle for settle_ticks with the LCD unchanged: each of those
// ticks found it in the HALT of its main loop, so nothing more would have
// come. The same script gives the same screen on every run and every
// machine. The LCD is read back just before shut-down,
// and row() turns a text row into font codes through the ROM's own font.
//
// A run leaves without saving ("-nosave") unless asked to, for a later run
// that resumes its state. The window's video driver is set up once for the
// whole test program, so that each run opens and closes only its window.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "cpu/z80.h"
#include "host/keyboard.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/keyscript.h"
#include "tests/machine_fixture.h"
#include "tests/temp_folder.h"

namespace romrun {

// Where the ROM keeps its font, and which codes it covers: FONT_BASE,
// FONT_FIRST and FONT_GLYPHS of rom/memmap.inc.
constexpr uint32_t font_base = 0x3000;
constexpr int font_first = 0x20;
constexpr int font_glyphs = 0x6C;
constexpr int columns = 21;  // 6-pixel cells across the 128-pixel LCD

// Ticks from power-on to the script's first key. The ROM clears its RAM
// and draws its first screen in a little over 20 ticks of emulated time.
constexpr long boot_ticks = 40;

// The assembled ROM image, read once.
inline const std::vector<uint8_t>& rom_image() {
    static const std::vector<uint8_t> image =
        machine_test::read_file((std::string(LORVANE_RUN_DIR) + "/ti86.rom").c_str());
    return image;
}

// What a run left behind, taken just before shut-down.
struct Lcd {
    uint16_t window = 0;  // the LCD's address (port 0)
    uint8_t bytes[1024] = {};
    uint8_t bank1_page = 0;

    // The six pixel columns of text row `row`, pixel row `line`, cell `col`.
    uint8_t cell_line(int row, int col, int line) const {
        const int x = col * 6;
        const int at = (row * 8 + line) * 16 + x / 8;
        const unsigned pair = unsigned(bytes[at]) << 8 | (x / 8 < 15 ? bytes[at + 1] : 0);
        return uint8_t((pair << (x % 8)) >> 8) & 0xFC;
    }

    // Text row 0 to 7 as font codes, trailing spaces cut; a cell that
    // matches no glyph reads as '#'. An inverted row is read as such.
    std::string row(int row, bool inverted = false) const {
        const std::vector<uint8_t>& rom = rom_image();
        std::string text;
        for (int col = 0; col < columns; col++) {
            char found = '#';
            for (int g = 0; g < font_glyphs && found == '#'; g++) {
                bool same = true;
                for (int line = 0; line < 8 && same; line++) {
                    uint8_t want = rom[font_base + g * 8 + line] & 0xFC;
                    if (inverted) want = uint8_t(~want) & 0xFC;
                    same = cell_line(row, col, line) == want;
                }
                if (same) found = char(font_first + g);
            }
            text += found;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
};

// Text flush right on a row, as the ROM shows results.
inline std::string right(const std::string& text) { return std::string(columns - text.size(), ' ') + text; }

// Idle ticks with an unchanged LCD that end a run after its script.
constexpr long settle_ticks = 40;

// Called at each tick after the script, once the tick's interrupt has been
// taken: the calculator was idle when the interrupt found it halted, that
// is when the return address it pushed follows a HALT.
struct Settling {
    uint32_t accepted = 0;
    uint8_t lcd[1024] = {};
    long stable = 0;
};
inline Settling settling;
inline void settle_check(int) {
    const bool taken = Z80_accepted != settling.accepted;
    settling.accepted = Z80_accepted;
    const uint16_t back = uint16_t(Z80_peek(_SP) | Z80_peek(uint16_t(_SP + 1)) << 8);
    const bool idle = taken && Z80_peek(uint16_t(back - 1)) == 0x76;
    bool same = true;
    for (int i = 0; i < 1024; i++) {
        const uint8_t b = Z80_peek(uint16_t(TI86_graphwindow + i));
        same &= b == settling.lcd[i];
        settling.lcd[i] = b;
    }
    settling.stable = idle && same ? settling.stable + 1 : 0;
    if (settling.stable == settle_ticks) host_keyboard_byte(KEY_F12);
}

inline Lcd captured;
inline void capture_lcd() {
    captured.window = TI86_graphwindow;
    for (int i = 0; i < 1024; i++) captured.bytes[i] = Z80_peek(uint16_t(TI86_graphwindow + i));
    captured.bank1_page = AcPgs[1];
}

// Holds SDL's video subsystem for the test program: each run's window
// set-up and shut-down then only count references to it, instead of loading
// and unloading the driver on every run.
class HeldVideo : public ::testing::Environment {
public:
    void SetUp() override { held_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
    void TearDown() override {
        if (held_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        held_ = false;
    }

private:
    bool held_ = false;
};
inline ::testing::Environment* const held_video = ::testing::AddGlobalTestEnvironment(new HeldVideo);

class RomRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(rom_image().size(), 0x40000u);
        folder_.emplace("rom");
        std::filesystem::copy_file(std::string(LORVANE_RUN_DIR) + "/lcd.pcx", folder_->path() / "lcd.pcx");
        folder_->enter();
    }
    void TearDown() override {
        TI86_before_shutdown = nullptr;
        machine_test::reset_all();
        folder_.reset();
    }

    // Runs the ROM from power-on on `script`; see the top of this file.
    // With `resumed` the run starts instead from the state the last run
    // saved on leaving, and types at once. Only a run with `save` saves its
    // state on leaving, for such a later run.
    Lcd run(const std::string& script, long extra = 20, bool resumed = false, bool save = false) {
        key_script parsed;
        const std::string error = TI86_parse_key_script(script, parsed);
        EXPECT_EQ(error, "") << script;
        const long boot = resumed ? 0 : boot_ticks;
        const std::string keys = "{wait " + std::to_string(boot) + "}" + script;
        const std::string ticks = std::to_string(boot + parsed.length + extra);
        const std::string rom = std::string(LORVANE_RUN_DIR) + "/ti86.rom";
        // A state file left by an earlier run would replace power-on.
        if (!resumed) std::filesystem::remove("ti86.sta");
        machine_test::reset_all();
        captured = Lcd{};
        TI86_before_shutdown = capture_lcd;
        settling = Settling{};
        for (long t = boot + parsed.length + 1; t <= boot + parsed.length + extra; t++)
            host_script_call(t, settle_check, 0);
        for (const Call& c : calls_) host_script_call(c.tick, c.fn, c.arg);
        calls_.clear();
        std::vector<const char*> argv = {"lorvane", "-vclock", "-rom", rom.c_str(), "-keys", keys.c_str(),
                                         "-ticks", ticks.c_str()};
        if (exact) argv.push_back("-exact");
        for (const std::string& option : extra_options) argv.push_back(option.c_str());
        if (!save) argv.push_back("-nosave");
        EXPECT_EQ(lorvane_main(int(argv.size()), const_cast<char**>(argv.data())), 0) << script;
        TI86_before_shutdown = nullptr;
        return captured;
    }

    // Has the next run call fn(arg) at `tick`, counted from power-on as the
    // script's ticks are: for input the key scripts do not name.
    void at_tick(long tick, void (*fn)(int), int arg) { calls_.push_back({tick, fn, arg}); }
    // Options the runs add to the command line ("-send FILE").
    std::vector<std::string> extra_options;

    bool exact = false;  // the runs start with "-exact"

private:
    struct Call {
        long tick;
        void (*fn)(int);
        int arg;
    };
    std::vector<Call> calls_;
    std::optional<testfs::TempFolder> folder_;
};

}  // namespace romrun
