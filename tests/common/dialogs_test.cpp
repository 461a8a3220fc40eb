/*
 * Exercises the dialog functions against three kinds of provider: a script that answers from a
 * list of expectations, none at all, and real Qt widgets. Calls such as Ask go to whichever
 * provider is installed at the time, so the tests put the previous one back when they finish. The
 * widget tests need a QApplication, and they queue the simulated user's action before the blocking
 * call. The last tests cover the clock and the random numbers, whose replaceable sources are
 * global as well and are released again.
 */
#include "common/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "common/clock.h"
#include "common/ui/widget_dialogs.h"

namespace {

using namespace Dialogs;

// Expectations are used up in the order they were added, and each gives only a part of the text:
// "Save" is met by "Save the changes?" and "name" by the prompt "First name". The action attached
// to the first one has run by the time Ask returns.
TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryCall) {
  ScriptedDialogs dialogs;
  int actions = 0;
  dialogs.expectAsk("Save", Answer::Yes, [&] { ++actions; })
      .expectInform("saved")
      .expectText(QString("Anna"), "name")
      .expectOpenFile(QString("/tmp/a.qns"))
      .expectSaveFile(std::nullopt, "Export");

  EXPECT_EQ(Ask("Save the changes?", Buttons::YesNoCancel), Answer::Yes);
  EXPECT_EQ(actions, 1);
  Inform("The file was saved.", Icon::Warning, "MENSOR");
  EXPECT_EQ(AskText("Child", "First name"), std::optional<QString>("Anna"));
  EXPECT_EQ(AskOpenFileName("Open survey", "/tmp", "*.qns"), std::optional<QString>("/tmp/a.qns"));
  EXPECT_EQ(AskSaveFileName("Export", "/tmp", "*.txt"), std::nullopt);

  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join('\n').toStdString();
  EXPECT_TRUE(dialogs.remaining().isEmpty());
  ASSERT_EQ(dialogs.calls().size(), 5u);
  EXPECT_EQ(dialogs.calls()[1].kind, ScriptedDialogs::Kind::Inform);
  EXPECT_EQ(dialogs.calls()[1].text, "The file was saved.");
  EXPECT_EQ(dialogs.calls()[1].title, "MENSOR");
  EXPECT_EQ(dialogs.calls()[1].icon, Icon::Warning);
  EXPECT_EQ(dialogs.calls()[2].text, "First name");
}

// Whatever goes wrong, the dialog is refused at once and the test learns of it.
TEST(ScriptedDialogs, MismatchesAreFailuresAndRefused) {
  // Each script provokes one failure. An expectation of the right kind is used up even if its text
  // or answer does not fit, leaving 0, whereas one of another kind stays in the list, leaving 1.
  // The refusal depends on the buttons: Cancel where offered, otherwise No, and Ok when it is the
  // only button.
  struct Case {
    const char* what;
    std::function<void(ScriptedDialogs&)> script;
    Buttons buttons;
    Answer refused;
    int remaining;
  };
  const Case cases[] = {
      {"nothing expected", [](ScriptedDialogs&) {}, Buttons::YesNoCancel, Answer::Cancel, 0},
      {"other text", [](ScriptedDialogs& d) { d.expectAsk("Delete", Answer::Yes); }, Buttons::YesNo,
       Answer::No, 0},
      {"other kind", [](ScriptedDialogs& d) { d.expectInform("Overwrite"); }, Buttons::OkCancel,
       Answer::Cancel, 1},
      {"answer not offered", [](ScriptedDialogs& d) { d.expectAsk("Overwrite", Answer::Yes); },
       Buttons::Ok, Answer::Ok, 0},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    c.script(dialogs);
    EXPECT_EQ(Ask("Overwrite the file?", c.buttons), c.refused) << c.what;
    EXPECT_EQ(dialogs.failures().size(), 1) << c.what;
    EXPECT_EQ(dialogs.remaining().size(), c.remaining) << c.what;
    EXPECT_EQ(dialogs.calls().size(), 1u) << c.what;
  }
  // The text, file and message calls fail in the same way when nothing was scripted, one failure
  // for each.
  ScriptedDialogs dialogs;
  EXPECT_EQ(AskText("t", "p"), std::nullopt);
  EXPECT_EQ(AskOpenFileName("c", "", ""), std::nullopt);
  Inform("unexpected");
  EXPECT_EQ(dialogs.failures().size(), 3);
}

// An expectation nobody met is not a failure by itself, so a test has to look at remaining() as
// well.
TEST(ScriptedDialogs, UnmetExpectationsRemain) {
  ScriptedDialogs dialogs;
  dialogs.expectInform("first").expectAsk("second", Answer::No);
  Inform("the first message");
  EXPECT_TRUE(dialogs.failures().isEmpty());
  ASSERT_EQ(dialogs.remaining().size(), 1);
  EXPECT_TRUE(dialogs.remaining()[0].contains("second"));
}

