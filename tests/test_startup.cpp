// The command line, start-up failures with their messages and tear-down,
// the console-debugger branch, and whole runs of the program: in-process
// under SDL's dummy video driver, and the real executable in an empty
// folder.
#include <fcntl.h>
#include <sys/wait.h>

#include <functional>
#include <string>

#include "app/app.h"
#include "machine_fixture.h"
#include "png_picture.h"

using machine_test::MachineTest;
using machine_test::make_pcx;
using machine_test::plain_pcx;
using machine_test::read_file;
using machine_test::reset_all;
using machine_test::write_file;
using png_test::Png;
using png_test::read_png;
using png_test::Rgb;

namespace {

// ---- Command line ------------------------------------------------------------

struct CommandCase {
    std::vector<std::string> args;
    int run_type;
    std::string romname;
    long ticks;
    std::string shot;
    int scale;
};

TEST(CommandLine, OptionsInAnyCaseAndTheLastOneWins) {
    const std::string long_name(300, 'R');
    const CommandCase cases[] = {
        {{}, 0, "ti86.rom", 0, "", 0},
        {{"/debug"}, 1, "ti86.rom", 0, "", 0},
        {{"/DEBUG"}, 1, "ti86.rom", 0, "", 0},
        {{"/Debug"}, 1, "ti86.rom", 0, "", 0},
        {{"/debugx"}, 0, "ti86.rom", 0, "", 0},
        {{"debug"}, 0, "ti86.rom", 0, "", 0},
        {{"/XDebug"}, 2, "ti86.rom", 0, "", 0},
        {{"/xdebug", "/run"}, 0, "ti86.rom", 0, "", 0},
        {{"/run", "/xdebug"}, 2, "ti86.rom", 0, "", 0},
        {{"-rom", "/debug"}, 0, "/debug", 0, "", 0},
        {{"-ROM", "Calc.BIN"}, 0, "Calc.BIN", 0, "", 0},
        {{"-rom", "a.rom", "/debug", "-Rom", "b.rom"}, 1, "b.rom", 0, "", 0},
        {{"-rom"}, 0, "ti86.rom", 0, "", 0},
        {{"/debug", "-rom"}, 1, "ti86.rom", 0, "", 0},
        // A name longer than 255 characters is refused, not cut to another.
        {{"-rom", long_name}, 0, "ti86.rom", 0, "", 0},
        {{"/debug" + long_name}, 0, "ti86.rom", 0, "", 0},
        {{"-ticks", "25"}, 0, "ti86.rom", 25, "", 0},
        {{"-TICKS", "25", "-ticks", "7"}, 0, "ti86.rom", 7, "", 0},
        {{"-ticks", "x25"}, 0, "ti86.rom", 0, "", 0},
        {{"-ticks", "25x"}, 0, "ti86.rom", 0, "", 0},
        {{"-ticks", "-5"}, 0, "ti86.rom", 0, "", 0},
        {{"-ticks", "/debug"}, 0, "ti86.rom", 0, "", 0},
        {{"-ticks"}, 0, "ti86.rom", 0, "", 0},
        {{"-shot", "Out.PNG"}, 0, "ti86.rom", 0, "Out.PNG", 0},
        {{"-shot", long_name}, 0, "ti86.rom", 0, "", 0},
        {{"-shot", long_name.substr(0, 255)}, 0, "ti86.rom", 0, long_name.substr(0, 255), 0},
        {{"-scale", "3"}, 0, "ti86.rom", 0, "", 3},
        {{"-scale", "big"}, 0, "ti86.rom", 0, "", 0},
        {{"/xdebug", "-rom", "my.rom", "-ticks", "9", "-shot", "s.png", "-scale", "2", "/x"},
         2, "my.rom", 9, "s.png", 2},
    };
    for (const CommandCase& c : cases) {
        std::vector<char*> argv{const_cast<char*>("lorvane")};
        std::string joined;
        for (const std::string& a : c.args) {
            argv.push_back(const_cast<char*>(a.c_str()));
            joined += a.substr(0, 20) + " ";
        }
        SCOPED_TRACE(joined);
        run_type = 0;
        run_ticks = 0;
        shot_name[0] = '\0';
        graphics_scale = 0;
        strcpy(romname, "previous");
        TI86_command_line(int(argv.size()), argv.data());
        EXPECT_EQ(run_type, c.run_type);
        EXPECT_EQ(std::string(romname), c.romname);
        EXPECT_EQ(run_ticks, c.ticks);
        EXPECT_EQ(std::string(shot_name), c.shot);
        EXPECT_EQ(graphics_scale, c.scale);
    }
    graphics_scale = 0;
}

// ---- Whole runs ----------------------------------------------------------------

// Runs f with the file descriptor fd (standard output unless told) going
// to a file and returns what it wrote.
std::string capture_stdout(const std::function<void()>& f, int fd = 1) {
    fflush(nullptr);
    const int saved = dup(fd);
    FILE* out = tmpfile();
    dup2(fileno(out), fd);
    f();
    fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    std::string text;
    rewind(out);
    for (int c; (c = fgetc(out)) != EOF;) text += char(c);
    fclose(out);
    return text;
}

struct Outcome {
    int status;
    std::string output;
};

Outcome run_main(std::vector<std::string> args) {
    args.insert(args.begin(), "lorvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome o{-1, ""};
    o.output = capture_stdout([&] { o.status = lorvane_main(int(args.size()), argv.data()); });
    return o;
}

// Everything that start-up sets up is down again.
void expect_all_taken_down() {
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), host_end_of_chain);
    EXPECT_EQ(host_get_vector(HOST_KEYBOARD_VECTOR), host_end_of_chain);
    EXPECT_EQ(TI86_memory, nullptr);
    EXPECT_EQ(lcd_screen.buffer, nullptr);
    EXPECT_EQ(video_buffer, nullptr);
}

