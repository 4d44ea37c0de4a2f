// Files to and from the calculator (link_files.h).
#include "runtime/link_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>

#include "machine/link.h"
#include "machine/link_peer.h"
#include "machine/ti86.h"
#include "runtime/run.h"

void (*TI86_received_hook)(const std::string& name) = nullptr;

namespace {

struct Waiting {
    std::string shown;  // the file's own name, without its folder
    std::vector<TI86_variable> vars;
};

std::deque<Waiting> queue;
bool under_way = false;

std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void say(const std::string& text) { TI86_status_note(text.c_str()); }

// The next file, once the computer end is plugged in and idle: a file waits
// while a transfer runs, the calculator's own included.
void start_next() {
    if (under_way || queue.empty() || TI86_link_attached() != &TI86_computer() || TI86_computer().busy()) return;
    under_way = true;
    TI86_computer().send(queue.front().vars);
}

std::string outcome_text(const std::string& file, const TI86_send_outcome& o, size_t count) {
    switch (o.result) {
        case TI86_send_result::sent: return "sent " + file;
        case TI86_send_result::skipped:
            if (count == 1) return file + ": the calculator skipped it";
            return file + ": the calculator skipped " + std::to_string(o.skipped) + " of " + std::to_string(count);
        case TI86_send_result::cancelled: return file + ": the calculator cancelled it";
        case TI86_send_result::out_of_memory: return file + ": the calculator is out of memory";
        case TI86_send_result::damaged: return file + ": damaged on the cable, again and again";
        case TI86_send_result::no_answer: return file + ": no answer from the calculator";
    }
    return file;
}

struct Reporter : TI86_computer_end::Listener {
    void sent(const TI86_send_outcome& outcome) override {
        if (!queue.empty()) {
            say(outcome_text(queue.front().shown, outcome, queue.front().vars.size()));
            queue.pop_front();
        }
        under_way = false;
        start_next();
    }
    void ready() override { start_next(); }
    void received(const TI86_variable& var) override {
        const std::string name = TI86_write_received(var);
        say(name.empty() ? "cannot write " + TI86_received_name(var) : "received " + name);
        if (!name.empty() && TI86_received_hook) TI86_received_hook(name);
    }
};
Reporter reporter;

bool exists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(name, ec) || ec;
}

std::string file_stem(const std::string& var_name) {
    std::string stem;
    for (unsigned char c : var_name) {
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
        stem += plain ? char(c) : '_';
    }
    return stem.empty() ? "_" : stem;
}

std::string numbered(const std::string& stem, const char* ext, int n) {
    return n == 1 ? stem + "." + ext : stem + "-" + std::to_string(n) + "." + ext;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        at += size_t(w);
    }
    return true;
}

}  // namespace

void TI86_link_plug_in() {
    TI86_computer().reset();
    TI86_computer().set_listener(&reporter);
    TI86_link_attach(&TI86_computer());
    start_next();
}

bool TI86_send_var_file(const std::string& name, const std::vector<uint8_t>& bytes, std::string* refusal) {
    Waiting w;
    w.shown = base_name(name);
    std::string fault;
    if (!TI86_read_var_file(bytes, &w.vars, &fault)) {
        *refusal = w.shown + ": " + fault;
        say(*refusal);
        return false;
    }
    queue.push_back(std::move(w));
    start_next();
    return true;
}

bool TI86_send_file(const std::string& path, std::string* refusal) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *refusal = base_name(path) + ": a folder, not a TI-86 variable file";
        say(*refusal);
        return false;
    }
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *refusal = base_name(path) + (errno == ENOENT ? ": not found" : ": cannot be read");
        say(*refusal);
        return false;
    }
    // A variable file holds at most 64 KB of entries: a larger file is not
    // read whole to find that out.
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    while (bytes.size() <= TI86_VAR_FILE_MAX && (n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        *refusal = base_name(path) + ": cannot be read";
        say(*refusal);
        return false;
    }
    if (bytes.size() > TI86_VAR_FILE_MAX && TI86_is_var_file(bytes)) {
        *refusal = base_name(path) + ": too long for a TI-86 variable file";
        say(*refusal);
        return false;
    }
    return TI86_send_var_file(path, bytes, refusal);
}

int TI86_files_waiting() { return int(queue.size()); }

std::string TI86_received_name(const TI86_variable& var) {
    const std::string stem = file_stem(var.name);
    const char* ext = TI86_var_extension(var.type);
    for (int n = 1;; n++)
        if (!exists(numbered(stem, ext, n))) return numbered(stem, ext, n);
}

// The file is written whole under a temporary name, flushed, then given its
// name by a hard link, which fails rather than replace a file that came
// meanwhile: the next number is tried then.
std::string TI86_write_received(const TI86_variable& var) {
    // The file's 16-bit length must hold the entry: its 16 bytes of header too.
    if (var.data.size() > TI86_VAR_FILE_MAX - 57 - 16) return "";
    const std::vector<uint8_t> bytes = TI86_var_file_bytes({var}, "Received by Lorvane");
    char temp[] = "lorvane-received-XXXXXX";
    const int fd = mkstemp(temp);
    if (fd < 0) return "";
    // mkstemp makes the file private; it is made as any other of the user's.
    const mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(fd, 0666 & ~mask);
    const bool written = write_all(fd, bytes) && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
        unlink(temp);
        return "";
    }
    std::string name;
    const std::string stem = file_stem(var.name);
    const char* ext = TI86_var_extension(var.type);
    for (int n = 1; n < 10000 && name.empty(); n++) {
        const std::string candidate = numbered(stem, ext, n);
        std::error_code ec;
        std::filesystem::create_hard_link(temp, candidate, ec);
        if (!ec) {
            name = candidate;
        } else if (ec != std::errc::file_exists) {
            // A file system without hard links (the page's): a rename, once
            // the name is seen to be free.
            if (!exists(candidate) && rename(temp, candidate.c_str()) == 0) return candidate;
            break;
        }
    }
    unlink(temp);
    return name;
}

void TI86_link_files_reset() {
    queue.clear();
    under_way = false;
    TI86_computer().reset();
    TI86_computer().set_listener(nullptr);
}
