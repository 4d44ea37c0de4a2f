// The ROM image and the state file.
//
// The ROM image is a raw dump of the 16 ROM pages (256 KB), no header. The
// state file "ti86.sta" is raw and little-endian, 0x60013 bytes:
//
//   0x00000  0x60000  all 24 pages, ROM 0 to 15 then RAM 16 to 23
//   0x60000  4        AcPgs[0..3]
//   0x60004  4        interrupts
//   0x60008  4        reserved, written as 0, skipped on reading
//   0x6000C  2        TI86_graphwindow
//   0x6000E  1 each   TI86_keypadmask, contrast_level, onstate, powermode, linkout
//
// Those fields hold no processor registers, so a file of that layout alone
// starts the calculator again at address 0, with the start-up mapping (the
// loaded AcPgs is not applied until the calculator writes ports 5 and 6).
// Behind them this program writes a resume record of its own, so a saved
// calculator goes on where it was:
//
//   0x60013  4   magic "LVRS"
//   0x60017  1   version (3)
//   0x60018  24  BC DE HL AF SP PC IX IY BC' DE' HL' AF', 16 bits each
//   0x60030  6   I, R, IFF1, IFF2, IM, halted
//   0x60036  8   banks 0 to 3 of the bank table: page (0 to 23, or 24 for
//                an unused bank under -exact), writable (0, 1)
//   0x6003E  4   T-states since the last tick of the emulated clock (below 30,000)
//   0x60042  1   the processor's mode: 0 this emulator's rules, 1 a real Z80's (-exact)
//   0x60043  4   the hardware under -exact: port 3's status bits (0 to 3),
//                ON as the last tick saw it (0, 1), the bytes last written
//                to ports 5 and 6
//   0x60047  4   the processor under -exact: its address register (MEMPTR,
//                16 bits), whether the last instruction set the flags (0, 1)
//                and whether EI's delay is running (0, 1)
//   0x6004B  4   CRC-32 of the 56 bytes before it
//
// Older versions still load: version 2 (51 bytes) has no mode and resumes
// in the mode of the command line, version 1 (47 bytes) has no T-state
// count either and resumes with the count 0. A record saved exact resumes
// exact; -exact makes any state exact. The record is taken whole or not at all: one that
// fails any check is ignored with a warning and the file loads as one
// without it.
//
// "-state FILE" names another state file, taken as typed. While a program
// runs it holds an advisory lock (flock) on its state file; a second copy
// that finds the file locked loads it but never replaces it. A save locks
// its new file before renaming it into place, so the lock stays with the
// file that the name stands for.
//
// A save never puts the last good state at risk: it writes a temporary file
// in the same folder, flushes it to the disk and only then renames it over
// "ti86.sta"; on any failure the temporary file goes and the old file stays.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/z80.h"
#include "machine/ti86.h"

char romname[256] = "";
char TI86_data_folder[4096] = "";
char TI86_state_folder[4096] = "";
const char* TI86_fresh_hint = "start with -fresh to use the ROM";
bool TI86_rom_in_data_folder = true;
bool TI86_fresh = false;
bool TI86_state_unread = false;
char TI86_state_name[256] = "";
bool TI86_state_in_use = false;
uint32_t vclock_phase = 0;
ssize_t (*TI86_save_write)(int fd, const void* data, size_t size) = ::write;