// A small program of the test's own, at Z80 address 0: the LCD at 0xFC00
// with its top-left and bottom-right pixels lit, the pixel colour turned
// red through ports 42 and 43, then a loop.
std::vector<uint8_t> test_rom() {
    return {
        0x3E, 0x3C,        // LD A,0x3C
        0xD3, 0x00,        // OUT (0),A       LCD memory at 0xFC00
        0x21, 0x00, 0xFC,  // LD HL,0xFC00
        0x36, 0x80,        // LD (HL),0x80
        0x21, 0xFF, 0xFF,  // LD HL,0xFFFF
        0x36, 0x01,        // LD (HL),0x01
        0x3E, 0x01,        // LD A,1
        0xD3, 0x2A,        // OUT (42),A      select the pixel colour
        0x3E, 0xFC,        // LD A,0xFC
        0xD3, 0x2B,        // OUT (43),A      red 63
        0x3E, 0x00,        // LD A,0
        0xD3, 0x2B,        // OUT (43),A      green 0
        0xD3, 0x2B,        // OUT (43),A      blue 0
        0x18, 0xFE,        // JR $
    };
}

// 640 x 480 of colour 5, with a pixel of the picture's own colour 1 at
// (10, 300), which the LCD background replaces in the palette.
std::vector<uint8_t> test_picture() {
    return make_pcx(640, 480, [](int x, int y) { return x == 10 && y == 300 ? 1 : 5; });
}

// A 6-bit palette colour as the screenshot shows it.
Rgb shown(int r, int g, int b) {
    auto widen = [](int c) { return (c << 2) | (c >> 4); };
    return {widen(r), widen(g), widen(b)};
}

// What the hook saw while the machine was still up.
struct DuringRun {
    bool called = false;
    uint32_t divisor = 0;
    int32_t interrupts = -1;
    uint16_t graphwindow = 0;
    bool memory = false;
    bool graphics = false;
    host_handler timer_vector = nullptr;
    host_handler keyboard_vector = nullptr;
} during;

void look_before_shutdown() {
    during.called = true;
    during.divisor = timer_divisor();
    during.interrupts = interrupts;
    during.graphwindow = TI86_graphwindow;
    during.memory = TI86_memory != nullptr;
    during.graphics = video_buffer != nullptr;
    during.timer_vector = host_get_vector(HOST_TIMER_VECTOR);
    during.keyboard_vector = host_get_vector(HOST_KEYBOARD_VECTOR);
}

class StartUp : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        during = DuringRun{};
        TI86_before_shutdown = look_before_shutdown;
    }
    void TearDown() override {
        TI86_before_shutdown = nullptr;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        MachineTest::TearDown();
    }
};

TEST_F(StartUp, EmptyFolderHasNoPicture) {
    const Outcome o = run_main({});
    EXPECT_EQ(o.output, "*** Alloc Memory Error" "\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_FALSE(during.called);
    expect_all_taken_down();
}

TEST_F(StartUp, MissingRomAndState) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    const Outcome o = run_main({"-rom", "none.rom"});
    EXPECT_EQ(o.output, "*** Error Loading ROM! (Missing)" "\n");
    EXPECT_EQ(o.status, 1);
    expect_all_taken_down();
}

TEST_F(StartUp, ShortStateFileIsInvalid) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());  // not used: the state file is there
    write_file("ti86.sta", std::vector<uint8_t>(0x5000, 0));
    const Outcome o = run_main({});
    EXPECT_EQ(o.output, "*** Error Loading ROM! (Invalid)" "\n");
    EXPECT_EQ(o.status, 1);
    expect_all_taken_down();
}

