// The link port, the computer at the other end of the cable, its packets
// and the TI-86 variable files it sends and receives.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cpu/z80.h"
#include "machine/link.h"
#include "machine/link_packet.h"
#include "machine/link_peer.h"
#include "machine/var_file.h"
#include "runtime/link_files.h"
#include "tests/link_calc.h"
#include "tests/machine_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 6.28318530718 in the TI-86's layout: sign, exponent 0xFC00 + 0, 14 digits.
const Bytes two_pi = {0x00, 0x00, 0xFC, 0x62, 0x83, 0x18, 0x53, 0x07, 0x18, 0x00};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes packet(uint8_t machine, uint8_t command, const Bytes& data = {}) {
    TI86_packet p;
    p.machine = machine;
    p.command = command;
    p.data = data;
    return TI86_packet_bytes(p);
}
Bytes from_computer(uint8_t command, const Bytes& data = {}) { return packet(TI86_LINK_COMPUTER, command, data); }
Bytes from_calc(uint8_t command, const Bytes& data = {}) { return packet(TI86_LINK_TI86, command, data); }

// ---- Packets -----------------------------------------------------------------

TEST(LinkPacket, BytesOnTheWire) {
    struct Case {
        Bytes got, want;
    } cases[] = {
        {from_calc(TI86_LINK_ACK), {0x86, 0x56, 0x00, 0x00}},
        {from_calc(TI86_LINK_CTS), {0x86, 0x09, 0x00, 0x00}},
        {from_computer(TI86_LINK_EOT), {0x06, 0x92, 0x00, 0x00}},
        // A VAR header for the real A, and the DATA of 2 pi.
        {from_computer(TI86_LINK_VAR, TI86_var_header(TI86_variable{0, "A", two_pi}, false)),
         {0x06, 0x06, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x41, 0x4C, 0x00}},
        {from_computer(TI86_LINK_DATA, two_pi),
         {0x06, 0x15, 0x0A, 0x00, 0x00, 0x00, 0xFC, 0x62, 0x83, 0x18, 0x53, 0x07, 0x18, 0x00, 0x6B, 0x02}},
        {from_calc(TI86_LINK_SKIP, {TI86_LINK_SKIP_CODE}), {0x86, 0x36, 0x01, 0x00, 0x02, 0x02, 0x00}},
        // RTS pads the name with spaces to 8 bytes.
        {from_computer(TI86_LINK_RTS, TI86_var_header(TI86_variable{0x12, "GAME", {1, 2, 3}}, true)),
         {0x06, 0xC9, 0x0C, 0x00, 0x03, 0x00, 0x12, 0x04, 'G', 'A', 'M', 'E', ' ', ' ', ' ', ' ', 0xB3, 0x01}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(LinkPacket, ReaderTakesBytesOneByOne) {
    struct Case {
        const char* what;
        Bytes bytes;
        TI86_packet_reader::Result end;
        uint8_t command;
        size_t data_size;
    } cases[] = {
        {"ACK", {0x86, 0x56, 0x00, 0x00}, TI86_packet_reader::good, 0x56, 0},
        // An ACK repeats the length it acknowledges, and still has no data.
        {"ACK with a length", {0x86, 0x56, 0x05, 0x00}, TI86_packet_reader::good, 0x56, 0},
        {"DATA", from_computer(TI86_LINK_DATA, two_pi), TI86_packet_reader::good, 0x15, 10},
        {"DATA, sum off by one", {0x06, 0x15, 0x01, 0x00, 0x07, 0x08, 0x00}, TI86_packet_reader::bad_checksum, 0x15, 1},
        {"DATA, high byte of the sum wrong",
         {0x06, 0x15, 0x01, 0x00, 0x07, 0x07, 0x01},
         TI86_packet_reader::bad_checksum,
         0x15,
         1},
        {"empty DATA", {0x06, 0x15, 0x00, 0x00, 0x00, 0x00}, TI86_packet_reader::good, 0x15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TI86_packet_reader r;
        for (size_t i = 0; i + 1 < c.bytes.size(); i++) ASSERT_EQ(r.take(c.bytes[i]), TI86_packet_reader::more);
        EXPECT_EQ(r.take(c.bytes.back()), c.end);
        EXPECT_EQ(r.packet().command, c.command);
        EXPECT_EQ(r.packet().data.size(), c.data_size);
    }
}

TEST(LinkPacket, HeaderTooShortForItsNameIsRefused) {
    TI86_variable v;
    size_t length = 0;
    EXPECT_TRUE(TI86_read_var_header({0x0A, 0x00, 0x00, 0x01, 'A'}, &v, &length));
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(v.name, "A");
    EXPECT_FALSE(TI86_read_var_header({0x0A, 0x00, 0x00, 0x03, 'A'}, &v, &length));
    EXPECT_FALSE(TI86_read_var_header({0x0A, 0x00, 0x00, 0x00}, &v, &length));
    EXPECT_FALSE(
        TI86_read_var_header({0x0A, 0x00, 0x00, 0x09, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, &v, &length));
}

// ---- Variable files -------------------------------------------------------------

// The .86n of the real A = 2 pi, byte by byte.
Bytes two_pi_file() {
    Bytes f = {'*', '*', 'T', 'I', '8', '6', '*', '*', 0x1A, 0x0A, 0x00};
    const std::string comment = "Received by Lorvane";
    f.insert(f.end(), comment.begin(), comment.end());
    f.resize(11 + 42, 0);
    const Bytes data =
        concat({{0x0C, 0x00, 0x0A, 0x00, 0x00, 0x01, 'A', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0x0A, 0x00}, two_pi});
    f.push_back(uint8_t(data.size()));
    f.push_back(0);
    f.insert(f.end(), data.begin(), data.end());
    uint32_t sum = 0;
    for (uint8_t b : data) sum += b;
    f.push_back(uint8_t(sum));
    f.push_back(uint8_t(sum >> 8));
    return f;
}

TEST(VarFile, LayoutOfARealNumber) {
    EXPECT_EQ(TI86_var_file_bytes({TI86_variable{0, "A", two_pi}}, "Received by Lorvane"), two_pi_file());
}

TEST(VarFile, EveryKindReadsBackAsWritten) {
    Bytes program(3000);
    for (size_t i = 0; i < program.size(); i++) program[i] = uint8_t(i * 7);
    const std::vector<std::vector<TI86_variable>> files = {
        {TI86_variable{0x00, "A", two_pi}},
        {TI86_variable{0x12, "TETRIS", program}},
        {TI86_variable{
            0x04, "L1", {0x02, 0x00, 0, 0, 0xFC, 0x10, 0, 0, 0, 0, 0, 0, 0x80, 0, 0xFC, 0x20, 0, 0, 0, 0, 0, 0}}},
        {TI86_variable{0x0C, "Str1", {0x02, 0x00, 'H', 'I'}}},
        {TI86_variable{0x11, "ABCDEFGH", Bytes(1008, 0x55)}},  // a picture; the longest name
        {TI86_variable{0x00, "X", two_pi}, TI86_variable{0x12, "P", {0x00, 0x00}},
         TI86_variable{0x0C, "S", {}}},  // a group
    };
    for (const auto& vars : files) {
        SCOPED_TRACE(vars[0].name);
        std::vector<TI86_variable> back;
        std::string fault;
        ASSERT_TRUE(TI86_read_var_file(TI86_var_file_bytes(vars, "comment"), &back, &fault)) << fault;
        ASSERT_EQ(back.size(), vars.size());
        for (size_t i = 0; i < vars.size(); i++) {
            EXPECT_EQ(back[i].type, vars[i].type);
            EXPECT_EQ(back[i].name, vars[i].name);
            EXPECT_EQ(back[i].data, vars[i].data);
        }
    }
}

TEST(VarFile, ExtensionsByType) {
    const std::pair<uint8_t, const char*> cases[] = {{0x00, "86n"}, {0x01, "86c"}, {0x04, "86l"}, {0x06, "86m"},
                                                     {0x0C, "86s"}, {0x11, "86i"}, {0x12, "86p"}, {0x17, "86w"}};
    for (const auto& [type, ext] : cases) EXPECT_STREQ(TI86_var_extension(type), ext);
}

TEST(VarFile, EachFaultIsNamed) {
    const Bytes good = two_pi_file();
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + long(size)); };
    // A data section whose entry is fine but that the length cuts short.
    auto fix_sum = [](Bytes b) {
        const size_t n = size_t(b[53] | b[54] << 8);
        uint32_t sum = 0;
        for (size_t i = 0; i < n; i++) sum += b[55 + i];
        b.resize(55 + n);
        b.push_back(uint8_t(sum));
        b.push_back(uint8_t(sum >> 8));
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* fault;
    } cases[] = {
        {"a ROM image", Bytes(262144, 0xFF), "not a TI-86 variable file"},
        {"a TI-85 file", with(5, '5'), "not a TI-86 variable file"},
        {"empty", {}, "not a TI-86 variable file"},
        {"only the signature", cut(11), "cut short"},
        {"without its checksum", cut(good.size() - 2), "cut short"},
        {"half of its data", cut(60), "cut short"},
        {"a data byte changed", with(good.size() - 3, 0x19), "wrong checksum"},
        {"the checksum changed", with(good.size() - 1, 0x07), "wrong checksum"},
        {"an entry longer than the section", fix_sum(with(53, 20)), "an entry is cut short"},
        {"an entry header of 40", fix_sum(with(55, 40)), "an entry has a damaged header"},
        {"a name of length 0", fix_sum(with(60, 0)), "an entry has a damaged name"},
        {"the two lengths differ", fix_sum(with(69, 0x0B)), "an entry has a damaged header"},
        {"no entry", fix_sum(with(53, 0)), "holds no variable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TI86_variable> vars;
        std::string fault;
        EXPECT_FALSE(TI86_read_var_file(c.bytes, &vars, &fault));
        EXPECT_EQ(fault, c.fault);
        EXPECT_TRUE(vars.empty());
    }
}

// ---- The port ---------------------------------------------------------------

class LinkPort : public ::testing::Test {
protected:
    void SetUp() override {
        TI86_reset_ports();
        Z80_set_exact(0);
    }
    void TearDown() override {
        TI86_reset_ports();
        Z80_set_exact(0);
    }
};

struct Recorder : TI86_cable_end {
    std::vector<uint8_t> pulls;
    int reads = 0, ticks = 0;
    void calculator_pulls(uint8_t p) override { pulls.push_back(p); }
    void calculator_read() override { reads++; }
    void tick() override { ticks++; }
};

TEST_F(LinkPort, WiresReadByMode) {
    // written, other end's pulls -> default read, -exact read
    struct Case {
        uint8_t written, other, plain, exact;
    } cases[] = {
        {0xC0, 0, 0x00, 0x03},                                // idle cable
        {0xFF, 0, 0x00, 0x0C},                                // as at power-on: the calculator pulls both
        {0xD4, 0, 0x00, 0x06},                                // it pulls the red wire
        {0xE8, 0, 0x00, 0x09},                                // the white one
        {0xC0, TI86_LINK_RED, 0x01, 0x02},                    // the other end pulls red
        {0xC0, TI86_LINK_WHITE, 0x02, 0x01},                  // white
        {0xE8, TI86_LINK_RED, 0x01, 0x08},                    // each pulls one
        {0xD4, TI86_LINK_RED, 0x01, 0x06},                    // both the same
        {0x5A, TI86_LINK_RED | TI86_LINK_WHITE, 0x03, 0x08},  // bits 0, 1 and 4 to 7 written change nothing
    };
    Recorder end;
    for (int exact = 0; exact < 2; exact++)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "exact " << exact << " written " << int(c.written) << " other " << int(c.other));
            TI86_reset_ports();
            Z80_set_exact(exact);
            TI86_link_attach(&end);
            Voutp(7, c.written);
            TI86_link_pull(c.other);
            EXPECT_EQ(linkout, c.written);
            EXPECT_EQ(Vinp(7), exact ? c.exact : c.plain);
            EXPECT_EQ(ti86_ports::link, exact ? c.exact : c.plain);
        }
}

TEST_F(LinkPort, TheOtherEndHearsPullsReadsAndTicks) {
    Recorder end;
    TI86_link_attach(&end);
    Voutp(7, 0xC0);  // from 0xFF: both wires let go
    Voutp(7, 0xC3);  // no change of the drivers: nothing to tell
    Voutp(7, 0xD4);
    Vinp(7);
    Vinp(0x1207);
    for (int i = 0; i < 3; i++) TI86_link_tick();
    EXPECT_EQ(end.pulls, (std::vector<uint8_t>{0, TI86_LINK_RED}));
    EXPECT_EQ(end.reads, 2);
    EXPECT_EQ(end.ticks, 3);
    TI86_link_attach(nullptr);
    TI86_link_tick();
    EXPECT_EQ(end.ticks, 3);
}

// ---- The computer and a calculator on the cable ----------------------------------

struct Outcomes : TI86_computer_end::Listener {
    std::vector<TI86_send_outcome> sent_;
    std::vector<TI86_variable> received_;
    void sent(const TI86_send_outcome& o) override { sent_.push_back(o); }
    void received(const TI86_variable& v) override { received_.push_back(v); }
    void ready() override { ready_++; }
    int ready_ = 0;
};

class LinkTransfer : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        TI86_reset_ports();
        Z80_set_exact(GetParam());
        linktest::load_calculator();
        z80test::ram[linktest::idle] = GetParam() ? 3 : 0;
        computer.set_listener(&outcomes);
        TI86_link_attach(&computer);
    }
    void TearDown() override {
        TI86_reset_ports();
        Z80_set_exact(0);
    }
    // Runs until the computer has reported the outcome of its send.
    uint64_t run_send(std::vector<TI86_variable> vars, long ticks = 4000) {
        computer.send(std::move(vars));
        return linktest::run(ticks, [&] { return !outcomes.sent_.empty() && !computer.busy(); });
    }
    TI86_computer_end computer;
    Outcomes outcomes;
};

