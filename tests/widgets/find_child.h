// The one way the window tests look up a control: by object name, failing
// the test (not crashing it) when the control is missing.
#pragma once

#include <gtest/gtest.h>

#include <QObject>

template <typename T = QObject>
T* FindChild(const QObject* parent, const char* name) {
  T* child = parent != nullptr ? parent->findChild<T*>(QString::fromUtf8(name)) : nullptr;
  EXPECT_NE(child, nullptr) << name;
  return child;
}