TEST_F(StartUp, GraphicsFailureTakesDownTimerKeyboardProcessorAndMemory) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());
    const uint32_t divisor = timer_divisor();
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const Outcome o = run_main({});
    EXPECT_EQ(o.output, "*** Error Initializing Graphics" "\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_FALSE(during.called);
    // Each vector holds what it held before start-up, which only the
    // reverse order of removal gives; the tick rate was never changed.
    expect_all_taken_down();
    EXPECT_EQ(timer_divisor(), divisor);
}

struct HostFailureCase {
    const char* message;
    int (*install)();
    void (*remove)();
};

TEST_F(StartUp, KeyboardAndTimerFailuresTakeDownWhatCameBefore) {
    // A handler that is already installed refuses a second installation,
    // which makes initkeys, then inittimer, fail.
    const HostFailureCase cases[] = {
        {"*** Error Initializing Keyboard", initkeys, closekeys},
        {"*** Error Initializing Interrupt", inittimer, closetimer},
    };
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());
    for (const HostFailureCase& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_EQ(c.install(), 0);
        const host_handler timer = host_get_vector(HOST_TIMER_VECTOR);
        const host_handler keys = host_get_vector(HOST_KEYBOARD_VECTOR);
        const Outcome o = run_main({});
        EXPECT_EQ(o.output, std::string(c.message) + "\n");
        EXPECT_EQ(o.status, 1);
        // Every handler that start-up installed is gone again, and each
        // vector holds what it held before.
        EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), timer);
        EXPECT_EQ(host_get_vector(HOST_KEYBOARD_VECTOR), keys);
        EXPECT_EQ(TI86_memory, nullptr);
        EXPECT_EQ(lcd_screen.buffer, nullptr);
        c.remove();
    }
}

TEST_F(StartUp, ConsoleDebuggerBranchEndsWithoutBanner) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());
    // The debugger reads its commands from standard input; none come.
    const int saved_in = dup(0);
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    close(null_in);
    const Outcome o = run_main({"/xdebug"});
    dup2(saved_in, 0);
    close(saved_in);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.output.find("Lorvane TI-86 emulator"), std::string::npos);
    EXPECT_TRUE(during.called);
    EXPECT_TRUE(during.memory);
    EXPECT_EQ(during.interrupts, 0);  // the debugger interrupts only on command
    // Only the machine is up: no keyboard, no tick handler, no graphics.
    EXPECT_EQ(during.timer_vector, Z80_interrupthandler);
    EXPECT_EQ(during.keyboard_vector, host_end_of_chain);
    EXPECT_FALSE(during.graphics);
    expect_all_taken_down();
}

TEST_F(StartUp, ScriptedRunDrawsTheLcdAndWritesTheScreenshot) {
    write_file("lcd.pcx", test_picture());
    write_file("ti86.rom", test_rom());
    const Outcome o = run_main({"-vclock", "-ticks", "60", "-shot", "shot.png"});
    EXPECT_EQ(o.output, "Lorvane TI-86 emulator\n");
    EXPECT_EQ(o.status, 0);

    ASSERT_TRUE(during.called);
    EXPECT_EQ(during.divisor, 5965u);
    EXPECT_EQ(during.interrupts, 1);
    EXPECT_EQ(during.keyboard_vector, &keyboard_handler);
    EXPECT_NE(during.timer_vector, Z80_interrupthandler);  // the tick handler in front
    EXPECT_TRUE(during.graphics);
    EXPECT_EQ(during.graphwindow, 0xFC00);
    EXPECT_EQ(timer_divisor(), 65535u);
    expect_all_taken_down();

    Png png;
    ASSERT_TRUE(read_png("shot.png", png));
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    const Rgb background = shown(48, 54, 46);
    const Rgb red = shown(63, 0, 0);
    EXPECT_EQ(png.at(256, 208), red);  // the LCD's top-left pixel
    EXPECT_EQ(png.at(257, 208), background);
    EXPECT_EQ(png.at(383, 271), red);  // 0xFFFF bit 0: bottom-right
    EXPECT_EQ(png.at(382, 271), background);
    EXPECT_EQ(png.at(255, 207), background);  // the border
    EXPECT_EQ(png.at(384, 272), background);
    EXPECT_EQ(png.at(385, 273), shown(5, 62, 1));  // the picture: palette entry 5
    EXPECT_EQ(png.at(10, 300), background);        // entry 1 is the LCD's
    EXPECT_EQ(png.at(639, 0), shown(0, 63, 0));    // status band in colour 0
    bool text = false;
    for (int x = 0; x < 80; x++)
        for (int y = 0; y < 9; y++) text |= png.at(x, y) == background;
    EXPECT_TRUE(text) << "no status line";
}