TEST(ScriptedDialogs, NestedScriptsRestoreThePreviousOne) {
  ScriptedDialogs outer;
  outer.expectInform("outer");
  {
    ScriptedDialogs inner;
    inner.expectInform("inner");
    Inform("inner");
    EXPECT_TRUE(inner.failures().isEmpty());
  }
  Inform("outer");
  EXPECT_TRUE(outer.failures().isEmpty());
  EXPECT_TRUE(outer.remaining().isEmpty());
  // The inner message was recorded by the inner script alone.
  EXPECT_EQ(outer.calls().size(), 1u);
}

// Without a QApplication (batch tools) nothing can be shown: the text goes to
// standard error and every question is refused.
TEST(StandardDialogs, WithoutApplicationRefuse) {
  // SetProvider returns the provider it replaces, so this also proves that no earlier test left
  // one behind.
  ASSERT_EQ(SetProvider(nullptr), nullptr);
  struct Case {
    Buttons buttons;
    Answer answer;
  };
  const Case cases[] = {{Buttons::Ok, Answer::Ok},
                        {Buttons::OkCancel, Answer::Cancel},
                        {Buttons::YesNo, Answer::No},
                        {Buttons::YesNoCancel, Answer::Cancel}};
  for (const Case& c : cases) EXPECT_EQ(Ask("Question?", c.buttons), c.answer);
  Inform("Message");
  EXPECT_EQ(AskText("Title", "Prompt", "initial"), std::nullopt);
  EXPECT_EQ(AskOpenFileName("Open", "/", "*"), std::nullopt);
  EXPECT_EQ(AskSaveFileName("Save", "/", "*"), std::nullopt);
}

// Runs `handle` on the modal dialog as soon as it is up.
template <typename DialogT>
void WhenShown(std::function<void(DialogT*)> handle) {
  // The timer fires only once an event loop runs, which is the one the modal dialog starts.
  // WhenShown must therefore be called before the blocking call. The handler is captured by value
  // because this function has returned by then.
  QTimer::singleShot(0, [handle] {
    if (auto* dialog = qobject_cast<DialogT*>(QApplication::activeModalWidget())) {
      handle(dialog);
    } else {
      // No modal dialog of the wanted type is up yet, so try again on the next turn of the loop.
      WhenShown<DialogT>(handle);
    }
  });
}

TEST(StandardDialogs, WithApplicationUseQtDialogs) {
  // QApplication keeps references to argc and argv, so they have to outlive it.
  int argc = 1;
  char name[] = "dialogs_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // The widget side, as the program's main installs it.
  WidgetDialogs widgets;
  // Locals are destroyed in reverse order, so the old provider is back before the widget provider
  // and the application go away, even on an early return.
  struct Restore {
    Provider* before;
    ~Restore() { SetProvider(before); }
  } restore{SetProvider(&widgets)};

  struct Case {
    Buttons buttons;
    QMessageBox::StandardButton click;  // NoButton: the user presses Escape
    Answer expected;
  };
  const Case cases[] = {
      {Buttons::YesNoCancel, QMessageBox::Yes, Answer::Yes},
      {Buttons::YesNoCancel, QMessageBox::No, Answer::No},
      {Buttons::YesNoCancel, QMessageBox::NoButton, Answer::Cancel},
      {Buttons::YesNo, QMessageBox::NoButton, Answer::No},
      {Buttons::OkCancel, QMessageBox::Ok, Answer::Ok},
      {Buttons::Ok, QMessageBox::NoButton, Answer::Ok},
  };
  for (const Case& c : cases) {
    QString shown;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      shown = box->text();
      if (c.click == QMessageBox::NoButton) {
        // The key is sent straight to the box, so the result does not depend on which window has
        // the keyboard focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &escape);
      } else {
        box->button(c.click)->click();
      }
    });
    EXPECT_EQ(Ask("Save the changes?", c.buttons, Icon::Warning, "MENSOR"), c.expected)
        << static_cast<int>(c.click);
    EXPECT_EQ(shown, "Save the changes?");
  }

  // A question whose Yes gives data away answers No to a hurried Enter.
  for (const auto& [buttons, expected] :
       {std::pair{Buttons::YesNoSafe, Answer::No}, std::pair{Buttons::YesNo, Answer::Yes}}) {
    // Return presses the default button, which shows that YesNoSafe makes it No and YesNo makes it
    // Yes.
    WhenShown<QMessageBox>([](QMessageBox* box) {
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(box, &enter);
    });
    EXPECT_EQ(Ask("Replace the stored child?", buttons, Icon::Warning, "MENSOR"), expected);
  }

  WhenShown<QInputDialog>([](QInputDialog* dialog) {
    EXPECT_EQ(dialog->textValue(), "old");
    dialog->setTextValue("new name");
    dialog->accept();
  });
  EXPECT_EQ(AskText("Child", "Name", "old"), std::optional<QString>("new name"));
  // Rejecting gives no value, even though the field still holds "old".
  WhenShown<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(AskText("Child", "Name", "old"), std::nullopt);
}

