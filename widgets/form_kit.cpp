/*
 * Makes and marks controls, sizes and places windows, tells returns from other program windows,
 * shows a waiting state and hands out menu mnemonics. The functions work directly on the widgets
 * they are given and keep no shared state; what must last between calls sits in a widget property,
 * in the caller's flag or in a WaitingState. Placing uses the window's current size, so
 * FixLaidOutSize belongs before CentreOnScreen or PlaceNewWindow.
 */
#include "widgets/form_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "common/dates.h"
#include "common/regional.h"

// As with the other makers, a non-null parent owns the control and deletes it.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setAlignment(align);
  return label;
}

QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& text,
                        const QRect& geometry, bool checked) {
  auto* radio = new QRadioButton(text, parent);
  radio->setObjectName(name);
  radio->setGeometry(geometry);
  radio->setChecked(checked);
  return radio;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title,
                     const QRect& geometry) {
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(name);
  group->setGeometry(geometry);
  return group;
}

void SetUpDatePicker(QDateEdit* picker) {
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QtDateFormat(RegionalShortDateFormat));
  picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
}

QDateEdit* MakeDatePicker(QWidget* parent, const QString& name, const QRect& geometry) {
  auto* picker = new QDateEdit(parent);
  picker->setObjectName(name);
  SetUpDatePicker(picker);
  picker->setGeometry(geometry);
  return picker;
}

void Paint(QWidget* widget, const QColor& background) {
  QPalette palette = widget->palette();
  // A palette keeps separate colours for each window state, so one left out would show the old
  // background there.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Window, background);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void MarkUnreadable(QWidget* field, const QString& why) {
  const bool marked = field->property("unreadable").toBool();
  // Clearing a field that was never marked must not wipe a palette or tool tip set elsewhere; the
  // property remembers which fields were marked.
  if (why.isEmpty() && !marked) return;
  field->setProperty("unreadable", !why.isEmpty());
  field->setToolTip(why);
  if (why.isEmpty()) {
    // Back to what the field inherits.
    field->setPalette(QPalette());
    return;
  }
  QPalette palette = field->palette();
  // Disabled is left out, so a disabled field keeps its usual background.
  for (const auto group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::Base, kUnreadableColour);
  field->setPalette(palette);
}

namespace {

// Gives an invalid rectangle when there is no screen at all; the callers then leave the window
// where it is.
QRect ScreenArea(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// For an area of 1920 by 1040 at the origin and a window of 400 by 300, this is (959, 519) - (199,
// 149) = (760, 370).
QPoint CentredPosition(const QWidget* window, const QRect& area) {
  return area.center() - window->rect().center();
}

}  // namespace

// Works in three steps: raise minimum sizes that would cut captions, refresh the layouts, then fix
// the window. Without a layout nothing changes.
void FixLaidOutSize(QWidget* window) {
  QLayout* layout = window->layout();
  if (layout == nullptr) return;
  // A designed minimum width would hold a caption to it: it gives way to
  // the caption's own width.
  for (QWidget* control : window->findChildren<QWidget*>()) {
    const auto* label = qobject_cast<const QLabel*>(control);
    // Only buttons and unwrapped labels are widened; a wrapped label gets its room through the
    // height computed for the final width.
    if ((label == nullptr || label->wordWrap()) && !qobject_cast<QAbstractButton*>(control))
      continue;
    // A control of fixed width was sized for its caption already.
    if (control->minimumWidth() == control->maximumWidth()) continue;
    if (control->minimumWidth() > 0 && control->minimumWidth() < control->sizeHint().width())
      control->setMinimumWidth(control->sizeHint().width());
    // So would a designed minimum height lower than the caption's line (a
    // larger font); one that holds the line keeps the control as designed.
    if (control->minimumHeight() > 0 &&
        control->minimumHeight() < control->fontMetrics().height() &&
        control->minimumHeight() != control->maximumHeight())
      control->setMinimumHeight(control->sizeHint().height());
  }
  // A changed minimum reaches the layouts above its control only through
  // posted events: bring every layout up to date now, the innermost first.
  const QList<QWidget*> controls = window->findChildren<QWidget*>();
  // findChildren lists a parent before its children, so going backwards reaches the children
  // first.
  for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
    if (QLayout* inner = (*it)->layout()) {
      inner->invalidate();
      inner->activate();
    }
    (*it)->updateGeometry();
  }
  layout->invalidate();
  layout->activate();
  // The width is settled first because the height of wrapped text depends on it. A window 400 wide
  // whose layout needs 430 becomes 430, and the height is then asked for 430. Neither dimension
  // shrinks.
  const int width = std::max(window->width(), window->minimumSizeHint().width());
  const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                 : window->minimumSizeHint().height();
  window->setFixedSize(width, std::max(window->height(), height));
}