TEST_F(StartUp, MonitorRunEndsByTheScriptedF12) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());
    const Outcome o = run_main({"/DEBUG", "-vclock", "-ticks", "10"});
    EXPECT_EQ(o.output, "Lorvane TI-86 emulator\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(during.called);
    EXPECT_EQ(during.divisor, 5965u);
    expect_all_taken_down();
}

TEST_F(StartUp, StateFileIsUsedWhenTheRomIsMissing) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    std::vector<uint8_t> state(0x60013, 0);
    const std::vector<uint8_t> rom = test_rom();
    std::copy(rom.begin(), rom.end(), state.begin());
    write_file("ti86.sta", state);
    const Outcome o = run_main({"-rom", "missing.rom", "-vclock", "-ticks", "5"});
    EXPECT_EQ(o.output, "Lorvane TI-86 emulator\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(during.graphwindow, 0xFC00);
}

TEST_F(StartUp, UnwritableScreenshotIsReported) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());
    const Outcome o = run_main({"-vclock", "-ticks", "5", "-shot", "no-such-folder/shot.png"});
    EXPECT_EQ(o.output, "Lorvane TI-86 emulator\n");
    EXPECT_EQ(o.status, 1);
    expect_all_taken_down();
}

// ---- The state on leaving -----------------------------------------------------------

// The whole run with standard input from nothing; its status, output and
// standard error.
struct Leaving {
    int status;
    std::string out, err;
};
Leaving leave_run(const std::vector<std::string>& args) {
    const int saved_in = dup(0);
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    close(null_in);
    Leaving l{};
    l.err = capture_stdout([&] {
        const Outcome o = run_main(args);
        l.status = o.status;
        l.out = o.output;
    }, 2);
    dup2(saved_in, 0);
    close(saved_in);
    return l;
}

TEST_F(StartUp, LeavingSavesThePlainRunAndTheMonitorOnly) {
    struct Case {
        std::vector<std::string> args;
        bool saved;
    };
    const Case cases[] = {
        {{"-vclock", "-ticks", "5"}, true},
        {{"/DEBUG", "-vclock", "-ticks", "5"}, true},
        {{"-vclock", "-ticks", "5", "-NoSave"}, false},
        {{"/xdebug"}, false},
    };
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        std::filesystem::remove("ti86.sta");
        reset_all();
        const Leaving l = leave_run(c.args);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.err, "ti86.rom: 30 bytes; a TI-86 ROM image has 262144 bytes (loaded as it is)\n");
        EXPECT_EQ(std::filesystem::exists("ti86.sta"), c.saved);
    }
    // What was saved is the calculator as it was left: the LCD where the
    // program put it, the processor in its loop.
    reset_all();
    ASSERT_EQ(leave_run({"-vclock", "-ticks", "5"}).status, 0);
    reset_all();
    write_file("ti86.rom", {});  // the state holds all of it
    TI86_before_shutdown = look_before_shutdown;
    const Leaving again = leave_run({"-vclock", "-ticks", "1", "-nosave"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(during.graphwindow, 0xFC00);
}

ssize_t full_disk(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(StartUp, FailedSaveOnLeavingKeepsTheOldStateAndEndsWithStatus1) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    std::vector<uint8_t> state(0x60013, 0);
    const std::vector<uint8_t> rom = test_rom();
    std::copy(rom.begin(), rom.end(), state.begin());
    write_file("ti86.sta", state);
    TI86_save_write = full_disk;
    const Leaving l = leave_run({"-vclock", "-ticks", "5"});
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.out, "Lorvane TI-86 emulator\n");
    EXPECT_EQ(l.err.rfind("*** Error Saving State (writing ti86.sta.", 0), 0u) << l.err;
    EXPECT_NE(l.err.find(": No space left on device)\n"), std::string::npos) << l.err;
    EXPECT_TRUE(read_file("ti86.sta") == state);
}

TEST_F(StartUp, FailedWritesNameTheFileAndTheReason) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());
    std::filesystem::create_directory("folder.png");
    const Leaving l = leave_run({"-vclock", "-ticks", "5", "-nosave", "-shot", "none/shot.png", "-gif", "none/run.gif",
                                 "-keys", "{shot folder.png}"});
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.err,
              "ti86.rom: 30 bytes; a TI-86 ROM image has 262144 bytes (loaded as it is)\n"
              "*** Error Writing GIF (none/run.gif: No such file or directory)\n"
              "*** Error Writing Screenshot (folder.png: Is a directory)\n"
              "*** Error Writing Screenshot (none/shot.png: No such file or directory)\n");
}

