// The ROM image and the state file "ti86.sta".
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <random>

#include "machine_fixture.h"
#include "runtime/scripted.h"

using machine_test::fields_at_start;
using machine_test::MachineTest;
using machine_test::read_file;
using machine_test::reset_all;
using machine_test::saved_fields;
using machine_test::SavedFields;
using machine_test::set_saved_fields;
using machine_test::write_file;

namespace {

constexpr size_t state_size = 0x60013;
constexpr size_t record_size = TI86_RESUME_RECORD_SIZE;  // the resume record behind the fields

class Files : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        init_memory();
        strcpy(romname, "ti86.rom");
    }
    // A byte pattern that differs from page to page.
    static uint8_t pattern(size_t i) { return uint8_t(i * 7 + (i >> 14)); }
    // The first `size` bytes of a state file: the page pattern, then the
    // fields of in_file, with 9s in the reserved bytes.
    static std::vector<uint8_t> state_bytes(size_t size) {
        std::vector<uint8_t> b(size);
        for (size_t i = 0; i < size && i < TI86_MEMORY_SIZE; i++) b[i] = pattern(i);
        const uint8_t tail[19] = {0x41, 0x12, 0x03, 0x15, 0x01, 0x00, 0x00, 0x80, 9, 9, 9, 9,
                                  0x00, 0xFC, 0xBF, 0x1A, 0x0B, 0x2C, 0x3D};
        for (size_t i = TI86_MEMORY_SIZE; i < size; i++) b[i] = tail[i - TI86_MEMORY_SIZE];
        return b;
    }
    static constexpr SavedFields in_file = {{0x41, 0x12, 0x03, 0x15}, 0x80000001u, 0xFC00,
                                            0xBF, 0x1A, 0x0B, 0x2C, 0x3D};
    // What a state file with `tail` bytes behind the pages loads: each field
    // the file holds in full, by where it ends, and the start value of the rest.
    static SavedFields loaded_from(size_t tail) {
        SavedFields f = fields_at_start;
        for (size_t i = 0; i < 4; i++)
            if (tail >= i + 1) f.pages[i] = in_file.pages[i];
        if (tail >= 8) f.interrupts = in_file.interrupts;
        if (tail >= 14) f.graphwindow = in_file.graphwindow;
        if (tail >= 15) f.keypadmask = in_file.keypadmask;
        if (tail >= 16) f.contrast = in_file.contrast;
        if (tail >= 17) f.on = in_file.on;
        if (tail >= 18) f.power = in_file.power;
        if (tail >= 19) f.linkout = in_file.linkout;
        return f;
    }
};

TEST_F(Files, NothingToLoadIsMissing) {
    EXPECT_EQ(LoadCalc(), 1);
}

TEST_F(Files, RomFillsTheRomPagesOnly) {
    std::vector<uint8_t> rom(0x40000);
    for (size_t i = 0; i < rom.size(); i++) rom[i] = pattern(i);
    rom.push_back(0xEE);  // bytes past 256 KB are not read
    write_file("ti86.rom", rom);
    memset(TI86_memory, 0xAA, TI86_MEMORY_SIZE);  // cleared before loading
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(memcmp(TI86_memory, rom.data(), 0x40000), 0);
    for (size_t i = 0x40000; i < TI86_MEMORY_SIZE; i++) ASSERT_EQ(TI86_memory[i], 0) << i;
    EXPECT_EQ(saved_fields(), fields_at_start);
}

TEST_F(Files, ShortRomLeavesTheRestZero) {
    std::vector<uint8_t> rom(100000, 0x5A);
    write_file("ti86.rom", rom);
    memset(TI86_memory, 0xAA, TI86_MEMORY_SIZE);
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[99999], 0x5A);
    EXPECT_EQ(TI86_memory[100000], 0);
}

TEST_F(Files, RomNameIsUsedAsGiven) {
    write_file("Calc.BIN", {0x12, 0x34});
    strcpy(romname, "Calc.BIN");
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[1], 0x34);
    strcpy(romname, "calc.bin");
    EXPECT_EQ(LoadCalc(), 1);
}

TEST_F(Files, StateFileWinsOverAMissingRom) {
    write_file("ti86.sta", state_bytes(state_size));
    strcpy(romname, "no-such-file.rom");
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[0x5FFFF], pattern(0x5FFFF));
}

