// The dialog provider of every GUI test while no ScriptedDialogs is in
// place: a dialog nobody expected fails the test and is refused, instead of
// waiting for a click that never comes.
#pragma once

#include <gtest/gtest.h>

#include "common/dialogs.h"

class UnexpectedDialogs : public Dialogs::Provider {
 public:
  Dialogs::Answer ask(const QString& text, Dialogs::Buttons buttons, Dialogs::Icon,
                      const QString& title) override {
    Fail("question", title, text);
    return Dialogs::RefusingAnswer(buttons);
  }
  void inform(const QString& text, Dialogs::Icon, const QString& title) override {
    Fail("message", title, text);
  }
  std::optional<QString> askText(const QString& title, const QString& prompt,
                                 const QString&) override {
    Fail("text prompt", title, prompt);
    return std::nullopt;
  }
  std::optional<QString> askOpenFileName(const QString& caption, const QString&,
                                         const QString&) override {
    Fail("open-file dialog", {}, caption);
    return std::nullopt;
  }
  std::optional<QString> askSaveFileName(const QString& caption, const QString&,
                                         const QString&) override {
    Fail("save-file dialog", {}, caption);
    return std::nullopt;
  }

 private:
  static void Fail(const char* kind, const QString& title, const QString& text) {
    ADD_FAILURE() << "unexpected " << kind << ": "
                  << (title.isEmpty() ? text : title + QLatin1String(": ") + text).toStdString();
  }
};