TEST_F(StartUp, StateThatCannotBeReadIsNotReplacedOnLeaving) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", std::vector<uint8_t>(0x40000, 0));
    std::filesystem::create_symlink("ti86.sta", "ti86.sta");  // a loop: exists, cannot be opened
    const Leaving l = leave_run({"-vclock", "-ticks", "5"});
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.err,
              "ti86.sta: cannot be read (Too many levels of symbolic links); the ROM is used and the "
              "file is not replaced on leaving\n"
              "lorvane: ti86.sta was not read at start-up, so it is not replaced\n");
    EXPECT_TRUE(std::filesystem::is_symlink("ti86.sta"));
}

TEST_F(StartUp, F11SavesAtOnceAndSaysSo) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", std::vector<uint8_t>(0x40000, 0));
    host_script_key(20, KEY_F11);
    host_script_key(30, KEY_F11 | 0x80);
    TI86_before_shutdown = [] { during.called = std::string(TI86_status_note_text()) == "saved"; };
    const Leaving l = leave_run({"-vclock", "-ticks", "60", "-nosave"});
    EXPECT_EQ(l.status, 0);
    EXPECT_TRUE(during.called) << "no \"saved\" on the status line";
    EXPECT_EQ(read_file("ti86.sta").size(), TI86_STATE_FIELDS_END + TI86_RESUME_RECORD_SIZE);
}

// Taps shorter than a tick, as remote desktops and automation send them:
// every press of the emulator's keys acts, two within one redraw too.
TEST_F(StartUp, EveryPressOfTheEmulatorsKeysActsHoweverShort) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", std::vector<uint8_t>(0x40000, 0));
    for (long tick : {20, 22})
        for (uint8_t key : {uint8_t(KEY_F10), uint8_t(KEY_F10 | 0x80)}) host_script_key(tick, key);
    host_script_key(30, KEY_F11);
    host_script_key(30, KEY_F11 | 0x80);
    host_script_key(50, KEY_F12);
    host_script_key(50, KEY_F12 | 0x80);
    static long left_at;
    TI86_before_shutdown = [] {
        during.called = std::string(TI86_status_note_text()) == "saved";
        left_at = timer_value;
    };
    const Leaving l = leave_run({"-vclock", "-ticks", "400", "-nosave"});
    EXPECT_EQ(l.status, 0);
    EXPECT_TRUE(during.called) << "no \"saved\" on the status line";
    EXPECT_EQ(read_file("ti86.sta").size(), TI86_STATE_FIELDS_END + TI86_RESUME_RECORD_SIZE);
    EXPECT_TRUE(std::filesystem::exists("lorvane-0001.png"));
    EXPECT_TRUE(std::filesystem::exists("lorvane-0002.png"));
    EXPECT_LT(left_at, 100);  // F12 left long before -ticks would have
}

// ---- The executable ------------------------------------------------------------

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

std::string file_text(const std::filesystem::path& name) {
    const std::vector<uint8_t> bytes = machine_test::read_file(name.c_str());
    return std::string(bytes.begin(), bytes.end());
}

// Runs the program `exe` in `dir` with `args`, its output in files of
// `logs`. Without a display it runs with none of SDL_VIDEODRIVER, DISPLAY
// and WAYLAND_DISPLAY set, or, given `x_display`, with DISPLAY set to it
// alone.
ProgramRun run_program(const std::string& exe, const std::filesystem::path& dir,
                       const std::vector<std::string>& args, const std::filesystem::path& logs,
                       bool display = true, const char* x_display = nullptr) {
    const std::filesystem::path out = logs / "out", err = logs / "err";
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(in, 0);
        if (!display) {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            // The Wayland library complains on standard error without it.
            setenv("XDG_RUNTIME_DIR", logs.c_str(), 1);
            if (x_display) {
                setenv("DISPLAY", x_display, 1);
                // Looking for the display opens a D-Bus connection whose
                // buffer libdbus keeps until the process ends.
                const std::filesystem::path supp = logs / "lsan.supp";
                if (FILE* f = fopen(supp.c_str(), "w")) {
                    fputs("leak:libdbus-1.so\n", f);
                    fclose(f);
                }
                setenv("LSAN_OPTIONS", ("print_suppressions=0:suppressions=" + supp.string()).c_str(), 1);
            }
        }
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(121);
    }
    int w = 0;
    waitpid(pid, &w, 0);
    return {WIFEXITED(w) ? WEXITSTATUS(w) : 100 + WTERMSIG(w), file_text(out), file_text(err)};
}

// The usage text as the program prints it.
std::string usage_text() {
    return capture_stdout([] { TI86_usage(stdout); });
}

constexpr const char* runs = "Lorvane TI-86 emulator\n";