// A question is centred on the window it belongs to: the active one, and,
// while another program is in front (no window of ours is active), the one
// the user worked in last, not the middle of the screen.
TEST(StandardDialogs, CentredOnTheWindowTheyBelongTo) {
  int argc = 1;
  char name[] = "dialogs_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  WidgetDialogs widgets;
  struct Restore {
    Provider* before;
    ~Restore() { SetProvider(before); }
  } restore{SetProvider(&widgets)};

  // A decoy: a dialog centred on just any visible window could land here instead.
  QWidget other;  // another window of the program, shown but not used
  other.setGeometry(420, 300, 300, 200);
  other.show();
  QWidget window;
  window.setWindowTitle("Survey");
  window.setGeometry(40, 40, 360, 240);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QPoint centre = window.frameGeometry().center();
  // Guards the test itself. If the window sat near the middle of the screen, a box centred on the
  // screen would pass too.
  ASSERT_GT((centre - window.screen()->geometry().center()).manhattanLength(), 100);

  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "window active" : "another program in front");
    // From here Qt reports no active window although both stay visible, so the dialog has to
    // remember the one last used.
    if (!active) QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow() != nullptr, active);
    QPoint box;
    WhenShown<QMessageBox>([&](QMessageBox* shown) {
      // The position must be read while the box is up, and the click comes last because it ends
      // the Ask call.
      box = shown->frameGeometry().center();
      if (!active) {
        // The screen as the user sees it: the box over its window.
        QImage screen(window.screen()->geometry().size(), QImage::Format_RGB32);
        screen.fill(Qt::darkCyan);
        QPainter painter(&screen);
        // Painted from back to front, so the box covers its window.
        for (QWidget* w : {&other, &window, static_cast<QWidget*>(shown)})
          painter.drawPixmap(w->geometry().topLeft(), w->grab());
        painter.end();
        QDir().mkpath(QStringLiteral(MENSOR_SCREENSHOT_DIR));
        screen.save(QStringLiteral(MENSOR_SCREENSHOT_DIR "/dialog_centred_on_its_window.png"));
      }
      shown->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(Ask("Save the changes?", Buttons::YesNo), Answer::Yes);
    // A few pixels of slack, far less than the 100 demanded above between the window and the
    // screen centre.
    EXPECT_LE((box - centre).manhattanLength(), 4) << box.x() << "," << box.y();

    QPoint input;
    WhenShown<QInputDialog>([&](QInputDialog* dialog) {
      input = dialog->frameGeometry().center();
      dialog->reject();
    });
    AskText("GoTo ID", "ID");
    EXPECT_LE((input - centre).manhattanLength(), 4) << input.x() << "," << input.y();
  }
}

TEST(Clock, TodayCanBeFixedAndReleased) {
  // The fixed date stays in force for later callers until nullopt releases it.
  SetTodayForTesting(QDate(2005, 2, 28));
  EXPECT_EQ(Today(), QDate(2005, 2, 28));
  SetTodayForTesting(std::nullopt);
  // The system date, read around the call so that midnight cannot fail it.
  const QDate before = QDate::currentDate();
  const QDate today = Today();
  EXPECT_TRUE(today == before || today == QDate::currentDate());
}

TEST(Clock, RandomNumbersStayWithinTheBounds) {
  // Over 2000 draws a value missing from the five possible ones is practically ruled out if they
  // are about equally likely.
  bool seen[5] = {};
  for (int i = 0; i < 2000; ++i) {
    const int n = RandomInt(3, 7);
    ASSERT_GE(n, 3);
    ASSERT_LE(n, 7);
    seen[n - 3] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);  // every value comes up
  EXPECT_EQ(RandomInt(4, 4), 4);
  // Bounds given in the wrong order are accepted and mean the same range.
  const int swapped = RandomInt(9, 2);
  EXPECT_TRUE(swapped >= 2 && swapped <= 9);
}

TEST(Clock, RandomCanBeFixedAndReleased) {
  std::pair<int, int> asked;
  // The replacement receives the bounds and its result is returned. It refers to a local variable,
  // so it must be removed before the test ends.
  SetRandomForTesting([&](int low, int high) {
    asked = {low, high};
    return high;
  });
  EXPECT_EQ(RandomInt(1, 28), 28);
  EXPECT_EQ(asked, std::make_pair(1, 28));
  SetRandomForTesting(nullptr);
  const int n = RandomInt(1, 28);
  EXPECT_TRUE(n >= 1 && n <= 28);
}

}  // namespace
