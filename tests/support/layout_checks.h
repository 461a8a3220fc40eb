// What a user could not read in a window: controls of a group that overlap
// each other or its title and frame, controls that overlap one another
// anywhere in the window, captions cut by their control, and controls no
// layout places.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <utility>

#include "gui_support.h"

namespace layout_checks {

inline QString Describe(const QWidget* w) {
  const QRect g = w->geometry();
  return QStringLiteral("%1 (%2,%3 %4x%5)")
      .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName())
      .arg(g.x())
      .arg(g.y())
      .arg(g.width())
      .arg(g.height());
}

inline QString Caption(const QWidget* w) {
  QString text;
  // A tool button showing its icon only keeps its text for the hint.
  if (const auto* t = qobject_cast<const QToolButton*>(w);
      t && t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
    return {};
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  if (const auto* l = qobject_cast<const QLabel*>(w))
    if (!l->wordWrap() && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text()))
      text = l->text();
  text.remove(QLatin1Char('&'));
  return text.trimmed().isEmpty() ? QString() : text;
}

// A word-wrapped label lower than its lines need.
inline QString CutLines(const QWidget* w) {
  const auto* l = qobject_cast<const QLabel*>(w);
  if (l == nullptr || !l->wordWrap() || l->text().trimmed().isEmpty() ||
      l->textFormat() == Qt::RichText)
    return {};
  const int needed = l->heightForWidth(l->width());
  if (needed <= l->height()) return {};
  return QStringLiteral("%1 cuts the lines of \"%2\" (needs a height of %3)")
      .arg(Describe(w), l->text())
      .arg(needed);
}

// The caption of a button or label wider or taller than its control.
inline QString CutCaption(const QWidget* w) {
  if (const QString lines = CutLines(w); !lines.isEmpty()) return lines;
  const QString text = Caption(w);
  if (text.isEmpty()) return {};
  const QFontMetrics metrics = w->fontMetrics();
  int needed = metrics.horizontalAdvance(text);
  if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w))
    needed = w->sizeHint().width();
  else if (qobject_cast<const QPushButton*>(w))
    needed += 6;  // the button's frame
  else if (const auto* l = qobject_cast<const QLabel*>(w))
    needed += 2 * l->margin() + 2 * l->frameWidth() + l->indent() * (l->indent() > 0);
  const bool wide = w->width() >= needed;
  const bool tall = w->height() >= metrics.height();
  if (wide && tall) return {};
  return QStringLiteral("%1 cuts \"%2\" (needs %3x%4)")
      .arg(Describe(w), text)
      .arg(needed)
      .arg(metrics.height());
}

// A control draws itself whole; a container holds controls that must not
// overlap each other.
inline bool HoldsControls(const QWidget* w) {
  return !(qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabBar*>(w));
}

// Controls standing on one another, in every container of the window, and
// captions their control cuts, wherever they stand.
inline QStringList OverlapsAndCuts(const QWidget* window, const QString& where) {
  QStringList faults;
  std::function<void(const QWidget*)> visit = [&](const QWidget* parent) {
    QList<const QWidget*> shown;
    for (const QObject* o : parent->children())
      if (const auto* w = qobject_cast<const QWidget*>(o); w && !w->isWindow() && w->isVisible())
        shown << w;
    for (int i = 0; i < shown.size(); ++i)
      for (int j = i + 1; j < shown.size(); ++j)
        if (shown[i]->geometry().intersects(shown[j]->geometry()))
          faults << QStringLiteral("%1: %2 overlaps %3")
                        .arg(where, Describe(shown[i]), Describe(shown[j]));
    for (const QWidget* w : shown) {
      if (const QString cut = CutCaption(w); !cut.isEmpty())
        faults << where + QStringLiteral(": ") + cut;
      if (HoldsControls(w)) visit(w);
    }
  };
  visit(window);
  return faults;
}

