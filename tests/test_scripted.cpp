// Scripted runs of the whole program under the emulated clock: the same
// inputs give the same bytes (screenshots and saved state), a busy host
// included; GIF recordings decode to the frames the LCD showed; F10 and
// Scroll Lock write the next free lorvane-NNNN files; greyscale shows
// pictures flipped at the interrupt as steady shades.
#include <gif_lib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "machine_fixture.h"
#include "png_picture.h"
#include "runtime/scripted.h"

using machine_test::MachineTest;
using machine_test::plain_pcx;
using machine_test::read_file;
using machine_test::write_file;

namespace {

// A ROM that changes the LCD every 10 ticks: the LCD at 0xFC00, and an
// interrupt handler that counts ticks in B and adds 1 to the LCD's first
// byte on every tenth; the main loop halts between interrupts.
std::vector<uint8_t> ten_tick_rom() {
    std::vector<uint8_t> rom(0x40000, 0);
    const uint8_t main_code[] = {
        0x3E, 0x3C,        // LD A,0x3C
        0xD3, 0x00,        // OUT (0),A      LCD memory at 0xFC00
        0x31, 0x00, 0xF0,  // LD SP,0xF000
        0x21, 0x00, 0xFC,  // LD HL,0xFC00
        0x06, 0x0A,        // LD B,10
        0xED, 0x56,        // IM 1
        0xFB,              // EI
        0x76,              // HALT
        0x18, 0xFD,        // JR the HALT
    };
    const uint8_t handler[] = {
        0x05,              // DEC B
        0x20, 0x03,        // JR NZ,done
        0x06, 0x0A,        // LD B,10
        0x34,              // INC (HL)
        0xFB,              // done: EI
        0xED, 0x4D,        // RETI
    };
    std::copy(std::begin(main_code), std::end(main_code), rom.begin());
    std::copy(std::begin(handler), std::end(handler), rom.begin() + 0x38);
    return rom;
}

// What the run left: the LCD bytes, the status note and the state saved on
// leaving.
std::vector<uint8_t> lcd_at_end;
std::vector<uint8_t> state_at_end;
const char* note_at_end = "";
int rate_at_end = 0;
void capture_end() {
    rate_at_end = frame_rate;
    lcd_at_end.clear();
    for (int i = 0; i < 1024; i++) lcd_at_end.push_back(Z80_peek(uint16_t(TI86_graphwindow + i)));
    note_at_end = TI86_status_note_text();
}

// Each run starts from the ROM: -nosave leaves no state for the next, and
// a run that saves hands its state file over in state_at_end and removes it.
int run(std::vector<std::string> args, bool save = false) {
    args.insert(args.begin(), "lorvane");
    if (!save) args.insert(args.begin() + 1, "-nosave");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    TI86_before_shutdown = capture_end;
    const int status = lorvane_main(int(argv.size()), argv.data());
    TI86_before_shutdown = nullptr;
    state_at_end = read_file("ti86.sta");
    std::filesystem::remove("ti86.sta");
    return status;
}

class Scripted : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        lcd_at_end.clear();
        state_at_end.clear();
    }
    void TearDown() override {
        TI86_before_shutdown = nullptr;
        MachineTest::TearDown();
    }
    // The project's ROM and picture in the test's folder.
    void own_rom() {
        for (const char* name : {"ti86.rom", "lcd.pcx"})
            std::filesystem::copy_file(std::string(LORVANE_RUN_DIR) + "/" + name, folder() / name);
    }
    void ten_tick_machine() {
        write_file("lcd.pcx", plain_pcx(8, 8, 3));
        write_file("ti86.rom", ten_tick_rom());
    }
    // Every module back to program start between two runs of one test.
    void between_runs() { machine_test::reset_all(); }
};

TEST(ScriptedOptions, ClockKeysAndGifInAnyCaseTheirValuesAsTyped) {
    struct Case {
        std::vector<std::string> args;
        bool vclock;
        const char* keys;
        const char* gif;
    } cases[] = {
        {{}, false, nullptr, nullptr},
        {{"-VClock"}, true, nullptr, nullptr},
        {{"-keys", "1+1{ENTER}", "-GIF", "Run.GIF"}, false, "1+1{ENTER}", "Run.GIF"},
        {{"-keys", "@Sum.keys", "-keys", "2"}, false, "2", nullptr},
        {{"-keys", "-vclock"}, false, "-vclock", nullptr},  // a value, not an option
        {{"-vclock", "-keys"}, true, nullptr, nullptr},     // no value: ignored
        {{"-gif"}, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("lorvane")};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        run_vclock = false;
        keys_option = gif_option = nullptr;
        TI86_command_line(int(argv.size()), argv.data());
        const std::string trace = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(run_vclock, c.vclock) << trace;
        EXPECT_EQ(std::string(keys_option ? keys_option : "-"), c.keys ? c.keys : "-") << trace;
        EXPECT_EQ(std::string(gif_option ? gif_option : "-"), c.gif ? c.gif : "-") << trace;
    }
    run_vclock = false;
    keys_option = gif_option = nullptr;
}