struct ProgramCase {
    const char* what;
    std::function<void()> files;  // what the folder holds
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // first line of standard error; {dir} is the folder
    bool usage_follows;  // the usage text after that line on standard error
    const char* x_display = nullptr;  // with status -2: DISPLAY names this display
    const char* err_after = "";       // standard error after its first line, without the usage
};

// Start-ups of the program in a folder of its own, from a copy of the
// program in a folder without data files, so no run folder stands in.
TEST_F(StartUp, ProgramStartUps) {
    testfs::TempFolder bin("bin"), logs("logs");
    const std::string exe = (bin.path() / "lorvane").string();
    std::filesystem::copy_file(LORVANE_RUN_DIR "/lorvane", exe);
    const auto picture = [] { write_file("lcd.pcx", plain_pcx(8, 8, 3)); };
    const auto picture_and_rom = [] {
        write_file("lcd.pcx", plain_pcx(8, 8, 3));
        write_file("ti86.rom", std::vector<uint8_t>(0x40000, 0));
    };
    const std::string usage = usage_text();
    const ProgramCase cases[] = {
        {"empty folder",
         [] {},
         {},
         1,
         "*** Alloc Memory Error\n",
         "lcd.pcx: not found in {dir} (run lorvane from its run folder, build/run)",
         false},
        {"empty picture",
         [] { write_file("lcd.pcx", {}); },
         {},
         1,
         "*** Alloc Memory Error\n",
         "lcd.pcx: 0 bytes: not an 8-bit PCX with a 256-colour palette",
         false},
        {"damaged picture",
         [] { write_file("lcd.pcx", std::vector<uint8_t>(2000, 0x41)); },
         {},
         1,
         "*** Alloc Memory Error\n",
         "lcd.pcx: not an 8-bit PCX with a 256-colour palette",
         false},
        {"folder for a picture",
         [] { std::filesystem::create_directory("lcd.pcx"); },
         {},
         1,
         "*** Alloc Memory Error\n",
         "lcd.pcx: a folder: not an 8-bit PCX with a 256-colour palette",
         false},
        {"cut picture",
         [] {
             std::vector<uint8_t> cut = plain_pcx(40, 30, 3);
             cut.resize(128 + 1000);  // of 1200 bytes of pixels and the palette
             write_file("lcd.pcx", cut);
             write_file("ti86.rom", std::vector<uint8_t>(0x40000, 0));
         },
         {"-vclock", "-ticks", "3", "-nosave"},
         0,
         runs,
         "lcd.pcx: the pixels end before the picture does; the rest is drawn in colour 255",
         false},
        {"only the picture",
         picture,
         {},
         1,
         "*** Error Loading ROM! (Missing)\n",
         "ti86.rom: not found, and there is no saved state ti86.sta",
         false},
        {"only the picture, fresh",
         picture,
         {"-fresh"},
         1,
         "*** Error Loading ROM! (Missing)\n",
         "ti86.rom: not found (-fresh leaves the saved state ti86.sta unused)",
         false},
        {"empty ROM",
         [&] {
             picture();
             write_file("ti86.rom", {});
         },
         {},
         1,
         "*** Error Loading ROM! (Invalid)\n",
         "ti86.rom: 0 bytes; a TI-86 ROM image has 262144 bytes",
         false},
        {"folder for a ROM",
         [&] {
             picture();
             std::filesystem::create_directory("my.rom");
         },
         {"-rom", "my.rom"},
         1,
         "*** Error Loading ROM! (Invalid)\n",
         "my.rom: a folder; a TI-86 ROM image has 262144 bytes",
         false},
        {"short ROM",
         [&] {
             picture();
             write_file("ti86.rom", std::vector<uint8_t>(1000, 0));
         },
         {"-vclock", "-ticks", "3", "-nosave"},
         0,
         runs,
         "ti86.rom: 1000 bytes; a TI-86 ROM image has 262144 bytes (loaded as it is)",
         false},
        {"short state",
         [&] {
             picture_and_rom();
             write_file("ti86.sta", std::vector<uint8_t>(204800, 0));
         },
         {},
         1,
         "*** Error Loading ROM! (Invalid)\n",
         "ti86.sta: 204800 bytes, a saved state has 393216 or more; start with -fresh to use the ROM",
         false},
        {"short state, fresh",
         [&] {
             picture_and_rom();
             write_file("ti86.sta", std::vector<uint8_t>(204800, 0));
         },
         {"-FRESH", "-vclock", "-ticks", "3"},
         0,
         runs,
         "",
         false},
        {"damaged resume record",
         [&] {
             picture_and_rom();
             std::vector<uint8_t> state(0x60013 + 10, 0);
             state[0x60013] = 'X';
             write_file("ti86.sta", state);
         },
         {"-vclock", "-ticks", "3", "-nosave"},
         0,
         runs,
         "ti86.sta: no resume record behind the fields; the calculator starts again at address 0",
         false},
        {"state of random bytes",
         [&] {
             picture_and_rom();
             std::vector<uint8_t> noise(0x60013);
             uint32_t x = 86;
             for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
             write_file("ti86.sta", noise);
         },
         {"-vclock", "-ticks", "3", "-nosave"},
         0,
         runs,
         "ti86.sta: its memory looks like random bytes, not a calculator's; start with -fresh to use the ROM",
         false},
        {"another state file missing",
         picture,
         {"-state", "my.sta"},
         1,
         "*** Error Loading ROM! (Missing)\n",
         "ti86.rom: not found, and there is no saved state my.sta",
         false},
        {"another state file too short",
         [&] {
             picture_and_rom();
             write_file("my.sta", std::vector<uint8_t>(10, 0));
         },
         {"-STATE", "my.sta"},
         1,
         "*** Error Loading ROM! (Invalid)\n",
         "my.sta: 10 bytes, a saved state has 393216 or more; start with -fresh to use the ROM",
         false},
        {"empty state name", picture_and_rom, {"-state", ""}, 2, "", "lorvane: -state needs a value (FILE)", true},
        {"empty state",
         [&] {
             picture_and_rom();
             write_file("ti86.sta", {});
         },
         {},
         1,
         "*** Error Loading ROM! (Invalid)\n",
         "ti86.sta: 0 bytes, a saved state has 393216 or more; start with -fresh to use the ROM",
         false},
        {"folder for a state",
         [&] {
             picture_and_rom();
             std::filesystem::create_directory("ti86.sta");
         },
         {},
         1,
         "*** Error Loading ROM! (Invalid)\n",
         "ti86.sta: a folder, not a saved state; start with -fresh to use the ROM",
         false},
        {"no display",
         picture_and_rom,
         {"-nosave"},
         -2,
         "*** Error Initializing Graphics\n",
         "no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
         "(to run without a window, set SDL_VIDEODRIVER=dummy)",
         false},
        {"display out of reach",
         picture_and_rom,
         {"-nosave"},
         -2,
         "*** Error Initializing Graphics\n",
         "no display: DISPLAY=:4242 cannot be opened (to run without a window, set SDL_VIDEODRIVER=dummy)",
         false,
         ":4242"},
        // The key script's messages go to standard error, with the cause.
        {"key script file missing",
         picture_and_rom,
         {"-keys", "@none.keys"},
         1,
         "",
         "*** Error Reading Key Script (none.keys)",
         false,
         nullptr,
         "none.keys: not found\n"},
        {"folder for a key script",
         [&] {
             picture_and_rom();
             std::filesystem::create_directory("k");
         },
         {"-keys", "@k"},
         1,
         "",
         "*** Error Reading Key Script (k)",
         false,
         nullptr,
         "k: a folder, not a key script\n"},
        {"key script with a NUL byte",
         [&] {
             picture_and_rom();
             write_file("nul.keys", {'1', 0, '2'});
         },
         {"-keys", "@nul.keys"},
         1,
         "",
         "*** Key Script Error: unknown key \"\\x00\" at 2",
         false},
        {"key script error",
         picture_and_rom,
         {"-keys", "1{SQRT}"},
         1,
         "",
         "*** Key Script Error: unknown key \"{SQRT}\" at 2",
         false},
        {"misspelt option", picture_and_rom, {"-tick", "400"}, 2, "", "lorvane: unknown option -tick", true},
        {"no option", picture_and_rom, {"debug"}, 2, "", "lorvane: unknown option debug", true},
        {"scale of no number",
         picture_and_rom,
         {"-scale", "abc"},
         2,
         "",
         "lorvane: -scale needs a whole number, not \"abc\"",
         true},
        {"negative ticks",
         picture_and_rom,
         {"-ticks", "-5"},
         2,
         "",
         "lorvane: -ticks is out of range: \"-5\" (0 to 2147483647)",
         true},
        {"ticks beyond a long",
         picture_and_rom,
         {"-ticks", "99999999999999999999999"},
         2,
         "",
         "lorvane: -ticks is out of range: \"99999999999999999999999\" (0 to 2147483647)",
         true},
        {"scale below 0",
         picture_and_rom,
         {"-scale", "-1"},
         2,
         "",
         "lorvane: -scale is out of range: \"-1\" (0 to 2147483647)",
         true},
        {"sign alone",
         picture_and_rom,
         {"-ticks", "-"},
         2,
         "",
         "lorvane: -ticks needs a whole number, not \"-\"",
         true},
        {"value missing", picture_and_rom, {"/debug", "-rom"}, 2, "", "lorvane: -rom needs a value (FILE)", true},
        {"empty screenshot name", picture_and_rom, {"-shot", ""}, 2, "", "lorvane: -shot needs a value (FILE)", true},
        {"empty recording name", picture_and_rom, {"-gif", ""}, 2, "", "lorvane: -gif needs a value (FILE)", true},
        {"speed out of range",
         picture_and_rom,
         {"-speed", "10001"},
         2,
         "",
         "lorvane: -speed is out of range: \"10001\" (1 to 10000)",
         true},
        {"ROM name too long",
         picture_and_rom,
         {"-rom", std::string(300, 'r')},
         2,
         "",
         "lorvane: -rom takes a name of at most 255 characters",
         true},
        {"screenshot name too long",
         picture_and_rom,
         {"-shot", std::string(256, 's')},
         2,
         "",
         "lorvane: -shot takes a name of at most 255 characters",
         true},
        {"-h", picture_and_rom, {"-h"}, 0, usage, "", false},
        {"--help", picture_and_rom, {"-ticks", "5", "--HELP"}, 0, usage, "", false},
        {"/?", picture_and_rom, {"/?"}, 0, usage, "", false},
        {"--version", picture_and_rom, {"--version"}, 0, "Lorvane TI-86 emulator 1.0\n", "", false},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::TempFolder dir("program");
        dir.enter();
        c.files();
        dir.leave();
        const bool display = c.status != -2;
        const ProgramRun r = run_program(exe, dir.path(), c.args, logs.path(), display, c.x_display);
        EXPECT_EQ(r.status, display ? c.status : 1);
        EXPECT_EQ(r.out, c.out);
        std::string err = c.err;
        if (const size_t at = err.find("{dir}"); at != std::string::npos)
            err.replace(at, 5, dir.path().string());
        const size_t line_end = r.err.find('\n');
        EXPECT_EQ(r.err.substr(0, line_end), err);
        const std::string rest = line_end == std::string::npos ? "" : r.err.substr(line_end + 1);
        EXPECT_EQ(rest, c.usage_follows ? usage : c.err_after);
    }
}

