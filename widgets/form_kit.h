// Small makers for the controls a widget or window places by hand, each
// giving the control its object name and pixel geometry, and the setting up
// of a date picker, which a form cannot hold (the display format is the
// regional one).
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QDateEdit;
class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& text,
                        const QRect& geometry, bool checked = false);
QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title,
                     const QRect& geometry);
QDateEdit* MakeDatePicker(QWidget* parent, const QString& name, const QRect& geometry);

// A calendar pop-up, the regional short date, and years from 100 on (the
// up-down of the year still goes below).
void SetUpDatePicker(QDateEdit* picker);

// A background of its own, in every state of the window.
void Paint(QWidget* widget, const QColor& background);