INSTANTIATE_TEST_SUITE_P(Modes, LinkTransfer, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "exact" : "plain"; });

// What the calculator receives when the computer sends `v` and it takes it.
Bytes taken(const TI86_variable& v) {
    return concat({from_computer(TI86_LINK_RTS, TI86_var_header(v, true)), from_computer(TI86_LINK_ACK),
                   from_computer(TI86_LINK_DATA, v.data), from_computer(TI86_LINK_EOT)});
}

TEST_P(LinkTransfer, EveryTypeArrivesByteForByte) {
    Bytes program(700);
    for (size_t i = 0; i < program.size(); i++) program[i] = uint8_t(i * 13 + 1);
    const TI86_variable vars[] = {
        TI86_variable{0x00, "A", two_pi},
        TI86_variable{0x12, "PRGM", program},
        TI86_variable{0x04, "L1", {0x01, 0x00, 0x80, 0xFC, 0x00, 0x12, 0, 0, 0, 0, 0, 0}},
        TI86_variable{0x0C, "S", {0x00, 0x00}},
    };
    for (const TI86_variable& v : vars) {
        SCOPED_TRACE(v.name);
        linktest::load_calculator();
        z80test::ram[linktest::idle] = GetParam() ? 3 : 0;
        outcomes.sent_.clear();
        run_send({v});
        ASSERT_EQ(outcomes.sent_.size(), 1u);
        EXPECT_EQ(outcomes.sent_[0].result, TI86_send_result::sent);
        EXPECT_EQ(linktest::logged(), taken(v));
        EXPECT_EQ(z80test::ram[linktest::eots], 1);
    }
}