// The faults of the groups and push buttons as the window shows them now.
inline QStringList VisibleFaults(const QWidget* window, const QString& where) {
  QStringList faults;
  for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
    if (!group->isVisibleTo(window) || !group->isVisible()) continue;
    // A plain container paints nothing: its controls count as the group's.
    QList<std::pair<const QWidget*, QRect>> children;
    std::function<void(const QWidget*, QPoint)> collect = [&](const QWidget* parent, QPoint at) {
      for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (w == nullptr || w->isWindow() || !w->isVisible()) continue;
        if (w->metaObject() == &QWidget::staticMetaObject && !w->autoFillBackground())
          collect(w, at + w->pos());
        else
          children.append({w, w->geometry().translated(at)});
      }
    };
    collect(group, QPoint());
    const QRect inside = group->contentsRect();
    for (int i = 0; i < children.size(); ++i) {
      const auto& [a, place] = children[i];
      // A check box may stand in for the title of its group.
      const bool heading = group->title().isEmpty() && qobject_cast<const QCheckBox*>(a) &&
                           place.top() < inside.top();
      if (!heading && !inside.contains(place))
        faults << QStringLiteral("%1: %2 leaves the group's inside (%3,%4 %5x%6)")
                      .arg(where, Describe(a))
                      .arg(inside.x())
                      .arg(inside.y())
                      .arg(inside.width())
                      .arg(inside.height());
      for (int j = i + 1; j < children.size(); ++j)
        if (place.intersects(children[j].second))
          faults << QStringLiteral("%1: %2 overlaps %3")
                        .arg(where, Describe(a), Describe(children[j].first));
      if (const QString cut = CutCaption(a); !cut.isEmpty())
        faults << where + QStringLiteral(": ") + cut;
    }
  }
  // Nor may a group overlap a control beside it.
  QList<const QWidget*> parents;
  for (const QGroupBox* group : window->findChildren<QGroupBox*>())
    if (group->isVisible() && !parents.contains(group->parentWidget()))
      parents << group->parentWidget();
  for (const QWidget* parent : parents) {
    QList<const QWidget*> siblings;
    for (const QObject* o : parent->children())
      if (const auto* w = qobject_cast<const QWidget*>(o); w && !w->isWindow() && w->isVisible())
        siblings << w;
    for (const QWidget* group : siblings) {
      if (qobject_cast<const QGroupBox*>(group) == nullptr) continue;
      for (const QWidget* other : siblings)
        if (other != group && group->geometry().intersects(other->geometry()) &&
            (qobject_cast<const QGroupBox*>(other) == nullptr || group < other))
          faults << QStringLiteral("%1: group %2 overlaps %3")
                        .arg(where, Describe(group), Describe(other));
    }
  }
  for (const QPushButton* button : window->findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    if (const QString cut = CutCaption(button); !cut.isEmpty())
      faults << where + QStringLiteral(": ") + cut;
  }
  faults << OverlapsAndCuts(window, where);
  faults.removeDuplicates();
  return faults;
}

// The same on every page of every tab widget of the window, each page
// photographed as <name>_<tabs>_<page>.png.
inline QStringList LayoutFaults(QWidget* window, const QString& name) {
  Settle();
  QStringList faults = VisibleFaults(window, name);
  SaveScreenshot(window, name);
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) continue;
    const int shown = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (i == shown || !tabs->isTabEnabled(i)) continue;
      tabs->setCurrentIndex(i);
      Settle();
      const QString page = QStringLiteral("%1_%2_%3").arg(name, tabs->objectName()).arg(i);
      faults << VisibleFaults(window, page);
      SaveScreenshot(window, page);
    }
    tabs->setCurrentIndex(shown);
    Settle();
  }
  faults.removeDuplicates();
  return faults;
}

}  // namespace layout_checks

namespace layout_checks {

inline bool Holds(const QLayout* layout, const QWidget* w) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w || (item->layout() != nullptr && Holds(item->layout(), w))) return true;
  }
  return false;
}

// Controls of a window that no layout places, shown or not: they keep their
// pixels whatever a longer text or a larger font needs. The window, its tab
// pages, its groups and plain frames are looked into; a control that places
// its own parts (a spin field, a scroll area's picture) is not.
inline QStringList PlacedByHand(const QWidget* window, const QString& where) {
  QStringList faults;
  std::function<void(const QWidget*)> visit = [&](const QWidget* parent) {
    for (const QObject* o : parent->children()) {
      const auto* w = qobject_cast<const QWidget*>(o);
      if (w == nullptr || w->isWindow()) continue;
      // A tab widget places its bar and its stack of pages itself.
      if (qobject_cast<const QTabWidget*>(parent)) {
        if (qobject_cast<const QStackedWidget*>(w)) visit(w);
        continue;
      }
      if (parent->layout() == nullptr || !Holds(parent->layout(), w))
        faults << where + QStringLiteral(": ") + Describe(w) + QStringLiteral(" is placed by hand");
      const QMetaObject* kind = w->metaObject();
      if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w) ||
          kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject ||
          w->inherits("IndicatorPanel"))
        visit(w);
    }
  };
  visit(window);
  return faults;
}

}  // namespace layout_checks
