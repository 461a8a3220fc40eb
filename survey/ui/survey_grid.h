// The survey table's grid: the key rules of the data columns (a refused
// key becomes a blank after its message, a converted key goes in as its
// conversion), every key typed handed on at once so the window can
// recompute the row while the cell is still being edited, and the window's
// own moves on Enter and Tab.
#pragma once

#include <QColor>
#include <QHeaderView>
#include <functional>

#include "survey/survey_data.h"
#include "widgets/text_grid.h"

// The survey table as the grid shows it: the texts, and the colours the
// row states decide (implausible cells, the grey computed columns).
class SurveyTableModel : public TextTableModel {
  Q_OBJECT

 public:
  SurveyTableModel(Survey* survey, QObject* parent = nullptr);
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  Survey* survey_;
};

class SurveyGrid : public TextGrid {
  Q_OBJECT

 public:
  explicit SurveyGrid(QWidget* parent = nullptr);

  // Called with the current cell on Enter or Tab, after an open editor
  // handed its text to the table; true when the window moved the current
  // cell itself.
  std::function<bool(int column, int row)> enterMove;

  bool handleKey(QKeyEvent* event, QWidget* editor) override;

  // The header cells of the current row and column; the others have the
  // button face.
  static constexpr QColor kCurrentHeaderColor{192, 192, 192};

 signals:
  // The text of the cell being edited, after every key.
  void cellTyped(int column, int row, const QString& text);
  // A key was typed into the table (after its rules).
  void keyTyped();
  // An editor handed its text to the cell (also when the text was already
  // there from the typing).
  void cellCommitted(int column, int row);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  // The current cell's text (in its editor when one is open) without blanks
  // at both ends.
  void trimCurrentCell(QWidget* editor, int column, int row);
  // Types `text` into the cell as if it had been the key.
  void typeInstead(QKeyEvent* event, QWidget* editor, const QString& text);

  bool typing_ = false;
  friend class SurveyDelegate;
  // The text of the cell being edited when its editor opened: Escape puts
  // it back.
  QString original_;
};

// A header of the survey grid painted in its own colours: the button face,
// silver for the section of the current cell.
class SurveyHeader : public QHeaderView {
  Q_OBJECT

 public:
  SurveyHeader(Qt::Orientation orientation, SurveyGrid* grid);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  SurveyGrid* grid_;
};

// The editors of the survey grid: text fields that report every change of
// their text; with the pull-down editors chosen in the settings, drop-down
// date editors for the two dates (typed text as in a plain cell, or a date
// picked in a calendar) and lists for "Cluster", "Team", "Sex", "Oedema"
// and "Measure".
class SurveyDelegate : public GridDelegate {
  Q_OBJECT

 public:
  explicit SurveyDelegate(SurveyGrid* grid);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // The choices of a column's list editor (empty: the column has none).
  static QStringList Choices(int column);

 protected:
  void fillEditor(QWidget* editor, const QModelIndex& index) const override;

 private:
  SurveyGrid* survey_grid_;
};