TEST_P(LinkTransfer, AGroupGoesEntryByEntry) {
    const TI86_variable a = TI86_variable{0x00, "A", two_pi}, p = TI86_variable{0x12, "P", {0x01, 0x00, 0xD6}};
    run_send({a, p});
    ASSERT_EQ(outcomes.sent_.size(), 1u);
    EXPECT_EQ(outcomes.sent_[0].result, TI86_send_result::sent);
    EXPECT_EQ(linktest::logged(), concat({taken(a), taken(p)}));
}

TEST_P(LinkTransfer, RefusalsEndAsTheCalculatorSays) {
    const std::pair<uint8_t, TI86_send_result> cases[] = {
        {TI86_LINK_SKIP_CODE, TI86_send_result::skipped},
        {TI86_LINK_EXIT_CODE, TI86_send_result::cancelled},
        {TI86_LINK_MEMORY_CODE, TI86_send_result::out_of_memory},
    };
    const TI86_variable a = TI86_variable{0x00, "A", two_pi};
    for (const auto& [code, result] : cases) {
        SCOPED_TRACE(int(code));
        linktest::load_calculator();
        z80test::ram[linktest::idle] = GetParam() ? 3 : 0;
        z80test::ram[linktest::refuse] = code;
        outcomes.sent_.clear();
        run_send({a});
        ASSERT_EQ(outcomes.sent_.size(), 1u);
        EXPECT_EQ(outcomes.sent_[0].result, result);
        // The computer ACKs the refusal; after a skip it ends with EOT.
        const Bytes rts = from_computer(TI86_LINK_RTS, TI86_var_header(a, true));
        const Bytes want = code == TI86_LINK_SKIP_CODE
                               ? concat({rts, from_computer(TI86_LINK_ACK), from_computer(TI86_LINK_EOT)})
                               : concat({rts, from_computer(TI86_LINK_ACK)});
        EXPECT_EQ(linktest::logged(), want);
    }
}

