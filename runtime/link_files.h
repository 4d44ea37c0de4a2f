// Files to and from the calculator through the computer at the other end of
// the cable (link_peer.h).
//
// Sending: a TI-86 variable file ("-send FILE", a file dropped on the
// window or the page) is read and checked at once; a file that is not one,
// is cut short or fails its checksum is refused with a message naming the
// file and the fault, and nothing of it is sent. Files go in the order
// given, one at a time; each waits while a transfer runs. The status line
// says how each ended: "sent A.86n", "A.86n: the calculator skipped it",
// "A.86n: no answer from the calculator", ...
//
// Receiving: each variable the calculator sends is written to the current
// folder as a file named after it and its type (A.86n), never over a file
// that is there (then A-2.86n, A-3.86n, ...), written whole under a
// temporary name first; the status line names it ("received A.86n").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/var_file.h"

// Plugs the computer end into the port and starts the first file waiting
// (start-up calls it once the calculator is loaded).
void TI86_link_plug_in();

// Queues a file: its bytes, under `name` (the name given, a path for
// "-send"). False when it is refused, with the message in *refusal
// ("A.86n: wrong checksum"), which the status line shows too.
bool TI86_send_var_file(const std::string& name, const std::vector<uint8_t>& bytes, std::string* refusal);
// Reads the file at `path`, then as above.
bool TI86_send_file(const std::string& path, std::string* refusal);
int TI86_files_waiting();  // queued and not yet finished, the one under way included

// The file name a received variable gets in the current folder: its name
// (characters a file name cannot hold become '_') and its type's
// extension, numbered from -2 when taken.
std::string TI86_received_name(const TI86_variable& var);
// Writes a received variable as TI86_received_name says; the name written,
// or "" when it could not be written.
std::string TI86_write_received(const TI86_variable& var);
// Called, when set, with each file written for a received variable (the
// page offers it as a download).
extern void (*TI86_received_hook)(const std::string& name);

// Nothing queued, nothing received, the computer end unplugged (for tests).
void TI86_link_files_reset();