TEST_F(Files, FullStateRestoresEveryField) {
    write_file("ti86.sta", state_bytes(state_size));
    uint8_t* const bank1 = Z80_mblocks[1];
    ASSERT_EQ(LoadCalc(), 0);
    for (size_t i = 0; i < TI86_MEMORY_SIZE; i += 0x1001) ASSERT_EQ(TI86_memory[i], pattern(i));
    EXPECT_EQ(saved_fields(), in_file);  // the reserved bytes skipped, nothing masked
    // The loaded page codes are not applied to the bank table, but the
    // ports read them back already.
    EXPECT_EQ(Z80_mblocks[1], bank1);
    EXPECT_EQ(Vinp(5), 0x42u);
}

TEST_F(Files, ShortStateFiles) {
    // Fewer than 24 whole pages is invalid.
    for (size_t size : {size_t(0), size_t(0x4000), size_t(0x5FFFF)}) {
        SCOPED_TRACE(testing::Message() << "size 0x" << std::hex << size);
        write_file("ti86.sta", state_bytes(size));
        EXPECT_EQ(LoadCalc(), 2);
    }
    // Whole pages and part of the fields: each field loads only in full.
    for (size_t tail = 0; tail < 19; tail++) {
        SCOPED_TRACE(testing::Message() << "size 0x" << std::hex << TI86_MEMORY_SIZE + tail);
        TI86_reset_ports();
        AcPgs[0] = 0x00, AcPgs[1] = 0x01, AcPgs[2] = 0x00, AcPgs[3] = 0x10;
        interrupts = 0;
        write_file("ti86.sta", state_bytes(TI86_MEMORY_SIZE + tail));
        write_file("ti86.rom", {0x99});  // never used while a state file exists
        ASSERT_EQ(LoadCalc(), 0);
        EXPECT_EQ(saved_fields(), loaded_from(tail));
        EXPECT_EQ(TI86_memory[0], pattern(0));
    }
}

TEST_F(Files, SaveThenLoadRoundTrips) {
    for (size_t i = 0; i < TI86_MEMORY_SIZE; i++) TI86_memory[i] = pattern(i);
    const SavedFields saved = {{0x00, 0x47, 0x0E, 0x10}, 1, 0xC500, 0xDF, 0x11, 0x07, 0x22, 0x33};
    set_saved_fields(saved);
    ASSERT_EQ(SaveCalc(), 0);

    const std::vector<uint8_t> file = read_file("ti86.sta");
    // The fields above, then the resume record.
    ASSERT_EQ(file.size(), state_size + record_size);
    const uint8_t tail[19] = {0x00, 0x47, 0x0E, 0x10, 1, 0, 0, 0, 0, 0, 0, 0,
                              0x00, 0xC5, 0xDF, 0x11, 0x07, 0x22, 0x33};
    EXPECT_EQ(memcmp(file.data() + TI86_MEMORY_SIZE, tail, sizeof tail), 0);

    TI86_reset_ports();
    AcPgs[1] = 0x01;
    AcPgs[2] = 0x00;
    interrupts = 0;
    ASSERT_EQ(LoadCalc(), 0);
    for (size_t i = 0; i < TI86_MEMORY_SIZE; i++) ASSERT_EQ(TI86_memory[i], pattern(i)) << i;
    EXPECT_EQ(saved_fields(), saved);
}

TEST_F(Files, SaveThatCannotCreateTheFileIsAFailure) {
    // A folder in the way of the file: creating it fails.
    std::filesystem::create_directory("ti86.sta");
    EXPECT_EQ(SaveCalc(), 2);
}

TEST_F(Files, SaveOnAFullDeviceIsAShortWrite) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_symlink("/dev/full", "ti86.sta");
    EXPECT_EQ(SaveCalc(), 1);
}


// ---- Resuming a running calculator ---------------------------------------------

// Everything a resumed calculator must get back, as one value.
struct Machine {
    Z80_regfile regs;
    int pages[4];
    uint32_t access[4];
    uint32_t phase;  // of the emulated clock
    SavedFields fields;
    std::vector<uint8_t> memory;
    bool operator==(const Machine& o) const {
        return memcmp(&regs, &o.regs, offsetof(Z80_regfile, tmpv)) == 0 && regs.halted == o.regs.halted &&
               regs.interrupts == o.regs.interrupts && regs.WZ == o.regs.WZ && regs.Q == o.regs.Q &&
               regs.ei_delay == o.regs.ei_delay && memcmp(pages, o.pages, sizeof pages) == 0 &&
               memcmp(access, o.access, sizeof access) == 0 && phase == o.phase && fields == o.fields &&
               memory == o.memory;
    }
};

