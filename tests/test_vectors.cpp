// The vector table, the safe points and the key script.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "tests/port60_record.h"

namespace {

std::vector<int> calls;
void timer_a() { calls.push_back(1); }
void counting_tick() {
    ++timer_value;
    calls.push_back(int(timer_value));
}
int pumps = 0;
void count_pump() { ++pumps; }

class Vectors : public ::testing::Test {
protected:
    void SetUp() override {
        host_vectors_reset();
        timer_reset();
        keyboard_reset();
        calls.clear();
        pumps = 0;
        host_event_pump = nullptr;
    }
    void TearDown() override {
        host_event_pump = nullptr;
        host_vectors_reset();
        timer_reset();
        keyboard_reset();
    }
};

TEST_F(Vectors, BothVectorsStartAtTheEndOfTheChain) {
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &host_end_of_chain);
    EXPECT_EQ(host_get_vector(HOST_KEYBOARD_VECTOR), &host_end_of_chain);
    host_set_vector(HOST_TIMER_VECTOR, &timer_a);
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &timer_a);
    // A null handler would break the chain; the end of the chain stands in.
    host_set_vector(HOST_TIMER_VECTOR, nullptr);
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &host_end_of_chain);
    EXPECT_EQ(host_get_vector(-1), nullptr);
    EXPECT_EQ(host_get_vector(256), nullptr);
    host_set_vector(300, &timer_a);  // ignored, nothing written out of the table
    host_vectors_reset();
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &host_end_of_chain);
}

// The timer and the keyboard installed over timer_a on both vectors.
void install_over_timer_a() {
    host_set_vector(HOST_TIMER_VECTOR, &timer_a);
    host_set_vector(HOST_KEYBOARD_VECTOR, &timer_a);
    ASSERT_EQ(inittimer(), 0);
    ASSERT_EQ(initkeys(), 0);
}

TEST_F(Vectors, ModuleResetsLeaveAFreshTableAlone) {
    // A test that resets the table before the modules must not find an old
    // handler put back into it.
    ASSERT_NO_FATAL_FAILURE(install_over_timer_a());
    host_vectors_reset();
    timer_reset();
    keyboard_reset();
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &host_end_of_chain);
    EXPECT_EQ(host_get_vector(HOST_KEYBOARD_VECTOR), &host_end_of_chain);
    // Reset while installed, the handlers found come back.
    ASSERT_NO_FATAL_FAILURE(install_over_timer_a());
    timer_reset();
    keyboard_reset();
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &timer_a);
    EXPECT_EQ(host_get_vector(HOST_KEYBOARD_VECTOR), &timer_a);
}

TEST_F(Vectors, KeyboardBytesGoThroughPort60ToTheKeyboardVector) {
    port60::listen();
    host_keyboard_byte(0x1E);
    host_keyboard_byte(0x9E);
    EXPECT_EQ(port60::seen, (std::vector<uint8_t>{0x1E, 0x9E}));
    EXPECT_EQ(host_port60, 0x9E);
}

