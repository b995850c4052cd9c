// Turns, as reading in order uses them: steps on many threads, each waiting for the one before,
// end in order, and each sees what the steps before it wrote. A lost wake-up hangs the test.
#include "base/threads.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Chain {
  Turns turns;
  std::size_t threads = 0;
  std::uint32_t steps = 0;
  std::vector<std::uint32_t> order;  ///< written only in turn
};

// Thread t steps in at steps t, t + threads, ...: each waits on another thread's step.
void step_in_turn(Chain& chain, std::size_t thread) {
  for (auto step = static_cast<std::uint32_t>(thread); step < chain.steps;
       step += static_cast<std::uint32_t>(chain.threads)) {
    wait_for_turn(chain.turns, step);
    chain.order.push_back(step);
    end_turn(chain.turns, step);
  }
}

TEST(Turns, StepsOnManyThreadsEndInOrder) {
  for (const std::size_t threads : {std::size_t{2}, std::size_t{8}}) {
    Chain chain;
    chain.threads = threads;
    chain.steps = 20000;
    chain.order.reserve(chain.steps);
    run_at_once(threads, [&chain](std::size_t thread) { step_in_turn(chain, thread); });
    ASSERT_EQ(chain.order.size(), chain.steps);
    for (std::uint32_t i = 0; i < chain.steps; ++i) ASSERT_EQ(chain.order[i], i);
  }
}

}  // namespace