std::ostream& operator<<(std::ostream& os, const Machine& m) {
    char text[256];
    snprintf(text, sizeof text,
             "PC %04X SP %04X AF %04X BC %04X DE %04X HL %04X IX %04X IY %04X "
             "alt %04X %04X %04X %04X I %02X R %02X IM %d IFF %d%d halted %d, banks %d%s %d%s %d%s %d%s, "
             "phase %u, ",
             m.regs.PC.w, m.regs.SP.w, m.regs.AF.w, m.regs.BC.w, m.regs.DE.w, m.regs.HL.w, m.regs.IX.w, m.regs.IY.w,
             m.regs.AF_.w, m.regs.BC_.w, m.regs.DE_.w, m.regs.HL_.w, m.regs.I, m.regs.R, m.regs.IM, m.regs.IFF1,
             m.regs.IFF2, int(m.regs.halted), m.pages[0], m.access[0] ? "w" : "", m.pages[1], m.access[1] ? "w" : "",
             m.pages[2], m.access[2] ? "w" : "", m.pages[3], m.access[3] ? "w" : "", unsigned(m.phase));
    uint32_t sum = 0;
    for (uint8_t b : m.memory) sum = sum * 31 + b;
    return os << text << m.fields << ", memory sum " << std::hex << sum;
}

Machine machine_now() {
    Machine m{Z80_regs, {}, {}, vclock_phase, saved_fields(), {TI86_memory, TI86_memory + TI86_MEMORY_SIZE}};
    for (int b = 0; b < 4; b++) {
        m.pages[b] = int((Z80_mblocks[b] - TI86_memory) / TI86_PAGE_SIZE);
        m.access[b] = Z80_maccess[b];
    }
    return m;
}

// Loops that leave every register, the alternate set, both RAM and ROM
// pages in the switched banks, IM 2, the interrupt flags and (for the
// second) a halted processor as a resumed calculator must find them.
const std::vector<uint8_t> busy_program = {
    0x31, 0x00, 0xD0,        // LD SP,0xD000
    0x3E, 0x41, 0xD3, 0x05,  // LD A,0x41; OUT (5),A    bank 1: RAM page 17
    0x3E, 0x02, 0xD3, 0x06,  // LD A,0x02; OUT (6),A    bank 2: ROM page 2
    0xED, 0x5E,              // IM 2
    0x3E, 0x12, 0xED, 0x47,  // LD A,0x12; LD I,A
    0x01, 0x34, 0x12,        // LD BC,0x1234
    0xD9,                    // EXX
    0x21, 0x78, 0x56,        // LD HL,0x5678
    0xDD, 0x21, 0xBC, 0x9A,  // LD IX,0x9ABC
    0xFD, 0x21, 0xF0, 0xDE,  // LD IY,0xDEF0
    0x08, 0x37, 0xFB,        // EX AF,AF'; SCF; EI
    0x23,                    // loop: INC HL
    0x22, 0x00, 0x40,        // LD (0x4000),HL          into RAM page 17
    0xC5,                    // PUSH BC
    0xC1,                    // POP BC
    0x18, 0xF8,              // JR loop
};
const std::vector<uint8_t> halting_program = {
    0x3E, 0x44, 0xD3, 0x06,  // LD A,0x44; OUT (6),A    bank 2: RAM page 20
    0xED, 0x56, 0xFB, 0x76,  // IM 1; EI; HALT
};

class Resume : public Files {
protected:
    void start(const std::vector<uint8_t>& program, int steps) {
        std::copy(program.begin(), program.end(), TI86_memory);
        Z80_outp = Voutp;
        Z80_inp = Vinp;
        interrupts = 1;
        for (int i = 0; i < steps; i++) Z80_vProcessor();
    }
    // Program start again, with the start-up mapping, then LoadCalc.
    void restart_and_load(int expected = 0) {
        reset_all();
        init_memory();
        strcpy(romname, "ti86.rom");
        Z80_outp = Voutp;
        Z80_inp = Vinp;
        ASSERT_EQ(LoadCalc(), expected);
    }
    // Steps with an interrupt now and then, so that the interrupt mode, the
    // flags, I and a halted processor all take part in what follows.
    static void run(int steps) {
        for (int i = 1; i <= steps; i++) {
            Z80_vProcessor();
            if (i % 97 == 0) Z80_interrupt();
        }
    }
};

