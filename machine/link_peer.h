// The computer at the other end of the cable: it speaks the TI-86 link
// protocol as computer link software does, to send variables to the
// calculator and to take the ones it sends.
//
// Bits: the sender pulls the red wire low for a 0 or the white one for a 1;
// the receiver answers by pulling the other wire; the sender lets its wire
// go, then the receiver lets its own go. Bytes go low bit first. Every step
// is taken at the calculator's port access that makes it possible, and a
// new bit starts only once the calculator has read both wires released, so
// the transfer goes at the pace of the calculator's own loop and is the
// same on every run. With nothing to do, nothing runs but a test per tick.
//
// Sending a variable, silently, as a computer does to a calculator at its
// home screen: RTS with the header; the calculator ACKs, then answers CTS
// (or SKIP/EXIT, which the computer ACKs and stops at); ACK, DATA; the
// calculator ACKs; EOT; the calculator ACKs. Taking one: the calculator
// sends VAR; the computer answers ACK and CTS; the calculator ACKs and
// sends DATA; ACK; then another VAR or EOT, which is ACKed. A packet whose
// checksum is wrong is answered ERR and comes again; an ERR from the
// calculator sends the last packet again. Three in a row end the transfer,
// and so does a calculator that leaves a step unanswered for two seconds of
// emulated time (ten for the very first bit of a transfer, which the
// calculator takes up only when it next looks at its link port).
#pragma once

#include <cstdint>
#include <vector>

#include "machine/link.h"
#include "machine/link_packet.h"
#include "machine/var_file.h"

enum class TI86_send_result { sent, skipped, cancelled, out_of_memory, damaged, no_answer };

// How a send() ended: the first result that stopped it, or sent/skipped
// after the last variable, with how many of them the calculator skipped.
struct TI86_send_outcome {
    TI86_send_result result = TI86_send_result::sent;
    int skipped = 0;
};

class TI86_computer_end : public TI86_cable_end {
public:
    struct Listener {
        virtual ~Listener() = default;
        virtual void sent(const TI86_send_outcome& outcome) = 0;
        virtual void received(const TI86_variable& var) = 0;
        // At the first tick with nothing under way after a transfer either
        // way: a send may start.
        virtual void ready() = 0;
    };
    void set_listener(Listener* listener) { listener_ = listener; }
    // Sends `vars` one after another; busy() until the outcome is reported.
    // Only when not busy: a transfer under way, either way, is not
    // interrupted.
    void send(std::vector<TI86_variable> vars);
    bool busy() const;
    // The next DATA packet goes out once with a wrong checksum (for tests).
    void corrupt_next_data() { corrupt_next_data_ = true; }
    // Packets sent again for the calculator's ERR since the last reset.
    int packets_sent_again() const { return sent_again_; }
    // Nothing under way, wires released.
    void reset();

    void calculator_pulls(uint8_t pulls) override;
    void calculator_read() override;
    void tick() override;

    static constexpr int32_t FIRST_ANSWER_TICKS = 2000;
    static constexpr int32_t ANSWER_TICKS = 400;
    static constexpr int MAX_CHECKSUM_ERRORS = 3;

private:
    enum class Wire { idle, send_wait_idle, send_wait_answer, send_wait_release, receive_wait_release };
    enum class Talk {
        idle,
        header_ack,  // our RTS went out: the calculator ACKs it
        clear,       // then CTS, or SKIP/EXIT
        data_ack,
        eot_ack,
        cts_ack,  // the calculator's VAR was answered ACK, CTS
        data,
        next,  // its DATA was ACKed: another VAR, or EOT
    };
    void put(const TI86_packet& p, bool corrupt = false);
    void put_command(uint8_t command);
    void next_bit();
    void bit_received(bool one);
    void packet_received(const TI86_packet& p);
    void answer_header(const TI86_packet& p);
    void start_variable();
    void finish(TI86_send_result result);
    void give_up(TI86_send_result why);
    void pull(uint8_t wires);
    void wait(int32_t ticks) { deadline_ = now_ + ticks; }

    Listener* listener_ = nullptr;
    Wire wire_ = Wire::idle;
    Talk talk_ = Talk::idle;
    uint8_t mine_ = 0;  // the wire this end pulls for the bit under way
    std::vector<uint8_t> out_;
    size_t out_at_ = 0;
    int out_bit_ = 0;
    uint8_t in_byte_ = 0;
    int in_bits_ = 0;
    bool in_one_ = false;
    TI86_packet_reader reader_;
    bool reading_ = false;  // a packet has begun to come in
    TI86_packet last_;      // the last packet sent, for an ERR
    int errors_ = 0;
    int32_t now_ = 0, deadline_ = 0;
    std::vector<TI86_variable> sending_;
    size_t sending_at_ = 0;
    TI86_send_outcome outcome_;
    TI86_variable taking_;
    bool corrupt_next_data_ = false;
    int sent_again_ = 0;
    bool was_busy_ = false;
};

// The one computer end of the program, which start-up plugs into the port.
TI86_computer_end& TI86_computer();
