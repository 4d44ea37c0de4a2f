// The computer at the other end of the cable (link_peer.h): the bit layer
// on the wires, then the packets of a transfer.
#include "machine/link_peer.h"

// ---- Bits --------------------------------------------------------------------

// Only an end that is plugged in pulls the wires.
void TI86_computer_end::pull(uint8_t wires) {
    if (TI86_link_attached() == this) TI86_link_pull(wires);
}

void TI86_computer_end::calculator_pulls(uint8_t pulls) {
    switch (wire_) {
        case Wire::idle:
            // The calculator starts a bit: one wire, red for 0, white for 1.
            if (pulls == TI86_LINK_RED || pulls == TI86_LINK_WHITE) {
                in_one_ = pulls == TI86_LINK_WHITE;
                mine_ = in_one_ ? TI86_LINK_RED : TI86_LINK_WHITE;
                pull(mine_);
                wire_ = Wire::receive_wait_release;
                wait(ANSWER_TICKS);
            }
            break;
        case Wire::receive_wait_release:
            if (!(pulls & (in_one_ ? TI86_LINK_WHITE : TI86_LINK_RED))) {
                pull(0);
                wire_ = Wire::idle;
                bit_received(in_one_);
            }
            break;
        case Wire::send_wait_answer: {
            const uint8_t answer = mine_ == TI86_LINK_RED ? TI86_LINK_WHITE : TI86_LINK_RED;
            if (pulls & answer) {
                pull(0);
                wire_ = Wire::send_wait_release;
                wait(ANSWER_TICKS);
            }
            break;
        }
        case Wire::send_wait_release:
            if (pulls == 0) next_bit();
            break;
        case Wire::send_wait_idle: break;
    }
}

void TI86_computer_end::calculator_read() {
    if (wire_ != Wire::send_wait_idle || TI86_link_calculator_pulls() != 0) return;
    const bool one = (out_[out_at_] >> out_bit_) & 1;
    mine_ = one ? TI86_LINK_WHITE : TI86_LINK_RED;
    pull(mine_);
    wire_ = Wire::send_wait_answer;
    wait(ANSWER_TICKS);
}

// The bit under way was taken: the next one waits for the calculator to
// see both wires released.
void TI86_computer_end::next_bit() {
    if (++out_bit_ == 8) {
        out_bit_ = 0;
        out_at_++;
    }
    if (out_at_ < out_.size()) {
        wire_ = Wire::send_wait_idle;
    } else {
        out_.clear();
        out_at_ = 0;
        wire_ = Wire::idle;
    }
    wait(ANSWER_TICKS);
}

void TI86_computer_end::bit_received(bool one) {
    in_byte_ = uint8_t(in_byte_ >> 1 | (one ? 0x80 : 0));
    reading_ = true;
    wait(ANSWER_TICKS);
    if (++in_bits_ < 8) return;
    in_bits_ = 0;
    switch (reader_.take(in_byte_)) {
        case TI86_packet_reader::more: return;
        case TI86_packet_reader::bad_checksum:
            reading_ = false;
            if (++errors_ >= MAX_CHECKSUM_ERRORS) return give_up(TI86_send_result::damaged);
            return put_command(TI86_LINK_ERR);
        case TI86_packet_reader::good: reading_ = false; return packet_received(reader_.packet());
    }
}

void TI86_computer_end::tick() {
    now_++;
    if (!busy()) {
        if (was_busy_ && listener_) listener_->ready();
        was_busy_ = false;
        return;
    }
    was_busy_ = true;
    if (now_ - deadline_ >= 0) give_up(TI86_send_result::no_answer);
}

// ---- Packets -------------------------------------------------------------------

void TI86_computer_end::put(const TI86_packet& p, bool corrupt) {
    last_ = p;
    std::vector<uint8_t> bytes = TI86_packet_bytes(p);
    if (corrupt) bytes.back() ^= 0xFF;
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    if (wire_ == Wire::idle) wire_ = Wire::send_wait_idle;
}

void TI86_computer_end::put_command(uint8_t command) {
    TI86_packet p;
    p.command = command;
    put(p);
}

void TI86_computer_end::send(std::vector<TI86_variable> vars) {
    sending_ = std::move(vars);
    sending_at_ = 0;
    outcome_ = {};
    start_variable();
}

void TI86_computer_end::start_variable() {
    TI86_packet p;
    p.command = TI86_LINK_RTS;
    p.data = TI86_var_header(sending_[sending_at_], true);
    put(p);
    talk_ = Talk::header_ack;
    errors_ = 0;
    // The first bit waits for the calculator to look at its link port.
    wait(sending_at_ == 0 ? FIRST_ANSWER_TICKS : ANSWER_TICKS);
}

