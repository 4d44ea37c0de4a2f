// A fresh folder under /tmp for one test: made at construction, entered on
// request, and at destruction left (the old working folder comes back) and
// removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testfs {

class TempFolder {
public:
    explicit TempFolder(const std::string& name) {
        std::string pattern = "/tmp/lorvane-" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        leave();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Makes the folder the working folder until leave() or destruction.
    void enter() {
        if (!entered_) old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        entered_ = true;
    }
    void leave() {
        if (entered_) std::filesystem::current_path(old_);
        entered_ = false;
    }

private:
    std::filesystem::path path_, old_;
    bool entered_ = false;
};

}  // namespace testfs
