#include "widgets/form_kit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "common/dates.h"
#include "common/regional.h"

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
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Window, background);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}