TEST_F(Scripted, TheSameRunGivesTheSameBytesOnABusyHostToo) {
    own_rom();
    const std::vector<std::string> args = {"-vclock", "-keys", "{wait 40}12+30{ENTER}{shot sum.png}2*",
                                           "-ticks", "300", "-shot", "end.png", "-gif", "run.gif"};
    ASSERT_EQ(run(args, true), 0);
    const std::vector<uint8_t> sum = read_file("sum.png"), end = read_file("end.png"), state = state_at_end;
    const std::vector<uint8_t> gif = read_file("run.gif");
    ASSERT_FALSE(sum.empty());
    ASSERT_FALSE(state.empty());
    ASSERT_FALSE(gif.empty());
    EXPECT_NE(sum, end);  // the shot shows the sum, the end shows "2*" too

    for (int busy : {0, 8}) {
        SCOPED_TRACE(busy ? "beside busy threads" : "again");
        between_runs();
        std::filesystem::remove("sum.png");
        std::filesystem::remove("end.png");
        std::filesystem::remove("run.gif");
        std::atomic<bool> stop{false};
        std::vector<std::thread> loops;
        for (int i = 0; i < busy; i++)
            loops.emplace_back([&stop] {
                volatile unsigned spin = 0;
                while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
            });
        const int status = run(args, true);
        stop = true;
        for (std::thread& t : loops) t.join();
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(read_file("sum.png") == sum);
        EXPECT_TRUE(read_file("end.png") == end);
        EXPECT_TRUE(read_file("run.gif") == gif);
        EXPECT_TRUE(state_at_end == state);
    }
}

TEST_F(Scripted, ARunLeftAndResumedEndsAsOneThatNeverStopped) {
    // The resumed calculator takes its ticks where the unbroken run took
    // them, so both end in the same state, byte for byte.
    own_rom();
    const char* keys = "{wait 40}12+30{ENTER}7*";
    ASSERT_EQ(run({"-vclock", "-keys", keys, "-ticks", "160"}, true), 0);
    const std::vector<uint8_t> unbroken = state_at_end;
    for (int left_at : {100, 117}) {
        SCOPED_TRACE(left_at);
        between_runs();
        ASSERT_EQ(run({"-vclock", "-keys", keys, "-ticks", std::to_string(left_at)}, true), 0);
        write_file("ti86.sta", state_at_end);
        between_runs();
        ASSERT_EQ(run({"-vclock", "-ticks", std::to_string(160 - left_at)}, true), 0);
        EXPECT_TRUE(state_at_end == unbroken);
    }
}

TEST_F(Scripted, EveryEmulatedTickReachesTheCalculator) {
    // 51 ticks: the interrupt of each reaches the handler (F12 at tick 51
    // ends the run before that tick's handler runs).
    ten_tick_machine();
    ASSERT_EQ(run({"-vclock", "-ticks", "51"}), 0);
    ASSERT_EQ(lcd_at_end.size(), 1024u);
    EXPECT_EQ(lcd_at_end[0], 5);  // ticks 10, 20, 30, 40, 50
}

TEST_F(Scripted, TheRateIsOneUntil200TicksThenCountsExecutedInstructions) {
    // The ten-tick ROM halts between interrupts, some 7,500 halted passes a
    // tick, which the rate leaves out, as the plain run does.
    ten_tick_machine();
    ASSERT_EQ(run({"-vclock", "-ticks", "150"}), 0);
    EXPECT_EQ(rate_at_end, 1);
    between_runs();
    ASSERT_EQ(run({"-vclock", "-ticks", "250"}), 0);
    // 7 a tick (acceptance, DEC, JR, EI, RETI, JR, HALT), 9 on every tenth.
    EXPECT_GE(rate_at_end, 180 * 7 + 20 * 9 - 7);
    EXPECT_LE(rate_at_end, 180 * 7 + 20 * 9);
}

