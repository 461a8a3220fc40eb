// What a user could not read in a window: controls of a group that overlap
// each other or its title and frame, and captions cut by their control.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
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
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  if (const auto* l = qobject_cast<const QLabel*>(w))
    if (!l->wordWrap() && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text()))
      text = l->text();
  text.remove(QLatin1Char('&'));
  return text.trimmed().isEmpty() ? QString() : text;
}

// The caption of a button or label wider or taller than its control.
inline QString CutCaption(const QWidget* w) {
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
