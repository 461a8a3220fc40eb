// Small makers for the controls a widget or window places by hand, each
// giving the control its object name and pixel geometry, and the setting up
// of a date picker, which a form cannot hold (the display format is the
// regional one).
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>

class QDateEdit;
class QEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QWidget;

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& text,
                        const QRect& geometry, bool checked = false);
QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title,
                     const QRect& geometry);
QDateEdit* MakeDatePicker(QWidget* parent, const QString& name, const QRect& geometry);

// A calendar pop-up, the regional short date with a four-digit year (a
// two-digit one cannot tell 1926 from 2026), and years from 100 on (the
// up-down of the year still goes below).
void SetUpDatePicker(QDateEdit* picker);

// Fixes the size of a window laid out by its form: the designed size, or
// more where its layout needs more (longer texts, larger fonts), wrapped
// labels included.
void FixLaidOutSize(QWidget* window);

// Centres a window on its screen.
void CentreOnScreen(QWidget* window);
// Centres a new window; where another visible window of the same kind
// already stands there, it goes a title bar's height further down and right,
// as often as needed, starting again at the screen's top-left corner when it
// would leave the screen. Call with the window's final size, before showing.
void PlaceNewWindow(QWidget* window);

// A background of its own, in every state of the window.
void Paint(QWidget* widget, const QColor& background);

// The colour of typed input that cannot be read, as the survey shows an
// implausible value.
inline const QColor kUnreadableColour{218, 112, 214};
// Shows a field in the unreadable colour with `why` as its tool tip, or, with
// an empty `why`, as usual again. The text is left alone.
void MarkUnreadable(QWidget* field, const QString& why);

// The activation rule of the program's main windows: only another window of
// the program taking over and then giving the window back is a change of
// windows; coming back from a message box, a pop-up or another program is
// none. Feed every event of `window` through it (`pending` is the window's
// own state); true when the event is such a return.
bool IsReturnFromProgramWindow(const QWidget* window, const QEvent* event, bool& pending);

// While the window waits for an outside program: the hourglass, and the
// caption saying what it waits for, from construction to destruction.
// pause() gives the normal look back while the user answers a dialog;
// resume() shows the waiting again.
class WaitingState {
 public:
  WaitingState(QWidget* window, const QString& caption);
  ~WaitingState();
  WaitingState(const WaitingState&) = delete;
  WaitingState& operator=(const WaitingState&) = delete;
  void pause();
  void resume();

 private:
  QPointer<QWidget> window_;
  QString caption_;
  QString before_;
  bool shown_ = false;
};

// Gives every entry of the menus of the bar that has none a mnemonic: the
// first letter of its text that no other entry of the same menu uses yet
// (texts from the language file have none of their own).
void GiveMnemonics(QMenuBar* bar);
void GiveMnemonics(QMenu* menu);