TEST_F(Vectors, EveryPendingTickRunsTheTimerChainOnce) {
    host_set_vector(HOST_TIMER_VECTOR, &timer_a);
    host_safe_point();
    EXPECT_TRUE(calls.empty());
    host_raise_ticks(5);
    EXPECT_EQ(host_ticks_pending.load(), 5u);
    host_safe_point();
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(host_ticks_pending.load(), 0u);
    host_safe_point();
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(Vectors, ServicingPumpsWindowEventsAfterTheTicks) {
    host_event_pump = &count_pump;
    host_raise_ticks(3);
    host_safe_point();
    EXPECT_EQ(pumps, 1);
    host_safe_point();  // nothing pending: the safe point stays cheap
    EXPECT_EQ(pumps, 1);
    host_wait();  // a wait pumps even without a tick
    EXPECT_EQ(pumps, 2);
}

TEST_F(Vectors, ScriptedKeysArriveWhenTheirTickIsReached) {
    host_set_vector(HOST_TIMER_VECTOR, &counting_tick);
    port60::listen();
    host_script_key(2, 0x10);
    host_script_key(2, 0x90);
    host_script_key(1, 0x11);
    host_script_key(5, 0x12);
    EXPECT_EQ(host_script_pending(), 4);
    host_raise_ticks(1);
    host_safe_point();
    EXPECT_EQ(port60::seen, (std::vector<uint8_t>{0x11}));
    host_raise_ticks(1);
    host_safe_point();
    // Same tick: in the order they were scripted.
    EXPECT_EQ(port60::seen, (std::vector<uint8_t>{0x11, 0x10, 0x90}));
    EXPECT_EQ(host_script_pending(), 1);
    host_script_clear();
    host_raise_ticks(5);
    host_safe_point();
    EXPECT_EQ(port60::seen.size(), 3u);
}

TEST_F(Vectors, ScriptedCallsRunInOrderWithTheKeysOfTheirTick) {
    // A call marks its place among the keys as 0x100 + its argument.
    host_set_vector(HOST_TIMER_VECTOR, &counting_tick);
    static std::vector<int> order;
    order.clear();
    host_set_vector(HOST_KEYBOARD_VECTOR, [] { order.push_back(host_port60); });
    host_script_key(1, 0x10);
    host_script_call(1, [](int arg) { order.push_back(0x100 + arg); }, 7);
    host_script_key(1, 0x90);
    host_script_call(1, nullptr, 8);  // nothing to call: not scripted
    EXPECT_EQ(host_script_pending(), 3);
    host_raise_ticks(1);
    host_safe_point();
    EXPECT_EQ(order, (std::vector<int>{0x10, 0x107, 0x90}));
}

TEST_F(Vectors, KeysDueAtOneTickArriveBeforeTheNextTickIsCounted) {
    // Two ticks pending at once: the key for tick 1 must be seen between
    // them, as it would be if the ticks had come one by one.
    static int ticks_when_key_arrived;
    host_set_vector(HOST_TIMER_VECTOR, &counting_tick);
    host_set_vector(HOST_KEYBOARD_VECTOR, [] { ticks_when_key_arrived = timer_value; });
    host_script_key(1, 0x1E);
    host_raise_ticks(2);
    host_safe_point();
    EXPECT_EQ(ticks_when_key_arrived, 1);
    EXPECT_EQ(timer_value, 2);
}

TEST_F(Vectors, WaitReturnsWithoutATickAndWakesForOne) {
    host_set_vector(HOST_TIMER_VECTOR, &timer_a);
    host_wait();  // a few milliseconds, then back
    EXPECT_TRUE(calls.empty());
    // The other thread raises the ticks once the waits are under way: the
    // end of a wait (its event pump) tells it so.
    static std::promise<void> waiting;
    waiting = std::promise<void>();
    std::future<void> waits_begun = waiting.get_future();
    host_event_pump = [] {
        waiting.set_value();
        host_event_pump = nullptr;
    };
    std::thread raiser([&waits_begun] {
        waits_begun.wait();
        host_raise_ticks(2);
    });
    while (calls.size() < 2) host_wait();
    raiser.join();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Vectors, UnderEmulatedTimeAWaitWithNothingPendingPassesOneTick) {
    timer_follow_emulated_time(true);
    host_set_vector(HOST_TIMER_VECTOR, &counting_tick);
    host_script_key(2, 0x1E);  // a key still to come: the wait does not block
    host_wait();
    EXPECT_EQ(calls, (std::vector<int>{1}));
    host_raise_ticks(2);  // ticks pending: the wait only services them
    host_wait();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    host_script_clear();
    host_wait();  // nothing to come: a slice of the host's time, then one tick
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Vectors, AHandlerThatWaitsDoesNotServiceInsideItself) {
    static int depth, deepest;
    depth = deepest = 0;
    host_set_vector(HOST_TIMER_VECTOR, [] {
        ++depth;
        deepest = std::max(deepest, depth);
        host_wait();
        --depth;
    });
    host_raise_ticks(3);
    host_safe_point();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(host_ticks_pending.load(), 0u);
}

}  // namespace
