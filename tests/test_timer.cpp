// The tick timer: divisor, chain order with a fake tick source, and the
// tick thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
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

// The cases raise their ticks themselves: no tick thread runs beside them
// unless a case starts one, so no tick of the host's clock comes between.
class Timer : public ::testing::Test {
protected:
    void SetUp() override {
        host_vectors_reset();
        timer_reset();
        timer_follow_emulated_time(true);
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

TEST_F(Timer, DeadlinesAreOnePeriodApartWithoutDrift) {
    using clock = timer_schedule::clock;
    using ns = std::chrono::nanoseconds;
    const clock::time_point start{std::chrono::seconds(1000)};
    // Deadline n falls at n * divisor / 1,193,182 seconds, rounded down to
    // the nanosecond, however many periods have passed.
    for (uint32_t divisor : {5965u, 1u, 65536u}) {
        timer_schedule schedule(start, divisor);
        for (uint64_t n = 1; n <= 200000; n++) {
            const clock::time_point deadline = schedule.next();
            if (n % 1000 != 0 && n > 3) continue;
            ASSERT_EQ((deadline - start).count(), ns(n * divisor * 1000000000ull / 1193182).count())
                << divisor << " " << n;
        }
    }
    timer_schedule rate(start, 5965);  // about 200 a second
    clock::time_point deadline;
    for (int n = 0; n < 40; n++) deadline = rate.next();
    EXPECT_EQ((deadline - start).count(), 199969493);
}

TEST_F(Timer, AScheduleFarBehindGoesOnFromNow) {
    using clock = timer_schedule::clock;
    const clock::time_point start{};
    const auto period = std::chrono::nanoseconds(5965ull * 1000000000ull / 1193182);  // 4,999,237 ns
    timer_schedule schedule(start, 5965);
    clock::time_point deadline = schedule.next();
    // As many periods behind as the backlog allows: the deadlines go on.
    schedule.caught_up(deadline + period * timer_schedule::max_backlog);
    deadline = schedule.next();
    EXPECT_EQ((deadline - start).count(), 2 * 5965ll * 1000000000ll / 1193182);
    // One nanosecond more: the next deadline is one period from then.
    const clock::time_point late = deadline + period * timer_schedule::max_backlog + std::chrono::nanoseconds(1);
    schedule.caught_up(late);
    EXPECT_EQ((schedule.next() - late).count(), period.count());
}

// The one case on the host's clock: the tick thread runs, raises ticks,
// follows a new divisor and raises them several at a time when asked. It waits for the ticks themselves (the bound only
// ends a run whose thread never ticks), and checks no rate: the deadlines
// above are the rate.
TEST_F(Timer, TheTickThreadRaisesTicksAndFollowsTheProgrammedDivisor) {
    timer_follow_emulated_time(false);
    ASSERT_EQ(inittimer(), 0);
    timer_program(5965);  // about 200 a second
    // Ticks raised before the change are dropped. The thread may still
    // raise one at the old rate, but the second tick counted here comes
    // after it took up the new divisor.
    host_ticks_pending.store(0);
    timer_value = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (timer_value < 2 && std::chrono::steady_clock::now() < give_up) host_wait();
    ASSERT_GE(timer_value, 2);
    EXPECT_EQ(timer_thread_divisor(), 5965u);
    // Four at a time: once the ticks due at the change are in, they come
    // in whole fours.
    timer_coalesce(4);
    const int32_t at_change = timer_value;
    while (timer_value == at_change && std::chrono::steady_clock::now() < give_up) host_wait();
    for (int batches = 0; batches < 3 && std::chrono::steady_clock::now() < give_up;) {
        const int32_t was = timer_value;
        host_wait();
        EXPECT_EQ((timer_value - was) % 4, 0);
        batches += timer_value != was;
    }
    timer_coalesce(1);
    // Closing joins the thread: nothing is left to raise a tick.
    closetimer();
    EXPECT_EQ(timer_thread_divisor(), 0u);
    host_ticks_pending.store(0);
    host_safe_point();
    EXPECT_EQ(host_ticks_pending.load(), 0u);
}

TEST_F(Timer, UnderEmulatedTimeNoThreadRaisesTicks) {
    ASSERT_EQ(inittimer(), 0);
    timer_program(1193);  // about 1000 a second, were the thread running
    EXPECT_EQ(timer_thread_divisor(), 0u);
    host_safe_point();
    EXPECT_EQ(timer_value, 0);
    host_raise_ticks(2);  // as the run loop raises them
    host_safe_point();
    EXPECT_EQ(timer_value, 2);
    closetimer();
    timer_reset();
    EXPECT_FALSE(timer_emulated_time());
}

}  // namespace
