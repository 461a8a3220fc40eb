// "Today" and random numbers come from here only, so that tests can fix them.
#pragma once

#include <QDate>
#include <functional>
#include <optional>

// The system's date, or the fixed one a test set.
QDate Today();
// nullopt goes back to the system's date.
void SetTodayForTesting(std::optional<QDate> fixed);

// A uniformly drawn whole number in [lowInclusive, highInclusive] (the bounds
// are swapped when given the wrong way round).
int RandomInt(int lowInclusive, int highInclusive);
// Replaces the generator; nullptr restores it.
void SetRandomForTesting(std::function<int(int, int)> generator);
