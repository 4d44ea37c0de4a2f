// Headless "/debug" runs of the whole program with a key script and a
// screenshot, on the emulated clock. Apart from the monitor's own tests,
// since only a program with the window and terminal backends can run.
#include <png.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "host/font.h"
#include "tests/debugger_fixture.h"
#include "tests/machine_fixture.h"
#include "tests/monitor_fixture.h"

// ---- The lorvane program with "/debug", headless, with a key script --------

namespace {

uint16_t pc_at_shutdown;
uint8_t r_at_shutdown;
int32_t ticks_at_shutdown;
void note_pc() {
    pc_at_shutdown = _PC;
    r_at_shutdown = _R;
    ticks_at_shutdown = timer_value;
}

class MonitorRun : public debugtest::ProgramFolder {
protected:
    void SetUp() override {
        // Start-up takes the registers and the tick count as it finds them
        // (all zero in a fresh program); the runs before this one left them
        // behind.
        z80test::reset();
        machine_test::reset_all();
        ProgramFolder::SetUp();
        if (HasFatalFailure()) return;
        enter();
    }
    void TearDown() override {
        ProgramFolder::TearDown();
        TI86_before_shutdown = nullptr;
    }
};

// The set pixels of a text line as the font draws it, against the PNG:
// every pixel that differs from the panel's background counts as set.
int mismatches(const std::vector<uint8_t>& rgb, int y, const std::string& text) {
    auto at = [&](int x, int yy) { return &rgb[(size_t(yy) * 640 + size_t(x)) * 3]; };
    const uint8_t* bg = at(639, 0);
    int bad = 0;
    for (size_t i = 0; i < text.size(); i++) {
        for (int row = 0; row < 8; row++) {
            const uint8_t bits = font8x8[uint8_t(text[i]) * 8 + row];
            for (int col = 0; col < 8; col++) {
                const uint8_t* p = at(int(i) * 8 + col, y + row);
                const bool set = p[0] != bg[0] || p[1] != bg[1] || p[2] != bg[2];
                bad += set != bool(bits & (0x80 >> col));
            }
        }
    }
    return bad;
}

// The 640 x 480 RGB pixels of a PNG screenshot; empty when the file is
// missing, unreadable or of another size.
std::vector<uint8_t> read_screen(const char* name) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, name)) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    if (!ok || image.width != 640 || image.height != 480) return {};
    return rgb;
}

void two_steps_then_f12() {
    host_script_key(10, KEY_SPACE);
    host_script_key(11, KEY_SPACE | 0x80);
    host_script_key(20, KEY_SPACE);
    host_script_key(21, KEY_SPACE | 0x80);
    TI86_before_shutdown = note_pc;
    const char* argv[] = {"lorvane", "/debug", "-vclock", "-rom", "small.rom", "-shot", "shot.png", "-ticks", "60"};
    ASSERT_EQ(lorvane_main(9, const_cast<char**>(argv)), 0);
}

TEST_F(MonitorRun, TwoStepsThenF12WithAScreenshot) {
    two_steps_then_f12();
    EXPECT_EQ(pc_at_shutdown, 5);  // ld a, ld b, and the nop that F12 lets run
    EXPECT_EQ(ticks_at_shutdown, 60);

    const std::vector<uint8_t> rgb = read_screen("shot.png");
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);  // a whole 640 x 480 screen
    // The panel as it stood before F12: PC at 4.
    EXPECT_EQ(mismatches(rgb, 8, "OP:    00C3000000000000"), 0);
    EXPECT_EQ(mismatches(rgb, 16, "Stack: 3E42060700C30000"), 0);
    EXPECT_EQ(mismatches(rgb, 32, "A:$42 F:$00"), 0);
    EXPECT_EQ(mismatches(rgb, 64, "IX:$0000 IY:$0000"), 0);
}

TEST_F(MonitorRun, AScriptedShotTakesThePanelAsShown) {
    // The shot comes while the monitor waits for its first key: the panel
    // with PC at 0, not the plain run's status line over it.
    const char* argv[] = {"lorvane", "/debug", "-vclock", "-rom", "small.rom", "-keys", "{shot panel.png}",
                          "-ticks", "10"};
    ASSERT_EQ(lorvane_main(9, const_cast<char**>(argv)), 0);
    const std::vector<uint8_t> rgb = read_screen("panel.png");
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    EXPECT_EQ(mismatches(rgb, 8, "OP:    3E42060700C30000"), 0);
    EXPECT_EQ(mismatches(rgb, 24, "PC:$0000"), 0);
}

TEST_F(MonitorRun, TheSameScriptGivesTheSameScreenEveryTime) {
    // The panel shows the tick count, which only the emulated clock keeps
    // the same from run to run.
    two_steps_then_f12();
    const std::vector<uint8_t> first = machine_test::read_file("shot.png");
    ASSERT_FALSE(first.empty());
    std::filesystem::remove("shot.png");
    std::filesystem::remove("ti86.sta");  // or the second run would resume the first
    z80test::reset();
    machine_test::reset_all();
    two_steps_then_f12();
    EXPECT_TRUE(machine_test::read_file("shot.png") == first);
}

TEST_F(MonitorRun, RunModeTicksFollowTheInstructions) {
    // R at tick 10 runs the loop until Esc, held from tick 50. The 40 ticks
    // between are 1,200,000 T-states of the loop's 28 for its four
    // instructions: 42,857 rounds and the "ld a" that passes the mark. The
    // step after it services tick 50 and its Esc, and the pass that leaves
    // runs one more: 171,431 instructions in all, PC after the nop.
    host_script_key(10, KEY_R);
    host_script_key(11, KEY_R | 0x80);
    host_script_key(50, KEY_ESC);
    TI86_before_shutdown = note_pc;
    const char* argv[] = {"lorvane", "/debug", "-vclock", "-rom", "small.rom", "-nosave"};
    ASSERT_EQ(lorvane_main(6, const_cast<char**>(argv)), 0);
    EXPECT_EQ(ticks_at_shutdown, 50);
    EXPECT_EQ(pc_at_shutdown, 5);
    EXPECT_EQ(r_at_shutdown, uint8_t(171431));
}

}  // namespace
