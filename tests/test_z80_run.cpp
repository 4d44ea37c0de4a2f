// The batch entry: it must leave the machine exactly as the same number of
// single steps would, and return early where its callers need it to.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "host/vectors.h"
#include "z80_fixture.h"

namespace {

// ---- Two machines side by side ----------------------------------------------
//
// The processor is one set of globals, so two machines take turns: a
// machine keeps its registers, its own pages and its mapping, and enter()
// puts them in place. One machine is driven by single steps, the other by
// batches, and after every batch both must be equal in everything.

constexpr int page_count = 6;
constexpr uint32_t page_size = 0x4000;

struct Machine {
    Z80_regfile regs;
    uint8_t pages[page_count][page_size];
    uint8_t page_of[4];   // the page in each bank
    uint32_t access[4];   // the bank's write permission
    uint32_t inputs;      // IN instructions so far: each reads something new
    bool switched;        // a page switch happened during the current instruction
    bool line;            // the interrupt line, which port 7 drives under -exact
};

Machine stepped, batched;
Machine* current = nullptr;

// Both batch entries pass the same tests: the chain of tail-called handlers
// (Z80_run natively) and the loop dispatch (Z80_run in the page).
struct Entry {
    const char* name;
    uint32_t (*run)(uint32_t n);
};
const Entry entries[] = {{"Chain", Z80_run}, {"Loop", Z80_run_loop}};
uint32_t (*batch)(uint32_t n) = Z80_run;
void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.name; }

void map(Machine& m) {
    for (int bank = 0; bank < 4; bank++) {
        Z80_mblocks[bank] = m.pages[m.page_of[bank]];
        Z80_maccess[bank] = m.access[bank];
    }
}

void enter(Machine& m) {
    Z80_regs = m.regs;
    map(m);
    Z80_set_int_line(m.line);
    current = &m;
}

void leave(Machine& m) {
    m.regs = Z80_regs;
    m.line = Z80_int_line();
}

// Ports 5 and 6 switch banks 1 and 2 as the calculator's do, and end a
// running batch; bit 3 of the value makes the new page writable.
void switching_out(uint32_t port, uint32_t val) {
    const uint32_t p = port & 0xFF;
    if (p == 7) Z80_set_int_line(val & 1);
    if (p != 5 && p != 6) return;
    current->page_of[p - 4] = uint8_t(val % page_count);
    current->access[p - 4] = (val >> 3) & 1;
    current->switched = true;
    map(*current);
    Z80_end_batch();
}

uint32_t counting_in(uint32_t port) { return (port * 7 + current->inputs++ * 13) & 0xFF; }

void expect_same_machines(const char* when) {
    SCOPED_TRACE(when);
    const Z80_regfile& a = stepped.regs;
    const Z80_regfile& b = batched.regs;
    const Z80_pair Z80_regfile::*pairs[] = {&Z80_regfile::BC,  &Z80_regfile::DE,  &Z80_regfile::HL,
                                            &Z80_regfile::AF,  &Z80_regfile::SP,  &Z80_regfile::PC,
                                            &Z80_regfile::IX,  &Z80_regfile::IY,  &Z80_regfile::BC_,
                                            &Z80_regfile::DE_, &Z80_regfile::HL_, &Z80_regfile::AF_};
    for (size_t i = 0; i < std::size(pairs); i++) EXPECT_EQ((a.*pairs[i]).w, (b.*pairs[i]).w) << "pair " << i;
    EXPECT_EQ(a.I, b.I);
    EXPECT_EQ(a.R, b.R);
    EXPECT_EQ(a.IM, b.IM);
    EXPECT_EQ(a.IFF1, b.IFF1);
    EXPECT_EQ(a.IFF2, b.IFF2);
    EXPECT_EQ(a.tmpv, b.tmpv);
    EXPECT_EQ(a.halted, b.halted);
    EXPECT_EQ(a.WZ, b.WZ);
    EXPECT_EQ(a.Q, b.Q);
    EXPECT_EQ(a.ei_delay, b.ei_delay);
    EXPECT_EQ(stepped.line, batched.line);
    EXPECT_EQ(0, std::memcmp(stepped.page_of, batched.page_of, sizeof stepped.page_of));
    EXPECT_EQ(0, std::memcmp(stepped.access, batched.access, sizeof stepped.access));
    EXPECT_EQ(stepped.inputs, batched.inputs);
    EXPECT_EQ(0, std::memcmp(stepped.pages, batched.pages, sizeof stepped.pages)) << "memory differs";
}

