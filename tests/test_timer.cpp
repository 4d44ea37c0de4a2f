// The tick timer: divisor, chain order with a fake tick source, and the
// tick thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/timer.h"
#include "host/vectors.h"

namespace {

std::vector<std::string> order;
std::vector<int32_t> seen_by_processor;
void fake_processor_handler() {
    order.push_back("processor");
    seen_by_processor.push_back(timer_value);
    host_end_of_chain();
}
void fake_timer_proc() { order.push_back("timer_proc"); }

class Timer : public ::testing::Test {
protected:
    void SetUp() override {
        host_vectors_reset();
        timer_reset();
        order.clear();
        seen_by_processor.clear();
    }
    void TearDown() override {
        timer_reset();
        host_vectors_reset();
    }
};

TEST_F(Timer, OnlyTheLow16BitsOfTheDivisorCount) {
    EXPECT_EQ(timer_divisor(), 65536u);  // the PC's standard rate
    struct {
        int rate;
        uint32_t divisor;
    } cases[] = {{5965, 5965}, {0x12345, 0x2345}, {65535, 65535}, {0, 65536}, {0x10000, 65536}, {1, 1}};
    for (auto c : cases) {
        timer_program(c.rate);
        EXPECT_EQ(timer_divisor(), c.divisor) << c.rate;
    }
}

TEST_F(Timer, EachTickIsCountedThenPassedToTheHandlerFound) {
    host_set_vector(HOST_TIMER_VECTOR, &fake_processor_handler);  // as initZ80 would
    EXPECT_EQ(timer_value, 0);
    ASSERT_EQ(inittimer(), 0);
    timer_proc = &fake_timer_proc;
    host_raise_ticks(3);
    host_safe_point();
    EXPECT_EQ(timer_value, 3);
    EXPECT_EQ(seen_by_processor, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(order, (std::vector<std::string>{"timer_proc", "processor", "timer_proc", "processor",
                                               "timer_proc", "processor"}));
    closetimer();
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &fake_processor_handler);
    host_raise_ticks(1);
    host_safe_point();
    EXPECT_EQ(timer_value, 3);  // no longer counted
    EXPECT_EQ(seen_by_processor.size(), 4u);
}

TEST_F(Timer, WithoutTimerProcTheHandlerOnlyCountsAndChains) {
    host_set_vector(HOST_TIMER_VECTOR, &fake_processor_handler);
    ASSERT_EQ(inittimer(), 0);
    host_raise_ticks(2);
    host_safe_point();
    EXPECT_EQ(order, (std::vector<std::string>{"processor", "processor"}));
    EXPECT_EQ(timer_value, 2);
}

TEST_F(Timer, TheCountWrapsAfterItsLargestValue) {
    ASSERT_EQ(inittimer(), 0);
    timer_value = INT32_MAX;
    host_raise_ticks(1);
    host_safe_point();
    EXPECT_EQ(timer_value, INT32_MIN);
}

TEST_F(Timer, InstallingTwiceIsRefused) {
    ASSERT_EQ(inittimer(), 0);
    EXPECT_EQ(inittimer(), -1);  // it would chain to itself
    host_raise_ticks(1);
    host_safe_point();
    EXPECT_EQ(timer_value, 1);
    closetimer();
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &host_end_of_chain);
    closetimer();  // a second removal changes nothing
    EXPECT_EQ(host_get_vector(HOST_TIMER_VECTOR), &host_end_of_chain);
}

TEST_F(Timer, TheTickThreadRaisesTicksAtTheProgrammedRate) {
    ASSERT_EQ(inittimer(), 0);
    timer_program(5965);  // about 200 a second
    const auto start = std::chrono::steady_clock::now();
    while (timer_value < 40) host_wait();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // 40 periods of 5 ms cannot pass in less than 195 ms; the upper bound
    // only catches a thread that does not follow the new divisor at all.
    EXPECT_GE(elapsed, std::chrono::milliseconds(195));
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST_F(Timer, ClosingStopsTheTickThread) {
    ASSERT_EQ(inittimer(), 0);
    timer_program(1193);  // about 1000 a second
    while (timer_value < 3) host_wait();
    closetimer();
    host_ticks_pending.store(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(host_ticks_pending.load(), 0u);
}

TEST_F(Timer, UnderEmulatedTimeNoThreadRaisesTicks) {
    timer_follow_emulated_time(true);
    ASSERT_EQ(inittimer(), 0);
    timer_program(1193);  // about 1000 a second, were the thread running
    for (int i = 0; i < 5; i++) host_wait();
    EXPECT_EQ(timer_value, 0);
    host_raise_ticks(2);  // as the run loop raises them
    host_safe_point();
    EXPECT_EQ(timer_value, 2);
    closetimer();
    timer_reset();
    EXPECT_FALSE(timer_emulated_time());
}

}  // namespace
