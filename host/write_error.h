// Why writing a file failed, for the messages that report it.
#pragma once

#include <string>

// "FILE: reason", the reason from errno as the failing call left it (call
// this before anything else can change errno); "FILE: could not be
// written" when errno says nothing.
std::string host_write_failure(const std::string& file);