struct GifFrames {
    int width = 0, height = 0, count = 0;
    std::vector<int> delays;
    std::vector<uint8_t> last;  // indices of the last frame
    std::vector<GifColorType> colours;
};

GifFrames decode_gif(const char* name) {
    GifFrames out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(name, &error);
    if (!gif) return out;
    if (DGifSlurp(gif) == GIF_OK) {
        out.width = gif->SWidth;
        out.height = gif->SHeight;
        out.count = gif->ImageCount;
        for (int i = 0; i < gif->ImageCount; i++) {
            GraphicsControlBlock control;
            DGifSavedExtensionToGCB(gif, i, &control);
            out.delays.push_back(control.DelayTime);
        }
        const SavedImage& last = gif->SavedImages[gif->ImageCount - 1];
        out.last.assign(last.RasterBits, last.RasterBits + out.width * out.height);
        if (gif->SColorMap)
            out.colours.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    }
    DGifCloseFile(gif, &error);
    return out;
}

TEST_F(Scripted, GifHasOneFramePerChangeAndEndsOnTheFinalScreen) {
    ten_tick_machine();
    ASSERT_EQ(run({"-vclock", "-ticks", "55", "-gif", "run.gif"}), 0);
    const GifFrames gif = decode_gif("run.gif");
    EXPECT_EQ(gif.width, 384);
    EXPECT_EQ(gif.height, 192);
    // The LCD at the start, then after ticks 10, 20, 30, 40 and 50; each
    // shown 10 ticks (5 hundredths), the last until the end at tick 55.
    ASSERT_EQ(gif.count, 6);
    EXPECT_EQ(gif.delays, (std::vector<int>{5, 5, 5, 5, 5, 2}));
    ASSERT_EQ(gif.colours.size(), 2u);
    EXPECT_EQ(gif.colours[0].Red, dac_to_8bit(48));  // the LCD's background
    EXPECT_EQ(gif.colours[1].Blue, dac_to_8bit(6));  // its pixels
    ASSERT_EQ(lcd_at_end.size(), 1024u);
    ASSERT_EQ(gif.last.size(), size_t(384 * 192));
    int wrong = 0;
    for (int y = 0; y < 192; y++)
        for (int x = 0; x < 384; x++) {
            const int lx = x / 3, ly = y / 3;
            const int lit = (lcd_at_end[size_t(ly * 16 + lx / 8)] >> (7 - lx % 8)) & 1;
            wrong += gif.last[size_t(y * 384 + x)] != lit;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(lcd_at_end[0], 5);
}

TEST_F(Scripted, F10AndScrollLockWriteTheNextFreeFiles) {
    ten_tick_machine();
    write_file("lorvane-0001.png", {1});  // taken: the shot goes to 0002
    // The keys are looked at on redraws, 13 ticks apart; each is tapped for
    // one tick between two of them, and still counts.
    auto tap = [](long tick, uint8_t key) {
        host_script_key(tick, key);
        host_script_key(tick + 1, uint8_t(key | 0x80));
    };
    tap(30, KEY_F10);
    tap(60, KEY_SCROLL);
    tap(120, KEY_SCROLL);
    // Two taps between the redraws at 144 and 157 both act: a second
    // recording starts and stops at 157.
    tap(146, KEY_SCROLL);
    tap(150, KEY_SCROLL);
    // The status line between the screenshot (seen at 40) and the recording.
    static std::string note_after_shot;
    note_after_shot.clear();
    host_script_call(50, [](int) { note_after_shot = TI86_status_note_text(); }, 0);
    ASSERT_EQ(run({"-vclock", "-ticks", "160"}), 0);
    EXPECT_EQ(read_file("lorvane-0001.png"), std::vector<uint8_t>{1});
    EXPECT_GT(read_file("lorvane-0002.png").size(), 100u);
    EXPECT_EQ(note_after_shot, "lorvane-0002.png written");
    EXPECT_EQ(std::string(note_at_end), "lorvane-0002.gif written");
    EXPECT_EQ(decode_gif("lorvane-0002.gif").count, 1);
    // Redraws come at ticks 1, 14, 27, ...: Scroll Lock is seen at 66 and
    // again at 131, so the recording holds the LCD of tick 66 and its
    // changes at 70 to 130.
    const GifFrames gif = decode_gif("lorvane-0001.gif");
    EXPECT_EQ(gif.width, 384);
    EXPECT_EQ(gif.count, 8);
}

TEST_F(Scripted, F10AndTheEndShotTakeTheFrameOfTheirRedraw) {
    // Redraws at ticks 1, 14, 27, 40: the window is shown at most every
    // 10 ms of host time, yet F10 seen at 40 and a run that ends at 41 both
    // take the frame of 40, which differs from that of 27.
    ten_tick_machine();
    host_script_key(30, KEY_F10);
    host_script_key(31, KEY_F10 | 0x80);
    ASSERT_EQ(run({"-vclock", "-ticks", "60"}), 0);
    between_runs();
    ASSERT_EQ(run({"-vclock", "-ticks", "41", "-shot", "at40.png"}), 0);
    between_runs();
    ASSERT_EQ(run({"-vclock", "-ticks", "28", "-shot", "at27.png"}), 0);
    const std::vector<uint8_t> f10 = read_file("lorvane-0001.png");
    ASSERT_FALSE(f10.empty());
    EXPECT_TRUE(f10 == read_file("at40.png"));
    EXPECT_FALSE(f10 == read_file("at27.png"));
}

TEST_F(Scripted, UnwritableFilesMakeTheRunFail) {
    ten_tick_machine();
    EXPECT_EQ(run({"-vclock", "-ticks", "20", "-gif", "no-such-folder/a.gif"}), 1);
    between_runs();
    EXPECT_EQ(run({"-vclock", "-ticks", "20", "-keys", "{shot no-such-folder/a.png}"}), 1);
}

TEST_F(Scripted, AnUnknownKeyStopsStartUp) {
    ten_tick_machine();
    fflush(stdout);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = run({"-vclock", "-keys", "12{SQRT}"});
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "*** Key Script Error: unknown key \"{SQRT}\" at 3\n");
    EXPECT_TRUE(lcd_at_end.empty());  // nothing ran
}