namespace {

constexpr const char* state_name = "ti86.sta";
constexpr int all_pages = 24;
constexpr size_t rom_size = TI86_ROM_SIZE;
constexpr size_t fields_size = 19;  // the Part's fields behind the pages
constexpr size_t state_size = TI86_MEMORY_SIZE + fields_size;
static_assert(state_size == TI86_STATE_FIELDS_END);
constexpr uint8_t record_magic[4] = {'L', 'V', 'R', 'S'};
constexpr uint8_t record_version = 3;
constexpr size_t record_size = TI86_RESUME_RECORD_SIZE;
constexpr size_t record_v2_size = 51;  // without the mode
constexpr size_t record_v1_size = 47;  // without the T-state count either
constexpr size_t record_banks = 35;    // where the bank table starts in a record
constexpr size_t record_hardware = 48;  // where the hardware under -exact starts
constexpr size_t record_hidden = 52;    // where the processor's hidden state starts

std::string problem;  // what TI86_file_problem reports

std::string errno_text() { return strerror(errno); }

// name inside folder (ending in '/'; empty for the current folder), an
// absolute name as it is.
std::string in_folder(const char* folder, const char* name) {
    if (!folder[0] || name[0] == '/') return name;
    return std::string(folder) + name;
}

// ---- The lock on the state file -------------------------------------------------

int lock_fd = -1;  // the state file this program holds locked, or -1

void release_lock() {
    if (lock_fd >= 0) close(lock_fd);
    lock_fd = -1;
}

// Locks the state file when it exists and this program holds no lock yet;
// false when another program holds it.
bool take_lock(const std::string& path) {
    if (lock_fd >= 0) return true;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // nothing there to keep from others
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return !busy;
    }
    lock_fd = fd;
    return true;
}

std::string in_use(const std::string& path) { return path + ": in use by another copy of Lorvane"; }

// ---- The Part's fields -------------------------------------------------------

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Whether the pages look like noise rather than a calculator's memory:
// random bytes (or a compressed file) spread their bytes and the steps
// between neighbours evenly over all 256 values, where a ROM's code, its
// tables and a RAM mostly of zeros are far from even in both.
bool pages_are_noise() {
    size_t bytes[256] = {}, steps[256] = {};
    for (size_t i = 0; i < TI86_MEMORY_SIZE; i++) {
        bytes[TI86_memory[i]]++;
        steps[uint8_t(TI86_memory[i] - (i ? TI86_memory[i - 1] : 0))]++;
    }
    auto bits_per_byte = [](const size_t(&counts)[256]) {
        double bits = 0;
        for (size_t c : counts)
            if (c) {
                const double p = double(c) / TI86_MEMORY_SIZE;
                bits -= p * std::log2(p);
            }
        return bits;
    };
    constexpr double even = 7.9;  // random bytes give 7.999
    return bits_per_byte(bytes) > even && bits_per_byte(steps) > even;
}

