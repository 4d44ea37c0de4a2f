// Packets of the TI-86 link protocol, the layer above the bytes:
//
//   machine ID, command, length (2 bytes), then for the commands that carry
//   data: the data and a checksum, the low 16 bits of the sum of its bytes
//
// Words go low byte first. A packet without data still has its length
// field, which then means nothing (a calculator's ACK repeats the length it
// acknowledges). A variable header, the data of VAR and RTS: the length of
// the variable's data (2 bytes), its type, the length of its name and the
// name; RTS pads the name with spaces to 8 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/var_file.h"

// Machine IDs: who sends the packet.
constexpr uint8_t TI86_LINK_COMPUTER = 0x06;  // a computer sending TI-86 data
constexpr uint8_t TI86_LINK_TI86 = 0x86;

// Command IDs.
constexpr uint8_t TI86_LINK_VAR = 0x06;   // variable header (a calculator sending)
constexpr uint8_t TI86_LINK_CTS = 0x09;   // clear to send
constexpr uint8_t TI86_LINK_DATA = 0x15;  // the variable's data
constexpr uint8_t TI86_LINK_SKIP = 0x36;  // skip or exit, with a one-byte code
constexpr uint8_t TI86_LINK_ACK = 0x56;
constexpr uint8_t TI86_LINK_ERR = 0x5A;  // checksum error: send the last packet again
constexpr uint8_t TI86_LINK_EOT = 0x92;  // end of transmission
constexpr uint8_t TI86_LINK_RTS = 0xC9;  // request to send (a computer sending silently)

// The codes of SKIP/EXIT.
constexpr uint8_t TI86_LINK_EXIT_CODE = 0x01;    // the whole transfer is cancelled
constexpr uint8_t TI86_LINK_SKIP_CODE = 0x02;    // this variable is skipped
constexpr uint8_t TI86_LINK_MEMORY_CODE = 0x03;  // out of memory

struct TI86_packet {
    uint8_t machine = TI86_LINK_COMPUTER;
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

// True for the commands that carry data and a checksum.
bool TI86_packet_has_data(uint8_t command);
uint16_t TI86_link_checksum(const std::vector<uint8_t>& data);
// The bytes of a packet as they go on the wire.
std::vector<uint8_t> TI86_packet_bytes(const TI86_packet& p);

// Reads a packet byte by byte as it comes off the wire.
class TI86_packet_reader {
public:
    enum Result { more, good, bad_checksum };
    // Takes the next byte; `good` or `bad_checksum` when it ended a packet,
    // which packet() then holds until the next byte.
    Result take(uint8_t byte);
    const TI86_packet& packet() const { return packet_; }
    void clear();

private:
    std::vector<uint8_t> bytes_;
    TI86_packet packet_;
};

// The variable header of a VAR or RTS packet for `v` (RTS pads the name).
std::vector<uint8_t> TI86_var_header(const TI86_variable& v, bool padded);
// Reads a header into the type and name of *v and the data length it
// announces; false when it is too short for the name it gives.
bool TI86_read_var_header(const std::vector<uint8_t>& data, TI86_variable* v, size_t* length);