// A ROM that flips the LCD between `count` pictures (2 or 3) at every
// interrupt through port 0, as greyscale games do: picture k at 0xC000 +
// k * 0x400. The first byte of each lights pixel 0 in all of them, pixel 1
// in the first only, pixel 2 in all but the last, pixel 3 in none.
std::vector<uint8_t> flipping_rom(int count) {
    std::vector<uint8_t> rom(0x40000, 0);
    const uint8_t first = 0xE0, last = 0x80;
    const uint8_t main_code[] = {
        0x31, 0x00,          0xF0,                             // LD SP,0xF000
        0x3E, first,                                           // LD A,first
        0x32, 0x00,          0xC0,                             // LD (0xC000),A
        0x3E, 0xA0,                                            // LD A,0xA0      the middle one of three
        0x32, 0x00,          0xC4,                             // LD (0xC400),A
        0x3E, last,                                            // LD A,last
        0x32, uint8_t(0x00), uint8_t(0xC0 + 4 * (count - 1)),  // LD (last picture),A
        0x06, 0x00,                                            // LD B,0         picture 0 shown
        0xAF,                                                  // XOR A
        0xD3, 0x00,                                            // OUT (0),A
        0xED, 0x56,                                            // IM 1
        0xFB,                                                  // EI
        0x76,                                                  // HALT
        0x18, 0xFD,                                            // JR the HALT
    };
    const uint8_t handler[] = {
        0x78,                      // LD A,B
        0xC6, 0x04,                // ADD A,4       the next picture
        0xFE, uint8_t(4 * count),  // CP 4 * count
        0x20, 0x01,                // JR NZ,show
        0xAF,                      // XOR A         back to the first
        0x47,                      // show: LD B,A
        0xD3, 0x00,                // OUT (0),A
        0xFB,                      // EI
        0xED, 0x4D,                // RETI
    };
    std::copy(std::begin(main_code), std::end(main_code), rom.begin());
    std::copy(std::begin(handler), std::end(handler), rom.begin() + 0x38);
    return rom;
}

using png_test::Rgb;

png_test::Png read_png(const char* name) {
    png_test::Png png;
    png_test::read_png(name, png);
    return png;
}

Rgb rgb_of(const RGB_color& c) { return {dac_to_8bit(c.r), dac_to_8bit(c.g), dac_to_8bit(c.b)}; }

constexpr RGB_color lcd_clear = {48, 54, 46}, lcd_dark = {12, 13, 6};

