// A typed reference to something callable, for handing a callback down without owning it or
// knowing its type: two words, the callable's address and a function that calls it, as cheap to
// pass and to call as a function pointer with a `void*` beside it, and no cast for the callee to
// get wrong. It refers, never copies: the callable must outlive every call, so it is passed down
// as an argument (a lambda made at the call lives through the call), never kept past it.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <typename Signature>
class function_ref;

template <typename Result, typename... Args>
class function_ref<Result(Args...)> {
 public:
  /// Refers to `callable`, a lambda, a function object or a function.
  template <typename Callable>
  requires(!std::is_same_v<std::remove_cvref_t<Callable>, function_ref> &&
           std::is_invocable_r_v<Result, Callable&, Args...>) function_ref(Callable&& callable)
  noexcept  // NOLINT: converts, as a function pointer would
      : call_(&call<std::remove_reference_t<Callable>>) {
    if constexpr (std::is_function_v<std::remove_reference_t<Callable>>) {
      target_.function = reinterpret_cast<void (*)()>(&callable);
    } else {
      target_.object = const_cast<void*>(static_cast<const void*>(std::addressof(callable)));
    }
  }

  Result operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

 private:
  // A function's address and an object's differ in kind: each kept as what it is.
  union Target {
    void* object;
    void (*function)();
  };

  template <typename Callable>
  static Result call(Target target, Args... args) {
    Callable& callable = [target]() -> Callable& {
      if constexpr (std::is_function_v<Callable>) {
        return *reinterpret_cast<Callable*>(target.function);
      } else {
        return *static_cast<Callable*>(target.object);
      }
    }();
    if constexpr (std::is_void_v<Result>) {
      std::invoke(callable, std::forward<Args>(args)...);
    } else {
      return std::invoke(callable, std::forward<Args>(args)...);
    }
  }

  Target target_;
  Result (*call_)(Target, Args...);
};