void CentreOnScreen(QWidget* window) {
  const QRect area = ScreenArea(window);
  if (area.isValid()) window->move(CentredPosition(window, area));
}

void PlaceNewWindow(QWidget* window) {
  const QRect area = ScreenArea(window);
  if (!area.isValid()) return;
  int step = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  // The step is a divisor below and moves the window, so it must be positive.
  if (step <= 0) step = 24;
  // A place counts as taken only when a visible window of exactly the same class has exactly this
  // position.
  const auto taken = [window](const QPoint& at) {
    for (const QWidget* other : QApplication::topLevelWidgets()) {
      if (other != window && other->isVisible() && other->metaObject() == window->metaObject() &&
          other->pos() == at)
        return true;
    }
    return false;
  };
  // Only so many places before the cascade would repeat itself.
  const int places = std::max(2, (area.width() + area.height()) / step);
  QPoint at = CentredPosition(window, area);
  // The bound ends the search when every place tried is taken; the window then shares a place.
  // With an area of 1920 by 1040 and a step of 24 that is 2960 / 24 = 123 tries.
  for (int k = 0; k < places && taken(at); ++k) {
    at += QPoint(step, step);
    // QRect::right() is the last pixel inside, hence the + 1: a window ending flush with the edge
    // still fits.
    if (at.x() + window->width() > area.right() + 1 ||
        at.y() + window->height() > area.bottom() + 1)
      at = area.topLeft();
  }
  window->move(at);
}

// Losing activation decides whether the next activation counts, and that activation uses the flag
// up, so one switch is reported once.
bool IsReturnFromProgramWindow(const QWidget* window, const QEvent* event, bool& pending) {
  switch (event->type()) {
    case QEvent::WindowDeactivate: {
      // Null here means that no window of this program is active, as when another program took
      // over.
      const QWidget* now = QApplication::activeWindow();
      pending = now != nullptr && now != window && !now->isModal() &&
                QApplication::activeModalWidget() == nullptr &&
                QApplication::activePopupWidget() == nullptr;
      return false;
    }
    case QEvent::WindowActivate:
      if (!pending) return false;
      pending = false;
      return true;
    default:
      return false;
  }
}

WaitingState::WaitingState(QWidget* window, const QString& caption)
    : window_(window), caption_(caption) {
  resume();
}

// Does nothing if already paused, so each override cursor is restored once.
WaitingState::~WaitingState() { pause(); }

void WaitingState::resume() {
  // Override cursors stack, and a second pass would also save the waiting caption as the title to
  // restore.
  if (shown_) return;
  shown_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (window_ == nullptr) return;
  // Read at each resume, so a title changed during a pause is the one restored later.
  before_ = window_->windowTitle();
  window_->setWindowTitle(caption_);
}

void WaitingState::pause() {
  if (!shown_) return;
  shown_ = false;
  // The cursor belongs to the whole application and is restored even when the window is already
  // gone.
  QApplication::restoreOverrideCursor();
  if (window_ != nullptr) window_->setWindowTitle(before_);
}

namespace {

// The character after the text's mnemonic mark, lower-cased; none when the
// text has no mark ("&&" is a plain "&").
std::optional<QChar> MnemonicOf(const QString& text) {
  // Stops before the last character, so a trailing "&" is no mark. "Save && E&xit" skips the pair
  // and gives x.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return std::nullopt;
}

void GiveMnemonics(const QList<QAction*>& actions) {
  std::set<QChar> used;
  // Existing marks are collected first, so that no earlier entry is given a letter a later one
  // already has.
  for (const QAction* action : actions)
    if (const std::optional<QChar> m = MnemonicOf(action->text())) used.insert(*m);
  for (QAction* action : actions) {
    const QString text = action->text();
    if (action->isSeparator() || text.isEmpty() || MnemonicOf(text)) continue;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i].toLower();
      // With "Save" and "Search", the first takes s and the second, finding s used, takes e. An
      // entry with no free letter or digit stays unmarked.
      if (!c.isLetterOrNumber() || used.count(c) > 0) continue;
      used.insert(c);
      QString marked = text;
      marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
      marked.insert(i + text.left(i).count(QLatin1Char('&')), QLatin1Char('&'));
      action->setText(marked);
      break;
    }
  }
}

}  // namespace

// Each submenu starts with its own set of used letters. Entries added after the call get no
// mnemonic until it is called again; those already marked are kept.
void GiveMnemonics(QMenu* menu) {
  GiveMnemonics(menu->actions());
  for (QAction* action : menu->actions())
    if (action->menu() != nullptr) GiveMnemonics(action->menu());
}

void GiveMnemonics(QMenuBar* bar) {
  GiveMnemonics(bar->actions());
  for (QAction* action : bar->actions())
    if (action->menu() != nullptr) GiveMnemonics(action->menu());
}