// A second program started on the state file that a first one runs with
// says so, runs, and leaves the file to the first, which saves it.
TEST_F(StartUp, TwoProgramsOnOneStateFile) {
    write_file("lcd.pcx", plain_pcx(8, 8, 3));
    write_file("ti86.rom", test_rom());
    write_file("ti86.sta", std::vector<uint8_t>(0x60013, 0));
    static ProgramRun second;
    static std::filesystem::path logs_path;
    testfs::TempFolder logs("logs");
    logs_path = logs.path();
    TI86_before_shutdown = [] {
        second = run_program(LORVANE_RUN_DIR "/lorvane", std::filesystem::current_path(), {"-vclock", "-ticks", "3"},
                             logs_path);
    };
    const Leaving first = leave_run({"-vclock", "-ticks", "5"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, runs);
    EXPECT_EQ(second.err,
              "ti86.sta: in use by another copy of Lorvane; this one runs without saving it\n"
              "lorvane: ti86.sta is in use by another copy of Lorvane, so it is not replaced\n");
    // The first one's save: its resume record, which the zeros had not.
    EXPECT_EQ(read_file("ti86.sta").size(), size_t(0x60013 + TI86_RESUME_RECORD_SIZE));
    // Its lock went with it: a third program saves.
    const ProgramRun third = run_program(LORVANE_RUN_DIR "/lorvane", folder(),
                                         {"-vclock", "-ticks", "3", "-state", "ti86.sta"}, logs.path());
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.err, "");
}

TEST_F(StartUp, ProgramFindsItsRunFolder) {
    // Started from another folder, the program uses the files beside it,
    // and says so; -nosave keeps the run folder's state as it is.
    testfs::TempFolder logs("logs");
    const ProgramRun r = run_program(LORVANE_RUN_DIR "/lorvane", folder(), {"-vclock", "-ticks", "3", "-nosave"},
                                     logs.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, runs);
    const std::string run_dir = std::filesystem::canonical(LORVANE_RUN_DIR).string() + "/";
    EXPECT_EQ(r.err, "lorvane: lcd.pcx is not in the current folder; using the files in " + run_dir + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

TEST_F(StartUp, UsageListsEveryOptionAndTheKeys) {
    const std::string usage = usage_text();
    for (const char* option : {"/run", "/debug", "/xdebug", "-rom FILE", "-ticks N", "-shot FILE",
                               "-scale N", "-speed N", "-nosave", "-fresh", "-h, --help, /?", "--version"})
        EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
    for (const char* key : {"F6 speed", "F10 screenshot", "F11 save", "Scroll Lock GIF", "F12 leave"})
        EXPECT_NE(usage.find(key), std::string::npos) << key;
}

}  // namespace