// Both machines run the same stretch: one batch of at most `size`
// instructions, and single steps up to the point where the batch should
// have returned (size steps, or the step after which a HALT, a serviced
// tick or a page switch ends a batch). A tick raised before the stretch
// is serviced at the end of its first instruction in both. Returns the
// instructions run.
uint32_t run_both(uint32_t size, bool tick_first) {
    enter(batched);
    if (tick_first) host_raise_ticks(1);
    const uint32_t ran = batch(size);
    leave(batched);

    enter(stepped);
    uint32_t steps = 0;
    bool stop = false;
    if (tick_first) host_raise_ticks(1);
    while (steps < size && !stop) {
        const bool was_halted = halted;
        stepped.switched = false;
        Z80_vProcessor();
        steps++;
        stop = (!was_halted && halted) || (tick_first && steps == 1) || stepped.switched;
    }
    leave(stepped);
    EXPECT_EQ(steps, ran) << "batch of " << size;
    return ran;
}

void fill_random(Machine& m, std::mt19937& rng) {
    std::memset(&m.regs, 0, sizeof m.regs);
    for (auto& page : m.pages) {
        for (uint8_t& b : page) b = uint8_t(rng());
        // Page switches sprinkled in, so that random code makes many.
        for (uint32_t i = 0; i < page_size / 256; i++) {
            const uint32_t at = rng() % (page_size - 1);
            page[at] = 0xD3;
            page[at + 1] = uint8_t(5 + rng() % 2);
        }
        // Under -exact also writes to the interrupt line.
        for (uint32_t i = 0; Z80_is_exact() && i < page_size / 256; i++) {
            const uint32_t at = rng() % (page_size - 1);
            page[at] = 0xD3;
            page[at + 1] = 7;
        }
    }
    for (int bank = 0; bank < 4; bank++) {
        m.page_of[bank] = uint8_t(rng() % page_count);
        m.access[bank] = rng() % 4 != 0;
    }
    Z80_pair* pairs[] = {&m.regs.BC, &m.regs.DE, &m.regs.HL, &m.regs.AF, &m.regs.SP, &m.regs.PC,
                         &m.regs.IX, &m.regs.IY, &m.regs.BC_, &m.regs.DE_, &m.regs.HL_, &m.regs.AF_};
    for (Z80_pair* p : pairs) p->w = uint16_t(rng());
    m.regs.I = uint8_t(rng());
    m.regs.R = uint8_t(rng());
    m.regs.IM = uint8_t(rng() % 3);
    m.regs.IFF1 = m.regs.IFF2 = rng() % 2;
    m.regs.interrupts = 1;
    m.inputs = 0;
    m.line = false;
}

class Z80Run : public ::testing::Test {
protected:
    void SetUp() override {
        z80test::reset();
        host_vectors_reset();
        host_set_vector(HOST_TIMER_VECTOR, Z80_interrupthandler);
        Z80_outp = switching_out;
        Z80_inp = counting_in;
    }
    void TearDown() override { host_vectors_reset(); }

    // Runs both machines from the same start in batches of sizes from
    // next_size, raising a tick every tick_gap() instructions.
    template <typename Size, typename Gap>
    void agree(uint32_t instructions, Size next_size, Gap tick_gap) {
        uint32_t done = 0, next_tick = tick_gap();
        while (done < instructions && !HasFailure()) {
            const bool tick = done == next_tick;
            if (tick) {
                next_tick = done + tick_gap();
                // A HALT with interrupts off would halt the rest of the run:
                // let this tick's interrupt end it, in both machines alike
                // (under -exact through the line, which a tick raises).
                if (stepped.regs.halted && !stepped.regs.IFF1) stepped.regs.IFF1 = batched.regs.IFF1 = 1;
                if (Z80_is_exact()) stepped.line = batched.line = true;
            }
            uint32_t size = next_size();
            if (next_tick > done) size = std::min(size, next_tick - done);
            done += run_both(size, tick);
            expect_same_machines("after a batch");
        }
    }
};