void TI86_computer_end::answer_header(const TI86_packet& p) {
    size_t length = 0;
    taking_ = {};
    put_command(TI86_LINK_ACK);
    if (!TI86_read_var_header(p.data, &taking_, &length)) {
        TI86_packet skip;
        skip.command = TI86_LINK_SKIP;
        skip.data = {TI86_LINK_SKIP_CODE};
        put(skip);
        talk_ = Talk::next;
        return;
    }
    put_command(TI86_LINK_CTS);
    talk_ = Talk::cts_ack;
}

void TI86_computer_end::packet_received(const TI86_packet& p) {
    const uint8_t c = p.command;
    if (c == TI86_LINK_ERR && talk_ != Talk::idle) {
        if (++errors_ >= MAX_CHECKSUM_ERRORS) return give_up(TI86_send_result::damaged);
        sent_again_++;
        return put(last_);
    }
    errors_ = 0;
    switch (talk_) {
        case Talk::idle:
        case Talk::next:
            if (c == TI86_LINK_VAR || c == TI86_LINK_RTS) return answer_header(p);
            if (c == TI86_LINK_EOT) {
                put_command(TI86_LINK_ACK);
                talk_ = Talk::idle;
            }
            return;
        case Talk::cts_ack:
            if (c == TI86_LINK_ACK) talk_ = Talk::data;
            return;
        case Talk::data:
            if (c != TI86_LINK_DATA) return;
            put_command(TI86_LINK_ACK);
            taking_.data = p.data;
            talk_ = Talk::next;
            if (listener_) listener_->received(taking_);
            return;
        case Talk::header_ack:
            if (c == TI86_LINK_ACK) talk_ = Talk::clear;
            return;
        case Talk::clear:
            if (c == TI86_LINK_CTS) {
                put_command(TI86_LINK_ACK);
                TI86_packet data;
                data.command = TI86_LINK_DATA;
                data.data = sending_[sending_at_].data;
                put(data, corrupt_next_data_);
                corrupt_next_data_ = false;
                talk_ = Talk::data_ack;
            } else if (c == TI86_LINK_SKIP) {
                put_command(TI86_LINK_ACK);
                const uint8_t code = p.data.empty() ? TI86_LINK_SKIP_CODE : p.data[0];
                if (code == TI86_LINK_EXIT_CODE) return finish(TI86_send_result::cancelled);
                if (code == TI86_LINK_MEMORY_CODE) return finish(TI86_send_result::out_of_memory);
                outcome_.skipped++;
                put_command(TI86_LINK_EOT);
                talk_ = Talk::eot_ack;
            }
            return;
        case Talk::data_ack:
            if (c == TI86_LINK_ACK) {
                put_command(TI86_LINK_EOT);
                talk_ = Talk::eot_ack;
            }
            return;
        case Talk::eot_ack:
            if (c != TI86_LINK_ACK) return;
            if (++sending_at_ < sending_.size()) return start_variable();
            return finish(outcome_.skipped ? TI86_send_result::skipped : TI86_send_result::sent);
    }
}

void TI86_computer_end::finish(TI86_send_result result) {
    talk_ = Talk::idle;
    sending_.clear();
    outcome_.result = result;
    if (listener_) listener_->sent(outcome_);
}

// A step left unanswered, or checksum errors without end: everything stops
// and the wires are released.
void TI86_computer_end::give_up(TI86_send_result why) {
    const bool was_sending = !sending_.empty();
    const TI86_send_outcome so_far = outcome_;
    reset();
    outcome_ = so_far;
    if (was_sending) finish(why);
}

bool TI86_computer_end::busy() const { return wire_ != Wire::idle || talk_ != Talk::idle || reading_; }

void TI86_computer_end::reset() {
    pull(0);
    wire_ = Wire::idle;
    talk_ = Talk::idle;
    mine_ = 0;
    out_.clear();
    out_at_ = out_bit_ = 0;
    in_byte_ = 0;
    in_bits_ = 0;
    reader_.clear();
    reading_ = false;
    errors_ = 0;
    sending_.clear();
    sending_at_ = 0;
    outcome_ = {};
    corrupt_next_data_ = false;
    sent_again_ = 0;
    was_busy_ = false;
}

TI86_computer_end& TI86_computer() {
    static TI86_computer_end end;
    return end;
}