TEST_P(LinkTransfer, ADataPacketDamagedOnTheWayIsSentAgain) {
    const TI86_variable a = TI86_variable{0x00, "A", two_pi};
    computer.corrupt_next_data();
    run_send({a});
    ASSERT_EQ(outcomes.sent_.size(), 1u);
    EXPECT_EQ(outcomes.sent_[0].result, TI86_send_result::sent);
    EXPECT_EQ(computer.packets_sent_again(), 1);
    Bytes damaged = from_computer(TI86_LINK_DATA, a.data);
    damaged.back() ^= 0xFF;
    EXPECT_EQ(linktest::logged(),
              concat({from_computer(TI86_LINK_RTS, TI86_var_header(a, true)), from_computer(TI86_LINK_ACK), damaged,
                      from_computer(TI86_LINK_DATA, a.data), from_computer(TI86_LINK_EOT)}));
}

TEST_P(LinkTransfer, ThreeChecksumErrorsInARowEndTheTransfer) {
    const TI86_variable a = TI86_variable{0x00, "A", two_pi};
    z80test::ram[linktest::always_err] = 1;
    run_send({a});
    ASSERT_EQ(outcomes.sent_.size(), 1u);
    EXPECT_EQ(outcomes.sent_[0].result, TI86_send_result::damaged);
    const Bytes data = from_computer(TI86_LINK_DATA, a.data);
    EXPECT_EQ(linktest::logged(), concat({from_computer(TI86_LINK_RTS, TI86_var_header(a, true)),
                                          from_computer(TI86_LINK_ACK), data, data, data}));
    EXPECT_FALSE(computer.busy());
}

