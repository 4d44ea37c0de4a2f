// Where the data files and the state are.
//
// The current folder holds them when the picture is there. Otherwise the
// program's own folder does when the picture lies beside the program (a
// build's run folder, build/run). Otherwise an installed program takes the
// picture and the built-in ROM from the install's data folder, which it
// finds from its own place (bin/ and share/lorvane/ under one prefix, so
// the install can move), and keeps the state in the user's data folder:
// $XDG_DATA_HOME/lorvane, by default ~/.local/share/lorvane. Each case but
// the first is said in one line on standard error.
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "machine/ti86.h"

namespace {

constexpr const char* picture_name = "lcd.pcx";

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The program's folder, ending in '/', or "".
std::string program_folder() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = '\0';
    char* slash = strrchr(exe, '/');
    if (!slash) return "";
    slash[1] = '\0';
    return exe;
}

// A folder without "..", links or a doubled '/', ending in '/'.
std::string canonical(const std::string& folder) {
    char real[PATH_MAX];
    if (!realpath(folder.c_str(), real)) return folder;
    return std::string(real) + (strcmp(real, "/") ? "/" : "");
}

// The user's data folder for the state, ending in '/', or "" when neither
// XDG_DATA_HOME nor the home folder names an absolute folder (a relative
// XDG_DATA_HOME is ignored, as the XDG base directories have it).
std::string user_state_folder() {
    std::string base;
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || home[0] != '/') return "";
        base = std::string(home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + (base == "/" ? "" : "/") + "lorvane/";
}

// Makes a folder and those above it that are missing, private to the user
// as the XDG base directories ask; "" or the reason it failed.
std::string make_folders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); at++) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return part + ": " + strerror(errno);
    }
    return "";
}

bool set_folder(char (&to)[4096], const std::string& folder) {
    if (folder.size() >= sizeof to) return false;
    strcpy(to, folder.c_str());
    return true;
}

}  // namespace

void TI86_find_folders() {
    struct stat st;
    if (stat(picture_name, &st) == 0 || errno != ENOENT) return;
    const std::string program = program_folder();
    if (program.empty()) return;
    if (exists(program + picture_name)) {
        if (!set_folder(TI86_data_folder, program)) return;
        fprintf(stderr, "lorvane: %s is not in the current folder; using the files in %s\n", picture_name,
                program.c_str());
        return;
    }
    const std::string installed = canonical(program + LORVANE_DATA_FROM_PROGRAM + "/");
    if (!exists(installed + picture_name) || !set_folder(TI86_data_folder, installed)) return;
    std::string state = user_state_folder();
    const std::string fault = state.empty() ? "there is no home folder" : make_folders(state);
    if (!fault.empty() || !set_folder(TI86_state_folder, state)) {
        // The install itself is no place to write: the state stays here.
        strcpy(TI86_state_folder, "./");
        fprintf(stderr,
                "lorvane: %s is not in the current folder; using the installed files in %s and, as %s, "
                "keeping the state in the current folder\n",
                picture_name, installed.c_str(), fault.empty() ? "the folder name is too long" : fault.c_str());
        return;
    }
    fprintf(stderr,
            "lorvane: %s is not in the current folder; using the installed files in %s and keeping the state in %s\n",
            picture_name, installed.c_str(), state.c_str());
}
