// Finding a window's control by its object name in GUI tests.
#pragma once

#include <gtest/gtest.h>

#include <QObject>

// The child of `parent` named `name`; a missing one fails the test (and
// gives nullptr).
template <typename T>
T* FindChild(const QObject* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}