// Pictures flipped at every interrupt: a pixel shows its share of them,
// the same at every moment once the panel has settled, in the window's
// screenshots and the GIF alike. Without greyscale the LCD is in its two
// colours, as it happened to be at the redraw.
TEST_F(Scripted, GreyscaleShowsFlippedPicturesAsSteadyShades) {
    struct {
        int count;
        int level1, level2;  // of pixels 1 and 2; pixel 0 is dark, 3 clear
    } cases[] = {{2, 128, 128}, {3, 85, 170}};
    for (auto c : cases) {
        between_runs();
        write_file("lcd.pcx", plain_pcx(640, 480, 3));
        write_file("ti86.rom", flipping_rom(c.count));
        ASSERT_EQ(run({"-vclock", "-gray", "-ticks", "100", "-gif", "gray.gif", "-keys",
                       "{wait 40}{shot a.png}{wait 7}{shot b.png}{wait 5}{shot c.png}"}),
                  0);
        ASSERT_EQ(read_png("a.png").width, 640);
        const std::vector<Rgb> expected = {rgb_of(lcd_dark), rgb_of(graphics_shade(lcd_clear, lcd_dark, c.level1)),
                                           rgb_of(graphics_shade(lcd_clear, lcd_dark, c.level2)), rgb_of(lcd_clear)};
        for (const char* name : {"a.png", "b.png", "c.png"})
            for (int p = 0; p < 4; p++)
                EXPECT_EQ(read_png(name).at(256 + p, 208), expected[size_t(p)]) << name << " " << p;
        const GifFrames gif = decode_gif("gray.gif");
        ASSERT_EQ(gif.colours.size(), 256u);
        ASSERT_EQ(gif.last.size(), size_t(384 * 192));
        const int levels[] = {255, c.level1, c.level2, 0};
        for (int p = 0; p < 4; p++) {
            const int index = gif.last[size_t(3 * p + 1)];
            EXPECT_EQ(index, levels[p]) << p;
            const GifColorType& colour = gif.colours[size_t(index)];
            EXPECT_EQ((Rgb{colour.Red, colour.Green, colour.Blue}), expected[size_t(p)]) << p;
        }
    }
    // Without greyscale: two colours, the pixels of one picture or the other.
    between_runs();
    write_file("lcd.pcx", plain_pcx(640, 480, 3));
    write_file("ti86.rom", flipping_rom(2));
    ASSERT_EQ(run({"-vclock", "-ticks", "100", "-shot", "two.png"}), 0);
    const png_test::Png two = read_png("two.png");
    ASSERT_EQ(two.width, 640);
    EXPECT_EQ(two.at(256, 208), rgb_of(lcd_dark));
    EXPECT_EQ(two.at(259, 208), rgb_of(lcd_clear));
    for (int p : {1, 2})
        EXPECT_TRUE(two.at(256 + p, 208) == rgb_of(lcd_dark) || two.at(256 + p, 208) == rgb_of(lcd_clear));
}

// "-view lcd": the screenshot is the LCD alone at the chosen scale (the
// view's own without one), under the status band.
TEST_F(Scripted, TheLcdViewShotIsTheLcdAtTheChosenScale) {
    ten_tick_machine();
    ASSERT_EQ(run({"-vclock", "-ticks", "15", "-view", "lcd", "-scale", "3", "-shot", "lcd.png"}), 0);
    const png_test::Png png = read_png("lcd.png");
    ASSERT_EQ(png.width, 390);
    ASSERT_EQ(png.height, 207);
    // The redraw at tick 14 shows the first byte as tick 10 left it, 1:
    // pixel 7 of row 0 is dark, at 3 x 3 screen pixels after a border of 3.
    ASSERT_EQ(lcd_at_end[0], 1);
    const Rgb band = {0, 255, 0};  // the picture's colour 0
    EXPECT_EQ(png.at(389, 8), band);
    for (int y = 9; y < 15; y++)
        for (int x = 0; x < 30; x++)
            EXPECT_EQ(png.at(x, y), rgb_of(x >= 24 && x < 27 && y >= 12 ? lcd_dark : lcd_clear)) << x << "," << y;
    EXPECT_EQ(png.at(389, 206), rgb_of(lcd_clear));  // the border
    between_runs();
    ASSERT_EQ(run({"-vclock", "-ticks", "5", "-VIEW", "LCD", "-shot", "own.png"}), 0);
    EXPECT_EQ(read_png("own.png").width, 650);
    between_runs();
    fflush(stderr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"-view", "big"}), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.substr(0, said.find('\n')), "lorvane: -view takes lcd or picture, not \"big\"");
}

}  // namespace