TEST_P(LinkTransfer, ACalculatorThatNeverLooksGetsNoAnswer) {
    z80test::ram[0] = 0x76;  // it halts at once
    const uint64_t tstates = run_send({TI86_variable{0x00, "A", two_pi}});
    ASSERT_EQ(outcomes.sent_.size(), 1u);
    EXPECT_EQ(outcomes.sent_[0].result, TI86_send_result::no_answer);
    EXPECT_EQ(tstates / linktest::tstates_per_tick, uint64_t(TI86_computer_end::FIRST_ANSWER_TICKS));
    EXPECT_EQ(TI86_link_other_pulls(), 0);  // the wires are let go
    EXPECT_FALSE(computer.busy());
}

TEST_P(LinkTransfer, TheCalculatorsVariableIsTaken) {
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "its header damaged once" : "as sent");
        linktest::load_calculator();
        z80test::ram[linktest::idle] = GetParam() ? 3 : 0;
        z80test::ram[linktest::mode] = 1;
        z80test::ram[linktest::corrupt] = damaged ? 0x40 : 0;
        const TI86_variable a = TI86_variable{0x00, "B", two_pi};
        linktest::place_packet(linktest::var_pkt, TI86_LINK_VAR, TI86_var_header(a, false));
        linktest::place_packet(linktest::data_pkt, TI86_LINK_DATA, a.data);
        outcomes.received_.clear();
        linktest::run(1000, [] { return z80test::ram[linktest::eots] == 0xFF; });
        ASSERT_EQ(z80test::ram[linktest::eots], 0xFF);
        ASSERT_EQ(outcomes.received_.size(), 1u);
        EXPECT_EQ(outcomes.received_[0].name, "B");
        EXPECT_EQ(outcomes.received_[0].data, two_pi);
        const Bytes answers = concat({from_computer(TI86_LINK_ACK), from_computer(TI86_LINK_CTS),
                                      from_computer(TI86_LINK_ACK), from_computer(TI86_LINK_ACK)});
        const Bytes err_first = concat({from_computer(TI86_LINK_ERR), answers});
        EXPECT_EQ(linktest::logged(), damaged ? err_first : answers);
        EXPECT_FALSE(computer.busy());
    }
}

