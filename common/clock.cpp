/*
 * Supplies the current date and random whole numbers, each from a file-wide override when one is
 * set, otherwise from the system clock or a Mersenne Twister seeded on first use.
 */
#include "common/clock.h"

#include <random>
#include <utility>

namespace {

std::optional<QDate> fixed_today;
std::function<int(int, int)> fixed_random;

std::mt19937& Generator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace

QDate Today() { return fixed_today ? *fixed_today : QDate::currentDate(); }

void SetTodayForTesting(std::optional<QDate> fixed) { fixed_today = fixed; }

int RandomInt(int lowInclusive, int highInclusive) {
  // uniform_int_distribution requires low <= high; swapping first gives a replacement generator
  // ordered bounds too.
  if (highInclusive < lowInclusive) std::swap(lowInclusive, highInclusive);
  if (fixed_random) return fixed_random(lowInclusive, highInclusive);
  return std::uniform_int_distribution<int>(lowInclusive, highInclusive)(Generator());
}

void SetRandomForTesting(std::function<int(int, int)> generator) {
  fixed_random = std::move(generator);
}
