#include "base/function_ref.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

int twice(int n) { return 2 * n; }

// What the callee does with a reference it is handed: calls it, perhaps more than once.
int call_with(function_ref<int(int)> f, int n) { return f(n); }

}  // namespace

TEST(FunctionRef, CallsAFunctionALambdaAndAFunctionObject) {
  EXPECT_EQ(call_with(twice, 21), 42);
  EXPECT_EQ(call_with(&twice, 4), 8);
  const int offset = 5;
  EXPECT_EQ(call_with([offset](int n) { return n + offset; }, 1), 6);
  struct Square {
    int operator()(int n) const { return n * n; }
  };
  const Square square;
  EXPECT_EQ(call_with(square, 7), 49);
}

TEST(FunctionRef, RefersToTheCallableItselfNotACopy) {
  int calls = 0;
  auto count = [&calls](int n) {
    ++calls;
    return n;
  };
  function_ref<int(int)> f = count;
  f(1);
  f(2);
  EXPECT_EQ(calls, 2);
  // A function object with state of its own: the calls change that one object.
  struct Counter {
    int seen = 0;
    void operator()(std::string_view piece) { seen += static_cast<int>(piece.size()); }
  } counter;
  function_ref<void(std::string_view)> g = counter;
  g("abc");
  g("de");
  EXPECT_EQ(counter.seen, 5);
}

TEST(FunctionRef, PassesArgumentsAsTheSignatureSays) {
  std::string kept;
  // A reference argument reaches the callee as the same object.
  function_ref<void(std::string&, char)> append = [](std::string& to, char c) { to += c; };
  append(kept, 'x');
  append(kept, 'y');
  EXPECT_EQ(kept, "xy");
  // A result converted to the signature's, and one dropped where the signature returns nothing.
  function_ref<long(int)> widened = twice;
  EXPECT_EQ(widened(3), 6L);
  function_ref<void(int)> dropped = twice;
  dropped(3);
}

TEST(FunctionRef, CopiesReferToTheSameCallable) {
  int calls = 0;
  auto count = [&calls] { return ++calls; };
  function_ref<int()> f = count;
  function_ref<int()> copy = f;
  EXPECT_EQ(f(), 1);
  EXPECT_EQ(copy(), 2);
}

// Two words, as the pointer pair it stands for.
static_assert(sizeof(function_ref<void(int)>) == 2 * sizeof(void*));
