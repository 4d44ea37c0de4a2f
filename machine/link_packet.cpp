// Packets of the link protocol (link_packet.h).
#include "machine/link_packet.h"

namespace {

constexpr size_t header_size = 4;  // machine ID, command, length

}  // namespace

bool TI86_packet_has_data(uint8_t command) {
    switch (command) {
        case TI86_LINK_VAR:
        case TI86_LINK_DATA:
        case TI86_LINK_SKIP:
        case TI86_LINK_RTS:
        case 0xA2:  // REQ, a computer asking for a variable
            return true;
        default: return false;
    }
}

uint16_t TI86_link_checksum(const std::vector<uint8_t>& data) {
    uint32_t sum = 0;
    for (uint8_t b : data) sum += b;
    return uint16_t(sum);
}

std::vector<uint8_t> TI86_packet_bytes(const TI86_packet& p) {
    const bool with_data = TI86_packet_has_data(p.command);
    const size_t length = with_data ? p.data.size() : 0;
    std::vector<uint8_t> b;
    b.reserve(header_size + length + 2);
    for (uint8_t v : {p.machine, p.command, uint8_t(length), uint8_t(length >> 8)}) b.push_back(v);
    if (with_data) {
        b.insert(b.end(), p.data.begin(), p.data.end());
        const uint16_t sum = TI86_link_checksum(p.data);
        b.push_back(uint8_t(sum));
        b.push_back(uint8_t(sum >> 8));
    }
    return b;
}

TI86_packet_reader::Result TI86_packet_reader::take(uint8_t byte) {
    bytes_.push_back(byte);
    if (bytes_.size() < header_size) return more;
    const size_t length = size_t(bytes_[2] | bytes_[3] << 8);
    const bool with_data = TI86_packet_has_data(bytes_[1]);
    const size_t total = with_data ? header_size + length + 2 : header_size;
    if (bytes_.size() < total) return more;
    packet_.machine = bytes_[0];
    packet_.command = bytes_[1];
    packet_.data.assign(bytes_.begin() + long(header_size),
                        bytes_.begin() + long(header_size + (with_data ? length : 0)));
    const uint16_t sum = with_data ? uint16_t(bytes_[total - 2] | bytes_[total - 1] << 8) : 0;
    bytes_.clear();
    return !with_data || sum == TI86_link_checksum(packet_.data) ? good : bad_checksum;
}

void TI86_packet_reader::clear() { bytes_.clear(); }

std::vector<uint8_t> TI86_var_header(const TI86_variable& v, bool padded) {
    const size_t length = v.data.size();
    std::vector<uint8_t> h;
    h.reserve(4 + TI86_VAR_NAME_MAX);
    for (uint8_t b : {uint8_t(length), uint8_t(length >> 8), v.type, uint8_t(v.name.size())}) h.push_back(b);
    for (char c : v.name) h.push_back(uint8_t(c));
    if (padded)
        while (h.size() < 4 + TI86_VAR_NAME_MAX) h.push_back(' ');
    return h;
}

bool TI86_read_var_header(const std::vector<uint8_t>& data, TI86_variable* v, size_t* length) {
    if (data.size() < 4) return false;
    const size_t name_length = data[3];
    if (name_length < 1 || name_length > TI86_VAR_NAME_MAX || data.size() < 4 + name_length) return false;
    *length = size_t(data[0] | data[1] << 8);
    v->type = data[2];
    v->name.assign(data.begin() + 4, data.begin() + 4 + long(name_length));
    return true;
}