// Reads the fields behind the pages; a field the file does not hold in full
// keeps its value.
void read_fields(FILE* f) {
    uint8_t t[fields_size];
    const size_t n = fread(t, 1, fields_size, f);
    for (size_t i = 0; i < 4; i++)
        if (n >= i + 1) AcPgs[i] = t[i];
    if (n >= 8)
        interrupts = static_cast<int32_t>(t[4] | (t[5] << 8) | (t[6] << 16) |
                                          (static_cast<uint32_t>(t[7]) << 24));
    if (n >= 14) TI86_graphwindow = static_cast<uint16_t>(t[12] | (t[13] << 8));
    if (n >= 15) TI86_keypadmask = t[14];
    if (n >= 16) contrast_level = t[15];
    if (n >= 17) onstate = t[16];
    if (n >= 18) powermode = t[17];
    if (n >= 19) linkout = t[18];
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

void append_fields(std::vector<uint8_t>& out) {
    out.insert(out.end(), AcPgs, AcPgs + 4);
    const uint32_t ints = static_cast<uint32_t>(interrupts);
    put16(out, ints);
    put16(out, ints >> 16);
    out.insert(out.end(), 4, 0);
    put16(out, TI86_graphwindow);
    for (uint8_t latch : {TI86_keypadmask, contrast_level, onstate, powermode, linkout})
        out.push_back(latch);
}

// ---- The resume record -------------------------------------------------------

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint16_t* const record_pairs[] = {&_BC, &_DE, &_HL, &_AF, &_SP, &_PC,
                                  &_IX, &_IY, &_BC_, &_DE_, &_HL_, &_AF_};
uint8_t* const record_bytes[] = {&_I, &_R, &__IFF1, &__IFF2, &__IM};

void append_record(std::vector<uint8_t>& out) {
    const size_t start = out.size();
    out.insert(out.end(), record_magic, record_magic + 4);
    out.push_back(record_version);
    for (uint16_t* pair : record_pairs) put16(out, *pair);
    for (uint8_t* byte : record_bytes) out.push_back(*byte);
    out.push_back(halted ? 1 : 0);
    for (int bank = 0; bank < 4; bank++) {
        // A bank outside the calculator memory cannot be recorded; 0xFF
        // makes the loader refuse the record rather than map a wrong page.
        const ptrdiff_t at = Z80_mblocks[bank] - TI86_memory;
        const bool in_memory = Z80_mblocks[bank] && at >= 0 &&
                               at <= ptrdiff_t(TI86_OPEN_BUS_PAGE * TI86_PAGE_SIZE) && at % TI86_PAGE_SIZE == 0;
        out.push_back(in_memory ? static_cast<uint8_t>(at / TI86_PAGE_SIZE) : 0xFF);
        out.push_back(Z80_maccess[bank] ? 1 : 0);
    }
    put32(out, vclock_phase);
    out.push_back(Z80_is_exact() ? 1 : 0);
    for (uint8_t b : {TI86_int_status, uint8_t(TI86_on_seen ? 1 : 0), TI86_bank_port[0], TI86_bank_port[1]})
        out.push_back(b);
    put16(out, _WZ);
    out.push_back(Z80_regs.Q);
    out.push_back(Z80_regs.ei_delay);
    put32(out, crc32(out.data() + start, record_size - 4));
}

// Checks a record read from the file; "" when it may be applied, else why not.
std::string record_fault(const uint8_t* r, size_t size) {
    if (size < sizeof record_magic || memcmp(r, record_magic, sizeof record_magic) != 0)
        return "no resume record behind the fields";
    if (size < 5) return "the resume record is cut short";
    if (r[4] < 1 || r[4] > record_version) return "resume record of version " + std::to_string(r[4]);
    const size_t expected = r[4] == 1 ? record_v1_size : r[4] == 2 ? record_v2_size : record_size;
    if (size != expected)
        return "resume record of " + std::to_string(size) + " bytes, expected " + std::to_string(expected);
    if (get32(r + size - 4) != crc32(r, size - 4)) return "the resume record's checksum is wrong";
    if (r[31] > 1 || r[32] > 1 || r[33] > 2 || r[34] > 1)
        return "the resume record's interrupt state is out of range";
    const unsigned last_page = size >= record_size ? TI86_OPEN_BUS_PAGE : all_pages - 1;
    for (int bank = 0; bank < 4; bank++)
        if (r[record_banks + 2 * bank] > last_page || r[record_banks + 1 + 2 * bank] > 1)
            return "the resume record's bank mapping is out of range";
    if (size >= record_v2_size && get32(r + record_banks + 8) >= TI86_TSTATES_PER_TICK)
        return "the resume record's T-state count is out of range";
    if (size >= record_size && r[record_banks + 12] > 1) return "the resume record's processor mode is out of range";
    if (size >= record_size && (r[record_hardware] > 3 || r[record_hardware + 1] > 1))
        return "the resume record's interrupt controller is out of range";
    if (size >= record_size && (r[record_hidden + 2] > 1 || r[record_hidden + 3] > 1))
        return "the resume record's processor state is out of range";
    return "";
}

void apply_record(const uint8_t* r, size_t size) {
    const uint8_t* p = r + 5;
    for (uint16_t* pair : record_pairs) {
        *pair = static_cast<uint16_t>(p[0] | (p[1] << 8));
        p += 2;
    }
    for (uint8_t* byte : record_bytes) *byte = *p++;
    halted = *p++;
    for (int bank = 0; bank < 4; bank++) {
        Z80_mblocks[bank] = TI86_memory + p[0] * TI86_PAGE_SIZE;
        Z80_maccess[bank] = p[1];
        p += 2;
    }
    vclock_phase = size >= record_v2_size ? get32(p) : 0;
    if (size < record_size) return;
    if (p[4]) Z80_set_exact(1);
    p = r + record_hardware;
    TI86_controller_restore(p[0], p[1] != 0);
    TI86_bank_port[0] = p[2];
    TI86_bank_port[1] = p[3];
    p = r + record_hidden;
    _WZ = uint16_t(p[0] | p[1] << 8);
    Z80_regs.Q = p[2];
    Z80_regs.ei_delay = p[3];
}

// Reads what follows the fields: nothing, or a resume record.
void read_record(FILE* f, const std::string& path) {
    uint8_t r[record_size + 1];
    const size_t n = fread(r, 1, sizeof r, f);
    if (n == 0) return;
    const std::string fault = record_fault(r, n);
    if (fault.empty()) {
        apply_record(r, n);
        return;
    }
    problem = path + ": " + fault + "; the calculator starts again at address 0";
}

// ---- Loading -------------------------------------------------------------------

bool is_folder(FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
}

// 0 loaded, 2 not a saved state; -1 when there is no state file to load.
int load_state() {
    const std::string path = TI86_state_file();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT) {
            // Its contents may still matter to the user: load the ROM, and
            // leave the file alone on leaving.
            TI86_state_unread = true;
            problem = path + ": cannot be read (" + errno_text() +
                      "); the ROM is used and the file is not replaced on leaving";
        }
        return -1;
    }
    const bool folder = is_folder(f);
    const size_t pages = folder ? 0 : fread(TI86_memory, TI86_PAGE_SIZE, all_pages, f);
    if (pages < all_pages) {
        struct stat st;
        const long long size = fstat(fileno(f), &st) == 0 ? st.st_size : 0;
        fclose(f);
        problem = path +
                  (folder ? ": a folder, not a saved state"
                          : ": " + std::to_string(size) + " bytes, a saved state has " +
                                std::to_string(TI86_PAGE_SIZE * all_pages) + " or more") +
                  "; " + TI86_fresh_hint;
        return 2;
    }
    read_fields(f);
    // What ports 5 and 6 read back under -exact, unless the record says.
    TI86_bank_port[0] = TI86_getpage(1);
    TI86_bank_port[1] = TI86_getpage(2);
    TI86_controller_restore(0, false);
    read_record(f, path);
    fclose(f);
    if (pages_are_noise())
        problem = path + ": its memory looks like random bytes, not a calculator's; " + TI86_fresh_hint +
                  (problem.empty() ? "" : "\n" + problem);
    return 0;
}