// Each batch entry.
class Z80RunEntries : public Z80Run, public ::testing::WithParamInterface<Entry> {
protected:
    void SetUp() override {
        Z80Run::SetUp();
        batch = GetParam().run;
    }
    void TearDown() override {
        batch = Z80_run;
        Z80Run::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Entries, Z80RunEntries, ::testing::ValuesIn(entries),
                         [](const auto& info) { return std::string(info.param.name); });

// Each entry in this emulator's mode and under -exact.
class Z80RunBothModes : public Z80Run, public ::testing::WithParamInterface<std::tuple<bool, Entry>> {
protected:
    void SetUp() override {
        Z80Run::SetUp();
        Z80_set_exact(std::get<0>(GetParam()));
        batch = std::get<1>(GetParam()).run;
    }
    void TearDown() override {
        batch = Z80_run;
        Z80_set_exact(0);
        Z80_set_int_line(false);
        Z80Run::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Modes, Z80RunBothModes,
                         ::testing::Combine(::testing::Values(false, true), ::testing::ValuesIn(entries)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Exact" : "OwnRules") +
                                    std::get<1>(info.param).name;
                         });

// Random bytes in every page, random registers and mapping, ticks with
// interrupt acceptance at random points, batches of random sizes (some
// longer than a chain): both entries give the same machine throughout.
TEST_P(Z80RunBothModes, AgreesWithTheStepOnRandomPrograms) {
    const uint32_t accepted = Z80_accepted;
    for (uint32_t seed = 1; seed <= 24 && !HasFailure(); seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        fill_random(stepped, rng);
        batched = stepped;
        agree(
            12'000,
            [&] {
                switch (rng() % 4) {
                    case 0: return uint32_t(1 + rng() % 3);
                    case 1: return uint32_t(1 + rng() % 60);
                    case 2: return uint32_t(1 + rng() % 700);
                    default: return uint32_t(1 + rng() % 3000);
                }
            },
            [&] { return uint32_t(1 + rng() % 500); });
    }
    EXPECT_GT(Z80_accepted - accepted, 100u) << "the runs should accept interrupts along the way";
}

// Z80_run(1) is one step, for every instruction of every page; the byte
// after the instruction is a NOP, so a batch that ran on would show.
TEST_P(Z80RunBothModes, OneInstructionBatchIsOneStep) {
    const std::vector<uint8_t> pages[] = {{}, {0xCB}, {0xED}, {0xDD}, {0xFD}, {0xDD, 0xCB, 0x01}, {0xFD, 0xCB, 0x01}};
    std::mt19937 rng(99);
    fill_random(stepped, rng);
    for (const std::vector<uint8_t>& prefix : pages) {
        for (int op = 0; op < 256 && !HasFailure(); op++) {
            SCOPED_TRACE(testing::Message() << "prefix bytes " << prefix.size() << ", op " << std::hex << op);
            Machine& m = stepped;
            m.regs.PC.w = 0x8000;
            m.regs.halted = 0;
            std::vector<uint8_t> code = prefix;
            code.push_back(uint8_t(op));
            code.push_back(0x00);
            for (size_t i = 0; i < code.size(); i++) m.pages[m.page_of[2]][i] = code[i];
            batched = stepped;
            EXPECT_EQ(1u, run_both(1, false));
            expect_same_machines("after one instruction");
        }
    }
}

// A batch returns right after HALT; a halted batch then runs its full
// length of halted passes, each counting R, until a tick ends it.
TEST_P(Z80RunEntries, ReturnsAfterHaltAndCountsHaltedPasses) {
    using namespace z80test;
    load(0x8000, {0x00, 0x00, 0x76, 0x3C});  // NOP, NOP, HALT, INC A
    _PC = 0x8000;
    _R = 0;
    EXPECT_EQ(3u, batch(100));
    EXPECT_EQ(1, halted);
    EXPECT_EQ(0x8003, _PC);
    EXPECT_EQ(3, _R);
    EXPECT_EQ(300u, batch(300));
    EXPECT_EQ(0x8003, _PC);
    EXPECT_EQ(uint8_t(303), _R);
    // A tick accepts the interrupt (mode 1) at the end of the next pass.
    __IFF1 = 1;
    __IM = 1;
    _SP = 0xC000;
    interrupts = 1;
    host_raise_ticks(1);
    EXPECT_EQ(1u, batch(300));
    EXPECT_EQ(0, halted);
    EXPECT_EQ(0x0038, _PC);
    EXPECT_EQ(0x8003, word(0xBFFE));
}

// A tick raised during an instruction (here by the port hook of an OUT, or
// an INIR's input in the middle of its run) is serviced when that
// instruction has ended, and the batch returns there; the next batch goes
// on with the next instruction.
int ticks_seen = 0;
int ins_seen = 0;
void count_tick() { ticks_seen++; }

TEST_P(Z80RunEntries, ReturnsAtTheInstructionThatSawATick) {
    using namespace z80test;
    host_set_vector(HOST_TIMER_VECTOR, count_tick);
    ticks_seen = 0;
    ins_seen = 0;
    Z80_outp = [](uint32_t, uint32_t) { host_raise_ticks(1); };
    Z80_inp = [](uint32_t) -> uint32_t {
        if (++ins_seen == 2) host_raise_ticks(1);
        return 0xA0 + ins_seen;
    };
    // 0x8000: NOP x4, OUT (0x10),A, INC A, INIR, INC B
    load(0x8000, {0x00, 0x00, 0x00, 0x00, 0xD3, 0x10, 0x3C, 0xED, 0xB2, 0x04});
    _PC = 0x8000;
    _HL = 0xC000;
    _BC = 0x0300;
    EXPECT_EQ(5u, batch(1000));
    EXPECT_EQ(1, ticks_seen);
    EXPECT_EQ(0x8006, _PC);
    EXPECT_EQ(2u, batch(1000));  // INC A, then the whole INIR
    EXPECT_EQ(2, ticks_seen);
    EXPECT_EQ(0x8009, _PC);
    EXPECT_EQ(0, _B);
    EXPECT_EQ(0xA1, ram[0xC000]);
    EXPECT_EQ(0xA3, ram[0xC002]);
    EXPECT_EQ(1, _A);
    EXPECT_EQ(1u, batch(1));
    EXPECT_EQ(1, _B);
}

// A port hook that calls Z80_end_batch, as a page switch does, ends the
// batch with the OUT; the next batch fetches from the new page.
TEST_P(Z80RunEntries, ReturnsAfterAPageSwitch) {
    std::mt19937 rng(7);
    fill_random(stepped, rng);
    Machine& m = stepped;
    m.page_of[1] = 0;
    m.page_of[2] = 1;
    m.access[2] = 1;
    const uint8_t code[] = {0x3E, 0x02, 0xD3, 0x05, 0x00, 0x00};  // LD A,2; OUT (5),A; NOP; NOP
    std::memcpy(&m.pages[0][0x3000], code, sizeof code);
    m.pages[2][0x3004] = 0x3C;  // INC A where the NOP was, in the page switched in
    m.regs.PC.w = 0x7000;
    m.regs.halted = 0;
    enter(m);
    EXPECT_EQ(2u, batch(100));
    EXPECT_EQ(0x7004, _PC);
    EXPECT_EQ(1u, batch(1));
    EXPECT_EQ(3, _A);
}

// Batches that end in the middle of a run of prefixes, or right before or
// after a repeated block instruction, go on exactly as the steps do; R
// read and written in the middle of a batch is the steps' R.
TEST_P(Z80RunBothModes, BatchesEndingInPrefixRunsAndAtBlockInstructionsResume) {
    struct Row {
        const char* name;
        std::vector<uint8_t> code;  // at 0x8000 in a writable page
        uint16_t bc;
        std::vector<uint32_t> sizes;
    } rows[] = {
        {"300 DD prefixes, then LD IX,nn", std::vector<uint8_t>(300, 0xDD), 0, {1, 1, 1, 2, 5}},
        {"prefixes alternating, batch sizes beyond the cut", {}, 0, {3, 2, 1, 700}},
        {"LDIR between NOPs", {0x00, 0xED, 0xB0, 0x00, 0xED, 0xB8, 0x00}, 0x0200, {1, 1, 1, 1, 1, 2, 4}},
        {"CPIR and OTIR in one batch", {0xED, 0xB1, 0xED, 0xB3, 0x00}, 0x0040, {3, 1}},
        // NOP, DD NOP, LD A,R, LD B,A, LD A,0x80, LD R,A, NOP, LD A,R, LD C,A, NOP
        {"R read and written inside a batch",
         {0x00, 0xDD, 0x00, 0xED, 0x5F, 0x47, 0x3E, 0x80, 0xED, 0x4F, 0x00, 0xED, 0x5F, 0x4F, 0x00},
         0,
         {11}},
    };
    rows[0].code.insert(rows[0].code.end(), {0x21, 0x34, 0x12, 0x00});
    for (int i = 0; i < 600; i++) rows[1].code.push_back(i & 1 ? 0xFD : 0xDD);
    rows[1].code.insert(rows[1].code.end(), {0x23, 0x00});
    std::mt19937 rng(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fill_random(stepped, rng);
        Machine& m = stepped;
        m.page_of[2] = 2;
        m.access[2] = 1;
        std::memcpy(m.pages[2], row.code.data(), row.code.size());
        m.regs.PC.w = 0x8000;
        m.regs.BC.w = row.bc;
        m.regs.HL.w = 0x9000;
        m.regs.DE.w = 0xA000;
        m.regs.halted = 0;
        m.regs.IFF1 = 0;
        batched = stepped;
        for (uint32_t size : row.sizes) {
            run_both(size, false);
            expect_same_machines("after a batch");
        }
    }
}

}  // namespace
