/*
 * Sends each request for a dialog to one replaceable provider, kept in a single pointer shared by
 * the whole process. The free functions look that pointer up on every call and fall back to a
 * console provider that prints and refuses. ScriptedDialogs puts itself in the pointer when
 * constructed and restores the earlier value when destroyed, so nested ones must end in reverse
 * order. Its overrides pass what was shown to take(), which matches it against the front of the
 * queue, and then turn the result into an answer or a refusal.
 */
#include "common/dialogs.h"

#include <cstdio>

namespace Dialogs {

namespace {

// An empty title drops the separator too, so the line does not start with a bare colon.
void ToStandardError(const QString& title, const QString& text) {
  const QString line = title.isEmpty() ? text : title + QLatin1String(": ") + text;
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// Nothing can be shown without the widget side: the text goes to standard
// error and every question is refused.
class ConsoleDialogs : public Provider {
 public:
  Answer ask(const QString& text, Buttons buttons, Icon, const QString& title) override {
    ToStandardError(title, text);
    return RefusingAnswer(buttons);
  }
  void inform(const QString& text, Icon icon, const QString& title) override {
    // For a lone Ok button the refusing answer is Ok, which means nothing here and is dropped;
    // only the printing matters.
    ask(text, Buttons::Ok, icon, title);
  }
  std::optional<QString> askText(const QString& title, const QString& prompt,
                                 const QString&) override {
    ToStandardError(title, prompt);
    return std::nullopt;
  }
  std::optional<QString> askOpenFileName(const QString& caption, const QString&,
                                         const QString&) override {
    ToStandardError({}, caption);
    return std::nullopt;
  }
  std::optional<QString> askSaveFileName(const QString& caption, const QString&,
                                         const QString&) override {
    ToStandardError({}, caption);
    return std::nullopt;
  }
};

// Null while the console provider serves. The pointer does not own its target, so an installed
// provider must outlive its time here.
Provider* installed = nullptr;

QString AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return QStringLiteral("Ok");
    case Answer::Yes:
      return QStringLiteral("Yes");
    case Answer::No:
      return QStringLiteral("No");
    case Answer::Cancel:
      return QStringLiteral("Cancel");
  }
  return {};
}

}  // namespace

// Gives back the raw pointer, null included, so handing the result to a later call restores the
// earlier state even when that was the default.
Provider* SetProvider(Provider* provider) {
  Provider* const before = installed;
  installed = provider;
  return before;
}

Provider& DefaultProvider() {
  // Built on first use and kept until the program ends, so the returned reference stays valid
  // across provider changes.
  static ConsoleDialogs console;
  return console;
}

Provider& CurrentProvider() { return installed ? *installed : DefaultProvider(); }

bool Offers(Buttons buttons, Answer answer) {
  switch (buttons) {
    case Buttons::Ok:
      return answer == Answer::Ok;
    case Buttons::OkCancel:
      return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoSafe:
      return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesNoCancel:
      // Stands for Yes, No and Cancel; a value added to Answer would count as offered here until
      // this line is changed.
      return answer != Answer::Ok;
  }
  return false;
}

// The order decides when both refusals are offered: YesNoCancel gives Cancel, YesNo gives No, and
// a lone Ok leaves only Ok.
Answer RefusingAnswer(Buttons buttons) {
  if (Offers(buttons, Answer::Cancel)) return Answer::Cancel;
  if (Offers(buttons, Answer::No)) return Answer::No;
  return Answer::Ok;
}

Answer Ask(const QString& text, Buttons buttons, Icon icon, const QString& title) {
  return CurrentProvider().ask(text, buttons, icon, title);
}

void Inform(const QString& text, Icon icon, const QString& title) {
  CurrentProvider().inform(text, icon, title);
}

std::optional<QString> AskText(const QString& title, const QString& prompt,
                               const QString& initial) {
  return CurrentProvider().askText(title, prompt, initial);
}

std::optional<QString> AskOpenFileName(const QString& caption, const QString& dir,
                                       const QString& filter) {
  return CurrentProvider().askOpenFileName(caption, dir, filter);
}

std::optional<QString> AskSaveFileName(const QString& caption, const QString& dir,
                                       const QString& filter) {
  return CurrentProvider().askSaveFileName(caption, dir, filter);
}

// ScriptedDialogs

ScriptedDialogs::ScriptedDialogs() : previous_(SetProvider(this)) {}

// Puts back the saved pointer without checking who is installed now. Destroying an outer script
// before an inner one would let the inner one reinstall a dead object.
ScriptedDialogs::~ScriptedDialogs() { SetProvider(previous_); }

QString ScriptedDialogs::KindName(Kind kind) {
  switch (kind) {
    case Kind::Ask:
      return QStringLiteral("ask");
    case Kind::Inform:
      return QStringLiteral("inform");
    case Kind::Text:
      return QStringLiteral("text");
    case Kind::OpenFile:
      return QStringLiteral("open file");
    case Kind::SaveFile:
      return QStringLiteral("save file");
  }
  return {};
}

