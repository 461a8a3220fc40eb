#include "widgets/form_kit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "regional.h"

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

QString QtDateFormat(const QString& strftimePattern) {
  QString format;
  bool day = false;
  bool month = false;
  bool year = false;
  for (qsizetype i = 0; i < strftimePattern.size(); ++i) {
    const QChar c = strftimePattern[i];
    if (c == QLatin1Char('%') && i + 1 < strftimePattern.size()) {
      switch (strftimePattern[++i].toLatin1()) {
        case 'd':
          format += "dd", day = true;
          break;
        case 'e':
          format += "d", day = true;
          break;
        case 'm':
          format += "MM", month = true;
          break;
        case 'b':
        case 'h':
          format += "MMM", month = true;
          break;
        case 'B':
          format += "MMMM", month = true;
          break;
        case 'Y':
          format += "yyyy", year = true;
          break;
        case 'y':
          format += "yy", year = true;
          break;
        case 'a':
          format += "ddd";
          break;
        case 'A':
          format += "dddd";
          break;
        case '%':
          format += '%';
          break;
        default:
          break;  // nothing a date picker can show
      }
    } else if (c.isLetter()) {
      format += QLatin1Char('\'') + c + QLatin1Char('\'');
    } else if (c == QLatin1Char('\'')) {
      format += "''";
    } else {
      format += c;
    }
  }
  if (!(day && month && year)) return QStringLiteral("yyyy-MM-dd");
  return format;
}
