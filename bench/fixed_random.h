// A small fixed-seed generator for the benchmark tables, so that every run
// sees the same survey.
#pragma once

#include <cstdint>

class FixedRandom {
 public:
  explicit FixedRandom(uint64_t seed) : state_(seed) {}

  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  double Uniform() { return Next() / 2147483648.0; }  // 0 .. 1
  // Roughly normal: the sum of four uniforms, scaled to SD 1.
  double Normal() { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * 1.7320508; }

 private:
  uint64_t state_;
};