ScriptedDialogs& ScriptedDialogs::expectAsk(const QString& textContains, Answer answer,
                                            Action action) {
  expected_.push_back({Kind::Ask, textContains, answer, std::nullopt, std::move(action)});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInform(const QString& textContains, Action action) {
  // The Ok only fills the field: inform() returns nothing and never reads it.
  expected_.push_back({Kind::Inform, textContains, Answer::Ok, std::nullopt, std::move(action)});
  return *this;
}

// A nullopt answer scripts a user who cancels; that is a met expectation, not a failure.
ScriptedDialogs& ScriptedDialogs::expectText(std::optional<QString> answer,
                                             const QString& textContains, Action action) {
  expected_.push_back({Kind::Text, textContains, Answer::Ok, std::move(answer), std::move(action)});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(std::optional<QString> answer,
                                                 const QString& textContains, Action action) {
  expected_.push_back(
      {Kind::OpenFile, textContains, Answer::Ok, std::move(answer), std::move(action)});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(std::optional<QString> answer,
                                                 const QString& textContains, Action action) {
  expected_.push_back(
      {Kind::SaveFile, textContains, Answer::Ok, std::move(answer), std::move(action)});
  return *this;
}

// Keeps the queue's order, so the first entry describes the next expected dialog; take() relies on
// this for its message.
QStringList ScriptedDialogs::remaining() const {
  QStringList list;
  for (const Expectation& e : expected_) {
    list << KindName(e.kind) + QLatin1String(" containing \"") + e.textContains + QLatin1Char('"');
  }
  return list;
}

// Records the call before any matching, so calls() also lists dialogs that were unexpected or
// refused. A nullopt result means that a failure has been noted and the caller must refuse.
std::optional<ScriptedDialogs::Expectation> ScriptedDialogs::take(const Call& call) {
  calls_.push_back(call);
  const QString shown = KindName(call.kind) + QLatin1String(" \"") + call.text + QLatin1Char('"');
  if (expected_.empty()) {
    failures_ << QLatin1String("unexpected ") + shown;
    return std::nullopt;
  }
  // A dialog of the wrong kind leaves the expectation for the dialog that
  // was meant.
  if (expected_.front().kind != call.kind) {
    // The queue is known not to be empty here, so remaining() has a first entry to quote.
    failures_ << QLatin1String("expected ") + remaining().constFirst() + QLatin1String(", got ") +
                     shown;
    return std::nullopt;
  }
  // Moved out before pop_front() destroys the element. From here on the expectation is used up,
  // even if the text check below fails. An empty textContains passes that check for whatever text
  // is shown.
  Expectation e = std::move(expected_.front());
  expected_.pop_front();
  if (!call.text.contains(e.textContains) && !call.title.contains(e.textContains)) {
    failures_ << QLatin1String("expected ") + KindName(e.kind) + QLatin1String(" containing \"") +
                     e.textContains + QLatin1String("\", got ") + shown;
    return std::nullopt;
  }
  // Runs after the expectation has left the queue, so a dialog that the action itself brings up is
  // matched against the following one.
  if (e.action) e.action();
  return e;
}

Answer ScriptedDialogs::ask(const QString& text, Buttons buttons, Icon icon, const QString& title) {
  const auto e = take({Kind::Ask, text, title, icon});
  if (!e) return RefusingAnswer(buttons);
  // A script may name an answer the dialog has no button for. Yes scripted for OkCancel is noted
  // as a failure and the caller gets Cancel, so it never sees an impossible answer.
  if (!Offers(buttons, e->answer)) {
    failures_ << QLatin1String("answer ") + AnswerName(e->answer) +
                     QLatin1String(" is not offered by \"") + text + QLatin1Char('"');
    return RefusingAnswer(buttons);
  }
  return e->answer;
}

void ScriptedDialogs::inform(const QString& text, Icon icon, const QString& title) {
  // The result can be ignored because take() has already recorded a mismatch.
  take({Kind::Inform, text, title, icon});
}

std::optional<QString> ScriptedDialogs::askText(const QString& title, const QString& prompt,
                                                const QString&) {
  const auto e = take({Kind::Text, prompt, title, Icon::Question});
  // A mismatch and a scripted cancel both come back as nullopt; only failures() tells them apart.
  return e ? e->text : std::nullopt;
}

std::optional<QString> ScriptedDialogs::askOpenFileName(const QString& caption, const QString&,
                                                        const QString&) {
  // The caption is matched as the text. The folder and filter are not recorded, so a test cannot
  // check them through calls().
  const auto e = take({Kind::OpenFile, caption, {}, Icon::Question});
  return e ? e->text : std::nullopt;
}

std::optional<QString> ScriptedDialogs::askSaveFileName(const QString& caption, const QString&,
                                                        const QString&) {
  const auto e = take({Kind::SaveFile, caption, {}, Icon::Question});
  return e ? e->text : std::nullopt;
}

}  // namespace Dialogs
