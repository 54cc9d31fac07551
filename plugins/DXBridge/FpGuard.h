#pragma once
// Plug-in code runs under the default floating-point environment (round to nearest,
// every exception masked, no flush to zero) and whatever it changes there is undone when
// it returns, so neither side's rounding, flush-to-zero or traps reach the other.

#include <cfenv>

namespace dxbridge {

class FpGuard {
 public:
  FpGuard() {
    std::fegetenv(&saved_);
    std::fesetenv(FE_DFL_ENV);
  }
  ~FpGuard() { std::fesetenv(&saved_); }
  FpGuard(const FpGuard&) = delete;
  FpGuard& operator=(const FpGuard&) = delete;

 private:
  std::fenv_t saved_;
};

// Calls f() inside a guard and hands back its result.
template <class F>
auto guarded(F&& f) {
  const FpGuard guard;
  return f();
}

}  // namespace dxbridge