// A named image as typed; the default one from the state folder when the
// user put one there, else from the data folder.
std::string rom_path() {
    if (!TI86_rom_in_data_folder) return romname;
    if (TI86_state_folder[0]) {
        const std::string own = in_folder(TI86_state_folder, romname);
        struct stat st;
        if (stat(own.c_str(), &st) == 0 || errno != ENOENT) return own;
    }
    return TI86_data_file(romname);
}

int load_rom() {
    const std::string path = rom_path();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        problem = errno != ENOENT ? path + ": cannot be read (" + errno_text() + ")"
                  : TI86_fresh ? path + ": not found (-fresh leaves the saved state " + TI86_state_file() + " unused)"
                               : path + ": not found, and there is no saved state " + TI86_state_file();
        return 1;
    }
    struct stat st;
    const bool known = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    if (is_folder(f) || (known && st.st_size == 0)) {
        fclose(f);
        problem = path + (known ? ": 0 bytes" : ": a folder") + "; a TI-86 ROM image has " +
                  std::to_string(rom_size) + " bytes";
        return 2;
    }
    // Another size loads (what a short image does not cover stays 0, and a
    // long one is read as far as the ROM pages go), but is worth a word.
    if (known && size_t(st.st_size) != rom_size)
        problem = path + ": " + std::to_string(st.st_size) + " bytes; a TI-86 ROM image has " +
                  std::to_string(rom_size) + " bytes" +
                  (size_t(st.st_size) < rom_size ? " (loaded as it is)"
                                                 : " (its first " + std::to_string(rom_size) + " loaded)");
    const size_t got = fread(TI86_memory, 1, rom_size, f);
    (void)got;
    fclose(f);
    return 0;
}

// ---- Saving --------------------------------------------------------------------