TEST_P(LinkTransfer, AFileWaitsWhileTheCalculatorSends) {
    testfs::TempFolder folder("link");
    folder.enter();
    TI86_link_plug_in();  // the program's computer end and its queue of files
    z80test::ram[linktest::mode] = 1;
    const TI86_variable b = TI86_variable{0x00, "B", two_pi}, a = TI86_variable{0x00, "A", two_pi};
    linktest::place_packet(linktest::var_pkt, TI86_LINK_VAR, TI86_var_header(b, false));
    linktest::place_packet(linktest::data_pkt, TI86_LINK_DATA, b.data);
    linktest::run(1, [] { return true; });
    ASSERT_TRUE(TI86_computer().busy());  // the calculator's transfer is under way
    std::string refusal;
    ASSERT_TRUE(TI86_send_var_file("A.86n", TI86_var_file_bytes({a}, ""), &refusal));
    linktest::run(1000, [] { return TI86_files_waiting() == 0; });
    EXPECT_EQ(TI86_files_waiting(), 0);
    EXPECT_STREQ(TI86_status_note_text(), "sent A.86n");
    EXPECT_EQ(machine_test::read_file("B.86n"), TI86_var_file_bytes({b}, "Received by Lorvane"));
    const Bytes answers = concat({from_computer(TI86_LINK_ACK), from_computer(TI86_LINK_CTS),
                                  from_computer(TI86_LINK_ACK), from_computer(TI86_LINK_ACK)});
    EXPECT_EQ(linktest::logged(), concat({answers, taken(a)}));
    TI86_link_files_reset();
}

