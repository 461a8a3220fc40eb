// The one way the program asks the user something or tells them something.
// Windows call these functions instead of building message boxes, so that
// tests can answer them (ScriptedDialogs below) and nothing ever hangs.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace Dialogs {

enum class Answer { Ok, Yes, No, Cancel };
// YesNoSafe: Yes and No with No as the default button, for a question whose
// Yes gives data away, so that a hurried Enter keeps it.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoSafe };
enum class Icon { Information, Warning, Critical, Question };

Answer Ask(const QString& text, Buttons buttons, Icon icon = Icon::Question,
           const QString& title = {});
void Inform(const QString& text, Icon icon = Icon::Information, const QString& title = {});
// nullopt when the user cancels.
std::optional<QString> AskText(const QString& title, const QString& prompt,
                               const QString& initial = {});
std::optional<QString> AskOpenFileName(const QString& caption, const QString& dir,
                                       const QString& filter);
std::optional<QString> AskSaveFileName(const QString& caption, const QString& dir,
                                       const QString& filter);

// Whatever shows the dialogs. The desktop program installs the widget side
// (common/ui); the default one, for batch tools and the logic below the
// windows, writes the text to standard error and refuses (Ok for a plain
// message, Cancel or No for a question, nullopt).
class Provider {
 public:
  virtual ~Provider() = default;
  virtual Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title) = 0;
  virtual void inform(const QString& text, Icon icon, const QString& title) = 0;
  virtual std::optional<QString> askText(const QString& title, const QString& prompt,
                                         const QString& initial) = 0;
  virtual std::optional<QString> askOpenFileName(const QString& caption, const QString& dir,
                                                 const QString& filter) = 0;
  virtual std::optional<QString> askSaveFileName(const QString& caption, const QString& dir,
                                                 const QString& filter) = 0;
};

// Installs a provider (not owned; nullptr means the default one) and returns
// the one that was installed before.
Provider* SetProvider(Provider* provider);
Provider& CurrentProvider();
// The one used while none is installed.
Provider& DefaultProvider();

// The answer that refuses whatever is asked: Cancel if offered, else No, else Ok.
Answer RefusingAnswer(Buttons buttons);
bool Offers(Buttons buttons, Answer answer);

// Test support: answers dialogs from a queue of expectations, in order.
// Installed for its lifetime, the previous provider comes back afterwards.
// A dialog of another kind than the next expectation, one whose text lacks
// the expected part, or one nobody expected is recorded in failures() and
// refused. A test checks that failures() and remaining() are both empty.
class ScriptedDialogs : public Provider {
 public:
  enum class Kind { Ask, Inform, Text, OpenFile, SaveFile };
  struct Call {
    Kind kind;
    QString text;  // message, prompt or caption
    QString title;
    Icon icon = Icon::Information;
  };
  // Runs when the dialog is shown, before it is answered: the user's doing
  // while the dialog is up (closing another program, deleting a file, ...).
  using Action = std::function<void()>;

  ScriptedDialogs();
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // textContains is matched against the dialog's text or its title.
  ScriptedDialogs& expectAsk(const QString& textContains, Answer answer, Action action = {});
  ScriptedDialogs& expectInform(const QString& textContains, Action action = {});
  ScriptedDialogs& expectText(std::optional<QString> answer, const QString& textContains = {},
                              Action action = {});
  ScriptedDialogs& expectOpenFile(std::optional<QString> answer, const QString& textContains = {},
                                  Action action = {});
  ScriptedDialogs& expectSaveFile(std::optional<QString> answer, const QString& textContains = {},
                                  Action action = {});

  const std::vector<Call>& calls() const { return calls_; }
  const QStringList& failures() const { return failures_; }
  QStringList remaining() const;

  Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
  void inform(const QString& text, Icon icon, const QString& title) override;
  std::optional<QString> askText(const QString& title, const QString& prompt,
                                 const QString& initial) override;
  std::optional<QString> askOpenFileName(const QString& caption, const QString& dir,
                                         const QString& filter) override;
  std::optional<QString> askSaveFileName(const QString& caption, const QString& dir,
                                         const QString& filter) override;

  static QString KindName(Kind kind);

 private:
  struct Expectation {
    Kind kind;
    QString textContains;
    Answer answer = Answer::Ok;
    std::optional<QString> text;
    Action action;
  };
  // Takes the next expectation if it fits the call; records a failure if not.
  std::optional<Expectation> take(const Call& call);

  Provider* previous_ = nullptr;
  std::deque<Expectation> expected_;
  std::vector<Call> calls_;
  QStringList failures_;
};

}  // namespace Dialogs