// Writes all of data to fd through the write hook; false with errno set.
bool write_all(int fd, const std::vector<uint8_t>& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = TI86_save_write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;  // a write that takes nothing makes no progress
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// The mode of the file being replaced, or what a new file gets.
mode_t new_file_mode(const struct stat* old) {
    if (old) return old->st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The folder part of a path, "." for a bare name.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Writes the state through a temporary file; 0, or 1 or 2 as SaveCalc.
int save_state(const std::vector<uint8_t>& data) {
    const std::string path = TI86_state_file();
    struct stat old;
    const bool exists = stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        problem = path + ": a folder is in the way";
        return 2;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        problem = path + ": not a regular file, left as it is";
        return 1;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        const std::string folder = folder_of(path);
        problem = path + ": cannot create its new copy in " +
                  (folder == "." ? std::string("the current folder") : folder) + ": " + errno_text();
        return 2;
    }
    // mkstemp makes the file private; a replaced file keeps its mode.
    (void)fchmod(fd, new_file_mode(exists ? &old : nullptr));
    std::string step;
    if (!write_all(fd, data)) step = "writing";
    else if (fsync(fd) != 0) step = "flushing";
    int err = errno;
    if (close(fd) != 0 && step.empty()) step = "closing", err = errno;
    // The new file is locked before its name makes it the state file.
    const int new_lock = step.empty() ? open(temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (new_lock >= 0) flock(new_lock, LOCK_EX | LOCK_NB);
    if (step.empty() && rename(temp.c_str(), path.c_str()) != 0) step = "renaming", err = errno;
    if (!step.empty()) {
        problem = step + " " + temp + ": " + strerror(err);
        unlink(temp.c_str());
        if (new_lock >= 0) close(new_lock);
        return 1;
    }
    if (new_lock >= 0) {
        release_lock();
        lock_fd = new_lock;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return 0;
}

}  // namespace

std::string TI86_state_file() {
    if (TI86_state_name[0]) return TI86_state_name;
    return in_folder(TI86_state_folder[0] ? TI86_state_folder : TI86_data_folder, state_name);
}

void TI86_state_release() { release_lock(); }

std::string TI86_data_file(const char* name) { return in_folder(TI86_data_folder, name); }

const char* TI86_file_problem() { return problem.c_str(); }

std::string TI86_save_failure() { return "*** Error Saving State (" + problem + ")"; }

int LoadCalc() {
    problem.clear();
    TI86_state_unread = false;
    release_lock();
    TI86_state_in_use = !take_lock(TI86_state_file());
    vclock_phase = 0;  // the emulated clock starts a tick afresh unless resumed
    memset(TI86_memory, 0, TI86_MEMORY_SIZE);
    const std::string busy = TI86_state_in_use ? in_use(TI86_state_file()) + "; this one runs without saving it" : "";
    int r = -1;
    if (!TI86_fresh) r = load_state();
    if (r < 0) {
        const std::string unread = problem;  // a warning about the state file stays first
        problem.clear();
        r = load_rom();
        if (!unread.empty()) problem = unread + (problem.empty() ? "" : "\n" + problem);
    }
    if (!busy.empty()) problem = busy + (problem.empty() ? "" : "\n" + problem);
    return r;
}

int SaveCalc() {
    problem.clear();
    // A state file that could not be read may still hold a calculator worth
    // keeping: no save replaces it, whoever asks.
    if (TI86_state_unread) {
        problem = TI86_state_file() + ": could not be read at start-up, so it is not replaced; move it away to save";
        return 1;
    }
    // Another copy's state is never replaced, even by one that started
    // before it.
    if (TI86_state_in_use || !take_lock(TI86_state_file())) {
        TI86_state_in_use = true;
        problem = in_use(TI86_state_file()) + ", so it is not replaced";
        return 1;
    }
    std::vector<uint8_t> data(TI86_memory, TI86_memory + TI86_MEMORY_SIZE);
    data.reserve(state_size + record_size);
    append_fields(data);
    append_record(data);
    // A file-size limit makes a write fail with EFBIG instead of ending the
    // program, so the temporary file is still removed.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    const int r = save_state(data);
    sigaction(SIGXFSZ, &old, nullptr);
    return r;
}