TEST_P(LinkTransfer, TheStatusLineSaysHowEachFileWent) {
    const TI86_variable a = TI86_variable{0x00, "A", two_pi}, p = TI86_variable{0x12, "P", {0x00, 0x00}};
    const struct {
        const char* file;
        std::vector<TI86_variable> vars;
        uint16_t setting;
        uint8_t value;
        const char* note;
    } cases[] = {
        {"A.86n", {a}, linktest::refuse, 0, "sent A.86n"},
        {"A.86n", {a}, linktest::refuse, TI86_LINK_SKIP_CODE, "A.86n: the calculator skipped it"},
        {"G.86g", {a, p}, linktest::refuse, TI86_LINK_SKIP_CODE, "G.86g: the calculator skipped 2 of 2"},
        {"A.86n", {a}, linktest::refuse, TI86_LINK_EXIT_CODE, "A.86n: the calculator cancelled it"},
        {"A.86n", {a}, linktest::refuse, TI86_LINK_MEMORY_CODE, "A.86n: the calculator is out of memory"},
        {"A.86n", {a}, linktest::always_err, 1, "A.86n: damaged on the cable, again and again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        linktest::load_calculator();
        z80test::ram[linktest::idle] = GetParam() ? 3 : 0;
        z80test::ram[c.setting] = c.value;
        TI86_link_plug_in();
        std::string refusal;
        ASSERT_TRUE(TI86_send_var_file(c.file, TI86_var_file_bytes(c.vars, ""), &refusal));
        linktest::run(1000, [] { return TI86_files_waiting() == 0; });
        EXPECT_STREQ(TI86_status_note_text(), c.note);
    }
    TI86_link_files_reset();
}

TEST_P(LinkTransfer, NothingRunsWhileIdle) {
    linktest::run(50, [] { return false; });
    EXPECT_FALSE(computer.busy());
    EXPECT_EQ(TI86_link_other_pulls(), 0);
    EXPECT_TRUE(linktest::logged().empty());
}

// ---- Files -----------------------------------------------------------------

class LinkFiles : public machine_test::MachineTest {};

TEST_F(LinkFiles, ReceivedVariablesNeverReplaceAFile) {
    const TI86_variable a = TI86_variable{0x00, "A", two_pi};
    EXPECT_EQ(TI86_write_received(a), "A.86n");
    EXPECT_EQ(TI86_write_received(a), "A-2.86n");
    machine_test::write_file("A-3.86n", {1});
    EXPECT_EQ(TI86_write_received(a), "A-4.86n");
    EXPECT_EQ(machine_test::read_file("A.86n"), two_pi_file());
    EXPECT_EQ(machine_test::read_file("A-4.86n"), two_pi_file());
    EXPECT_EQ(machine_test::read_file("A-3.86n"), Bytes{1});
    EXPECT_EQ(TI86_received_name(TI86_variable{0x12, "a/b\xC1.", {}}), "a_b__.86p");
    EXPECT_EQ(TI86_received_name(TI86_variable{0x12, ".x", {}}), "_x.86p");
    // Only the four files: no temporary one is left.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
    EXPECT_EQ(files, 4);
}

// A received file is made as any other file of the user's, by the umask,
// not private as its temporary name was.
TEST_F(LinkFiles, ReceivedFilesFollowTheUmask) {
    const mode_t old_mask = umask(022);
    const std::string name = TI86_write_received(TI86_variable{0x00, "A", two_pi});
    umask(old_mask);
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(LinkFiles, BadFilesAreRefusedByNameAndFault) {
    machine_test::write_file("A.86n", two_pi_file());
    Bytes damaged = two_pi_file();
    damaged[60] ^= 1;
    machine_test::write_file("B.86n", damaged);
    machine_test::write_file("ti86.rom", Bytes(1000, 0));
    std::filesystem::create_directory("dir.86n");
    Bytes huge = two_pi_file();
    huge.resize(TI86_VAR_FILE_MAX + 1);
    machine_test::write_file("huge.86g", huge);
    const std::pair<const char*, const char*> cases[] = {
        {"B.86n", "B.86n: wrong checksum"},
        {"./ti86.rom", "ti86.rom: not a TI-86 variable file"},
        {"missing.86n", "missing.86n: not found"},
        {"dir.86n", "dir.86n: a folder, not a TI-86 variable file"},
        {"huge.86g", "huge.86g: too long for a TI-86 variable file"},
    };
    for (const auto& [name, message] : cases) {
        std::string refusal;
        EXPECT_FALSE(TI86_send_file(name, &refusal));
        EXPECT_EQ(refusal, message);
        EXPECT_STREQ(TI86_status_note_text(), message);
    }
    EXPECT_EQ(TI86_files_waiting(), 0);
    std::string refusal;
    EXPECT_TRUE(TI86_send_file("A.86n", &refusal));
    EXPECT_EQ(TI86_files_waiting(), 1);
}

}  // namespace