TEST_F(Resume, SavedCalculatorGoesOnWhereItWas) {
    struct Case {
        const char* name;
        const std::vector<uint8_t>* program;
        int steps;
    };
    const Case cases[] = {{"busy", &busy_program, 70}, {"halted", &halting_program, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart_and_load(1);  // nothing to load yet: memory as at start
        start(*c.program, c.steps);
        contrast_level = 0x17;
        onstate = 0x0B;
        vclock_phase = 29999;
        const Machine saved = machine_now();
        ASSERT_EQ(SaveCalc(), 0) << TI86_file_problem();
        run(500);
        const Machine later = machine_now();

        restart_and_load();
        EXPECT_STREQ(TI86_file_problem(), "");
        EXPECT_EQ(machine_now(), saved);
        run(500);
        EXPECT_EQ(machine_now(), later);
        std::filesystem::remove("ti86.sta");
    }
}

TEST_F(Resume, DamagedRecordLoadsAsAFileWithoutOne) {
    struct Damage {
        const char* name;
        std::function<void()> before_save;  // the machine as saved
        std::function<void(std::vector<uint8_t>&)> edit;  // then the file
    };
    const auto none = [] {};
    const auto keep = [](std::vector<uint8_t>&) {};
    const Damage cases[] = {
        {"magic", none, [](std::vector<uint8_t>& f) { f[state_size] = 'X'; }},
        {"version", none, [](std::vector<uint8_t>& f) { f[state_size + 4] = 4; }},
        {"version 0", none, [](std::vector<uint8_t>& f) { f[state_size + 4] = 0; }},
        {"version 1 of the record's length", none, [](std::vector<uint8_t>& f) { f[state_size + 4] = 1; }},
        {"version 2 of the record's length", none, [](std::vector<uint8_t>& f) { f[state_size + 4] = 2; }},
        {"a register byte", none, [](std::vector<uint8_t>& f) { f[state_size + 16] ^= 0x01; }},
        {"the checksum", none, [](std::vector<uint8_t>& f) { f.back() ^= 0x80; }},
        {"one byte short", none, [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"one byte long", none, [](std::vector<uint8_t>& f) { f.push_back(0); }},
        {"only part of the magic", none, [](std::vector<uint8_t>& f) { f.resize(state_size + 3); }},
        {"interrupt mode 3", [] { __IM = 3; }, keep},
        {"IFF1 of 2", [] { __IFF1 = 2; }, keep},
        {"a bank outside the memory", [] { Z80_mblocks[2] = nullptr; }, keep},
        {"a T-state count of a whole tick", [] { vclock_phase = TI86_TSTATES_PER_TICK; }, keep},
        {"processor mode 2", none, [](std::vector<uint8_t>& f) { f[state_size + 47] = 2; }},
        {"an external interrupt fired", [] { TI86_int_status = 0x04; }, keep},
        {"a flag-change mark of 2", [] { Z80_regs.Q = 2; }, keep},
        {"an EI delay of 2", [] { Z80_regs.ei_delay = 2; }, keep},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("ti86.sta");
        restart_and_load(1);
        start(busy_program, 70);
        c.before_save();
        ASSERT_EQ(SaveCalc(), 0);
        std::vector<uint8_t> file = read_file("ti86.sta");
        c.edit(file);
        // What the same file loads without its record.
        write_file("ti86.sta", std::vector<uint8_t>(file.begin(), file.begin() + state_size));
        restart_and_load();
        const Machine without = machine_now();
        EXPECT_EQ(_PC, 0);

        write_file("ti86.sta", file);
        restart_and_load();
        EXPECT_EQ(machine_now(), without);
        EXPECT_EQ(std::string(TI86_file_problem()).rfind("ti86.sta: ", 0), 0u) << TI86_file_problem();
    }
}

// The standard CRC-32 (of "123456789": 0xCBF43926), as the record's check.
uint32_t standard_crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The record as an older version wrote it: cut to `body` bytes before the
// CRC, with the version byte and the CRC made anew.
std::vector<uint8_t> as_older_record(std::vector<uint8_t> file, uint8_t version, size_t body) {
    file.resize(state_size + body);
    file[state_size + 4] = version;
    const uint32_t crc = standard_crc32(file.data() + state_size, body);
    for (int i = 0; i < 4; i++) file.push_back(uint8_t(crc >> (8 * i)));
    return file;
}

TEST_F(Resume, RecordsOfOlderVersionsStillResume) {
    ASSERT_EQ(standard_crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    struct Older {
        uint8_t version;
        size_t body;         // bytes before the CRC
        uint32_t phase;      // what the T-state count resumes as
    };
    // Version 1 has no T-state count, version 2 no processor mode.
    for (const Older& o : {Older{1, 43, 0}, Older{2, 47, 1234}}) {
        SCOPED_TRACE(int(o.version));
        restart_and_load(1);
        start(busy_program, 70);
        vclock_phase = 1234;
        Z80_set_exact(1);
        ASSERT_EQ(SaveCalc(), 0);
        Z80_set_exact(0);
        vclock_phase = o.phase;
        const Machine saved = machine_now();
        std::vector<uint8_t> file = read_file("ti86.sta");
        ASSERT_EQ(file.size(), state_size + record_size);
        write_file("ti86.sta", as_older_record(file, o.version, o.body));
        restart_and_load();
        EXPECT_STREQ(TI86_file_problem(), "");
        EXPECT_EQ(machine_now(), saved);
        EXPECT_FALSE(Z80_is_exact()) << "an older record has no mode: the command line's stays";
        std::filesystem::remove("ti86.sta");
    }
}

// A state saved exact resumes exact; -exact (set before the load) makes a
// state saved in the emulator's own mode exact too.
TEST_F(Resume, ProcessorModeResumes) {
    struct Mode {
        bool saved, option, resumed;
    };
    for (const Mode& m : {Mode{false, false, false}, Mode{true, false, true}, Mode{false, true, true},
                          Mode{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "saved " << m.saved << ", option " << m.option);
        restart_and_load(1);
        start(busy_program, 70);
        Z80_set_exact(m.saved);
        _WZ = 0x1234;
        Z80_regs.Q = 1;
        Z80_regs.ei_delay = 1;
        const Machine saved = machine_now();
        ASSERT_EQ(SaveCalc(), 0);
        Z80_set_exact(m.option);
        restart_and_load();
        EXPECT_EQ(Z80_is_exact(), m.resumed);
        EXPECT_EQ(machine_now(), saved) << "the address register, Q and EI's delay come back too";
        Z80_set_exact(0);
        std::filesystem::remove("ti86.sta");
    }
}

// The hardware under -exact comes back too: what port 3 holds pending (and
// so the interrupt line), ON as last seen, and ports 5 and 6 with an unused
// bank mapped.
TEST_F(Resume, ExactHardwareResumes) {
    restart_and_load(1);
    start(busy_program, 70);
    Z80_set_exact(1);
    Voutp(3, 0x0B);
    TI86_controller_tick();
    TI86_on_seen = true;
    Voutp(5, 0xC5);
    Voutp(6, 0x7F);
    ASSERT_EQ(SaveCalc(), 0);
    Z80_set_exact(0);
    restart_and_load();
    EXPECT_STREQ(TI86_file_problem(), "");
    EXPECT_TRUE(Z80_is_exact());
    EXPECT_EQ(TI86_int_status, 0x02);
    EXPECT_TRUE(Z80_int_line());
    EXPECT_TRUE(TI86_on_seen);
    EXPECT_EQ(Vinp(5), 0xC5u);
    EXPECT_EQ(Vinp(6), 0x7Fu);
    EXPECT_TRUE(TI86_unused_bank(0x4000));
    EXPECT_EQ(Z80_mblocks[2], TI86_memory + 23 * TI86_PAGE_SIZE);
    Z80_set_exact(0);
}

// ---- Saving never loses the last good state --------------------------------------

// Runs save in a child process (where limits and a changed user stay) and
// returns its exit status, or 100 + the signal that ended it.
int in_child(const std::function<int()>& save) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(save());
    int w = 0;
    waitpid(pid, &w, 0);
    return WIFEXITED(w) ? WEXITSTATUS(w) : 100 + WTERMSIG(w);
}

// In a child: true once it runs as an ordinary user (root, which writes
// where permissions forbid it, becomes nobody).
bool as_ordinary_user() { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }

// SaveCalc's status when it reports `problem`, 97 when it reports another.
int save_reporting(const char* problem) {
    const int saved = SaveCalc();
    return strcmp(TI86_file_problem(), problem) == 0 ? saved : 97;
}

// A write of at most `most` bytes a call, failing with `error` once `fail_at`
// bytes are written (never when fail_at is 0); a return of 0 when `error` is 0.
struct WriteFault {
    size_t most, fail_at;
    int error;
};
WriteFault fault;
size_t written;
ssize_t faulty_write(int fd, const void* data, size_t size) {
    if (fault.fail_at && written >= fault.fail_at) {
        if (!fault.error) return 0;
        errno = fault.error;
        return -1;
    }
    size = std::min(size, fault.most);
    if (fault.fail_at) size = std::min(size, fault.fail_at - written);
    const ssize_t n = write(fd, data, size);
    if (n > 0) written += size_t(n);
    return n;
}

class SaveFailure : public Files {
protected:
    void SetUp() override {
        Files::SetUp();
        old_file = state_bytes(state_size);
        write_file("ti86.sta", old_file);
        for (size_t i = 0; i < TI86_MEMORY_SIZE; i++) TI86_memory[i] = uint8_t(i * 13);
    }
    // The old file as it was, and nothing else left behind.
    void expect_old_file_kept() {
        EXPECT_TRUE(read_file("ti86.sta") == old_file) << "ti86.sta changed";
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_TRUE(entry.path().filename() == "ti86.sta" || entry.path().filename() == "lcd.pcx")
                << "left behind: " << entry.path();
    }
    std::vector<uint8_t> old_file;
};

TEST_F(SaveFailure, FailingWritesKeepTheOldFile) {
    struct Case {
        const char* name;
        WriteFault fault;
        const char* reason;
    };
    const Case cases[] = {
        {"disk full at once", {1u << 30, 1, ENOSPC}, "No space left on device"},
        {"disk full halfway", {4096, 200000, ENOSPC}, "No space left on device"},
        {"an input/output error", {1u << 30, 0x60000, EIO}, "Input/output error"},
        {"a write that takes nothing", {1u << 30, 1000, 0}, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fault = c.fault;
        written = 0;
        TI86_save_write = faulty_write;
        EXPECT_EQ(SaveCalc(), 1);
        EXPECT_NE(std::string(TI86_file_problem()).find(c.reason), std::string::npos)
            << TI86_file_problem();
        expect_old_file_kept();
    }
}

TEST_F(SaveFailure, WritesTakenInPiecesStillSave) {
    fault = {777, 0, 0};
    written = 0;
    TI86_save_write = faulty_write;
    ASSERT_EQ(SaveCalc(), 0) << TI86_file_problem();
    const std::vector<uint8_t> file = read_file("ti86.sta");
    ASSERT_EQ(file.size(), state_size + record_size);
    EXPECT_EQ(file[0x12345], uint8_t(0x12345 * 13));
}

TEST_F(SaveFailure, FileSizeLimitKeepsTheOldFile) {
    const int r = in_child([] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small = {100000, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 99;
        const int saved = SaveCalc();
        return strstr(TI86_file_problem(), "File too large") ? saved : 98;
    });
    EXPECT_EQ(r, 1);
    expect_old_file_kept();
}

TEST_F(SaveFailure, DefaultSignalOfAFileSizeLimitDoesNotEndTheSave) {
    // The limit's signal would end the program with the temporary file left
    // behind; the save reports it instead.
    const int r = in_child([] {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit small = {100000, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 99;
        return SaveCalc();
    });
    EXPECT_EQ(r, 1);
    expect_old_file_kept();
}

TEST_F(SaveFailure, AStateThatCouldNotBeReadIsNeverReplaced) {
    // Unreadable for an ordinary user, so the load falls back on the ROM;
    // an explicit save (F11, the debugger's "save") must not replace it.
    write_file("ti86.rom", {0x76});
    ASSERT_EQ(chmod(".", 0777), 0);  // so that nothing else stops the save
    ASSERT_EQ(chmod("ti86.sta", 0), 0);
    const int r = in_child([] {
        if (!as_ordinary_user()) return 99;
        if (LoadCalc() != 0 || !TI86_state_unread) return 98;
        return save_reporting("ti86.sta: could not be read at start-up, so it is not replaced; move it away to save");
    });
    chmod("ti86.sta", 0644);
    std::filesystem::remove("ti86.rom");
    EXPECT_EQ(r, 1);
    expect_old_file_kept();
}

TEST_F(SaveFailure, ReadOnlyFolderKeepsTheOldFile) {
    // Root writes into a folder without write permission, so there the save
    // runs as an ordinary user, as it would for one.
    ASSERT_EQ(chmod(".", 0555), 0);
    const int r = in_child([] {
        if (!as_ordinary_user()) return 99;
        return save_reporting("ti86.sta: cannot create its new copy in the current folder: Permission denied");
    });
    chmod(".", 0755);
    EXPECT_EQ(r, 2);
    expect_old_file_kept();
}

// ---- ROM images and state files that cannot be what they claim --------------------

TEST_F(Files, ProblemsNameTheFile) {
    struct Case {
        const char* name;
        std::function<void()> make;
        int result;
        const char* problem;
    };
    const Case cases[] = {
        {"nothing", [] {}, 1, "ti86.rom: not found, and there is no saved state ti86.sta"},
        {"an empty ROM", [] { write_file("ti86.rom", {}); }, 2,
         "ti86.rom: 0 bytes; a TI-86 ROM image has 262144 bytes"},
        {"a folder as the ROM", [] { std::filesystem::create_directory("ti86.rom"); }, 2,
         "ti86.rom: a folder; a TI-86 ROM image has 262144 bytes"},
        {"a short ROM", [] { write_file("ti86.rom", std::vector<uint8_t>(1000, 1)); }, 0,
         "ti86.rom: 1000 bytes; a TI-86 ROM image has 262144 bytes (loaded as it is)"},
        {"a whole ROM", [] { write_file("ti86.rom", std::vector<uint8_t>(0x40000, 1)); }, 0, ""},
        {"a long ROM", [] { write_file("ti86.rom", std::vector<uint8_t>(0x40001, 1)); }, 0,
         "ti86.rom: 262145 bytes; a TI-86 ROM image has 262144 bytes (its first 262144 loaded)"},
        {"a short state", [] { write_file("ti86.sta", std::vector<uint8_t>(204800, 1)); }, 2,
         "ti86.sta: 204800 bytes, a saved state has 393216 or more; start with -fresh to use the ROM"},
        {"a folder as the state", [] { std::filesystem::create_directory("ti86.sta"); }, 2,
         "ti86.sta: a folder, not a saved state; start with -fresh to use the ROM"},
        {"a state of the layout alone", [] { write_file("ti86.sta", state_bytes(state_size)); }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("ti86.rom");
        std::filesystem::remove_all("ti86.sta");
        c.make();
        EXPECT_EQ(LoadCalc(), c.result);
        EXPECT_STREQ(TI86_file_problem(), c.problem);
    }
}

TEST_F(Files, FreshStartUsesTheRomOverAShortState) {
    write_file("ti86.sta", std::vector<uint8_t>(0x5000, 0x77));
    write_file("ti86.rom", {0x12, 0x34});
    TI86_fresh = true;
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[1], 0x34);
    EXPECT_EQ(read_file("ti86.sta").size(), 0x5000u);  // left for the next save to replace
}

TEST_F(Files, DataFolderHoldsStateAndDefaultRomButNotANamedOne) {
    std::filesystem::create_directory("run");
    write_file("run/ti86.rom", {0x21});
    write_file("mine.rom", {0x42});
    strcpy(TI86_data_folder, "run/");
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[0], 0x21);
    strcpy(romname, "mine.rom");
    TI86_rom_in_data_folder = false;  // named by -rom: as typed
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[0], 0x42);
    ASSERT_EQ(SaveCalc(), 0);
    EXPECT_EQ(read_file("run/ti86.sta").size(), state_size + record_size);
    EXPECT_FALSE(std::filesystem::exists("ti86.sta"));
}

TEST_F(Files, StateFolderHoldsTheStateAndAnOwnRomBeforeTheDataFolders) {
    std::filesystem::create_directory("share");
    std::filesystem::create_directory("user");
    write_file("share/ti86.rom", {0x21});
    strcpy(TI86_data_folder, "share/");
    strcpy(TI86_state_folder, "user/");
    ASSERT_EQ(LoadCalc(), 0);  // no ROM of the user's: the install's
    EXPECT_EQ(TI86_memory[0], 0x21);
    write_file("user/ti86.rom", {0x42});
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[0], 0x42);
    ASSERT_EQ(SaveCalc(), 0);
    EXPECT_TRUE(std::filesystem::exists("user/ti86.sta"));
    EXPECT_FALSE(std::filesystem::exists("share/ti86.sta"));
    write_file("share/ti86.rom", {0x99});
    ASSERT_EQ(LoadCalc(), 0);  // the saved state, from the state folder
    EXPECT_EQ(TI86_memory[0], 0x42);
}

TEST_F(Files, SaveKeepsTheModeOfTheFileItReplaces) {
    write_file("ti86.sta", state_bytes(state_size));
    ASSERT_EQ(chmod("ti86.sta", 0640), 0);
    ASSERT_EQ(SaveCalc(), 0);
    struct stat st;
    ASSERT_EQ(stat("ti86.sta", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// ---- The state file's name and its lock ---------------------------------------

// Whether another open file description can lock the file now.
bool lockable(const char* name) {
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return false;
    const bool ok = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return ok;
}

TEST_F(Files, AnotherStateFileIsReadSavedAndNamedInTheMessages) {
    strcpy(TI86_state_name, "calc/two.sta");
    std::filesystem::create_directory("calc");
    EXPECT_EQ(LoadCalc(), 1);
    EXPECT_STREQ(TI86_file_problem(), "ti86.rom: not found, and there is no saved state calc/two.sta");
    write_file("calc/two.sta", state_bytes(state_size));
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_EQ(TI86_memory[0x5FFFF], pattern(0x5FFFF));
    TI86_memory[0x4000] = 0x99;
    ASSERT_EQ(SaveCalc(), 0);
    EXPECT_EQ(read_file("calc/two.sta")[0x4000], 0x99);
    EXPECT_FALSE(std::filesystem::exists("ti86.sta"));
    strcpy(TI86_data_folder, "elsewhere/");  // a name given is taken as typed
    EXPECT_EQ(TI86_state_file(), "calc/two.sta");
}

TEST_F(Files, TheStateFileStaysLockedWhileTheProgramHasIt) {
    write_file("ti86.sta", state_bytes(state_size));
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_FALSE(TI86_state_in_use);
    EXPECT_FALSE(lockable("ti86.sta"));
    ASSERT_EQ(SaveCalc(), 0);
    EXPECT_FALSE(lockable("ti86.sta"));  // the new file, renamed into place, is locked too
    TI86_state_release();
    EXPECT_TRUE(lockable("ti86.sta"));
    // Started without a state file, the first save locks the one it makes.
    std::filesystem::remove("ti86.sta");
    ASSERT_EQ(LoadCalc(), 1);
    write_file("ti86.rom", std::vector<uint8_t>(0x40000, 1));
    ASSERT_EQ(LoadCalc(), 0);
    ASSERT_EQ(SaveCalc(), 0);
    EXPECT_FALSE(lockable("ti86.sta"));
}

TEST_F(Files, AStateInUseByAnotherCopyLoadsButIsNeverReplaced) {
    const std::vector<uint8_t> state = state_bytes(state_size);
    write_file("ti86.sta", state);
    const int other = open("ti86.sta", O_RDONLY);  // the other copy's lock
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_TRUE(TI86_state_in_use);
    EXPECT_STREQ(TI86_file_problem(), "ti86.sta: in use by another copy of Lorvane; this one runs without saving it");
    EXPECT_EQ(TI86_memory[0x5FFFF], pattern(0x5FFFF));  // loaded all the same
    EXPECT_EQ(SaveCalc(), 1);
    EXPECT_EQ(TI86_save_failure(),
              "*** Error Saving State (ti86.sta: in use by another copy of Lorvane, so it is not "
              "replaced)");
    close(other);
    EXPECT_EQ(SaveCalc(), 1);  // once in use, always: the other copy may have saved since
    EXPECT_TRUE(read_file("ti86.sta") == state);
    // A copy that started first, before the other made and locked the file.
    std::filesystem::remove("ti86.sta");
    write_file("ti86.rom", std::vector<uint8_t>(0x40000, 1));
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_FALSE(TI86_state_in_use);
    write_file("ti86.sta", state);
    const int later = open("ti86.sta", O_RDONLY);
    ASSERT_EQ(flock(later, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(SaveCalc(), 1);
    EXPECT_TRUE(read_file("ti86.sta") == state);
    close(later);
}

TEST_F(Files, AStateOfRandomBytesSaysSoWithTheHint) {
    std::vector<uint8_t> noise(state_size + record_size);
    std::mt19937 random(86);
    for (uint8_t& b : noise) b = uint8_t(random());
    write_file("ti86.sta", noise);
    ASSERT_EQ(LoadCalc(), 0);  // it loads, as any file of the size does
    EXPECT_STREQ(TI86_file_problem(),
                 "ti86.sta: its memory looks like random bytes, not a calculator's; start with -fresh to use the ROM\n"
                 "ti86.sta: no resume record behind the fields; the calculator starts again at address 0");
    // What a calculator leaves: code, tables and a RAM mostly of zeros.
    std::vector<uint8_t> calculator(state_size, 0);
    for (size_t i = 0; i < 0x40000; i++) calculator[i] = uint8_t(random() % 97 + (i % 3 ? 0 : random() % 150));
    write_file("ti86.sta", calculator);
    ASSERT_EQ(LoadCalc(), 0);
    EXPECT_STREQ(TI86_file_problem(), "");
}

}  // namespace
