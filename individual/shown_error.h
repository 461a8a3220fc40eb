// The child database returns its failures as texts; this is the one way
// they are shown, as an error message, by the windows and by the
// database's own showing operations.
#pragma once

#include <QString>

#include "common/dialogs.h"

inline void ShowDatabaseError(const QString& error) {
  if (!error.isEmpty()) Dialogs::Inform(error, Dialogs::Icon::Critical);
}

// Takes the failure of one call of the child database and shows it once
// that statement is done: `keys = database.ListChildren(ShownError());`.
class ShownError {
 public:
  ShownError() = default;
  ~ShownError() { ShowDatabaseError(text_); }
  ShownError(const ShownError&) = delete;
  ShownError& operator=(const ShownError&) = delete;
  operator QString*() { return &text_; }

 private:
  QString text_;
};
