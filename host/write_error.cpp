#include "host/write_error.h"

#include <cerrno>
#include <cstring>

std::string host_write_failure(const std::string& file) {
    return file + ": " + (errno ? strerror(errno) : "could not be written");
}
