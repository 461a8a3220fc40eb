// The visit table's grid: the drop-down date editor, the editors chosen per
// cell (date, decimal spin fields, the two-letter lists) and the keys of
// the measurement and motor-milestone columns, on the grid of widgets/.
#pragma once

#include <QWidget>

#include "widgets/date_text_editor.h"
#include "widgets/text_grid.h"

class QComboBox;
class QLineEdit;

// The drop-down date editor of column 1 (a typed text stays as typed, a
// date picked in the calendar is written as a regional short date); its
// pop-up menu offers "Delete Row".
class VisitDateEditor : public DateTextEditor {
  Q_OBJECT

 public:
  explicit VisitDateEditor(QWidget* parent = nullptr);

 signals:
  void deleteRowRequested();
};

// The visit table's editors: in row 1 and in every row below a row with a
// visit date, column 1 a date editor, columns 3 and 6 decimal spin fields,
// columns 4 and 5 the lists "y"/"n" and "l"/"h"; plain text elsewhere.
class VisitDelegate : public GridDelegate {
  Q_OBJECT

 public:
  explicit VisitDelegate(TextGrid* grid);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

  // The lower-cased choice of a list editor when it is one of its two
  // texts (or empty); nullopt otherwise.
  static std::optional<QString> CheckedChoice(int column, const QString& text);
  // The message of a refused choice (entry 826 or 827).
  static QString RefusedChoiceMessage(int column);

 signals:
  void deleteRowRequested();

 protected:
  void fillEditor(QWidget* editor, const QModelIndex& index) const override;
};

// The visit table's grid: the key rules of the measurement columns, the
// motor-milestone column, the arrow-navigation and no-milestones flags.
class VisitGrid : public TextGrid {
  Q_OBJECT

 public:
  explicit VisitGrid(QWidget* parent = nullptr);

  // The visit table to show, with its column widths.
  void setVisitModel(TextTableModel* model);

  // Set by arrow keys; the next move of the current cell then copies
  // nothing from the row above.
  bool arrowNavigation = false;
  // Set by Enter or Tab in column 10, so that landing in column 11 opens
  // no motor milestones window.
  bool noMilestones = false;

  bool handleKey(QKeyEvent* event, QWidget* editor) override;

 signals:
  // A key is typed into the table (before it takes effect).
  void keyTyped();
  void deleteRowRequested();

 private:
  // Refuses a key of the measurement columns 7 to 10 with the message of
  // entry 825 and types a blank instead; true when refused.
  bool refuseMeasurementKey(QKeyEvent* event, QWidget* editor);

  bool typing_blank_ = false;
};
