// Editing the visit table: keys, editors, copying from the row above, typed
// dates and the row commands.
#include <QClipboard>
#include <QComboBox>
#include <QScrollBar>
#include <QTabWidget>

#include "assessment_gui_support.h"
#include "widgets/form_kit.h"

namespace assessment_test {
namespace {

// Drives the visit table by keys, clicks, editors and menu actions, then reads the outcome back
// through cell texts, labels and the save state. The fixture opens the window and gives the grid
// the focus, so a test only has to choose the current cell before it types. Cells are named by
// column first, then row, and visits start at row 1. An expected message is queued in dialogs
// before the key or action that raises it. Where saveEnabled() is to prove that a command changed
// the data, the unsaved flag is cleared shortly before that command.
class VisitEditingTest : public AssessmentTest {
 protected:
  void SetUp() override {
    AssessmentTest::SetUp();
    open();
    grid()->setFocus();
  }
  // Opens the editor of a cell as a double click does.
  template <typename Editor>
  Editor* editCell(int column, int row) {
    window->setCurrentVisitCell(column, row);
    grid()->edit(grid()->textModel()->cellIndex(column, row));
    Settle();
    // A wrong kind of editor makes the cast null. The expectation records that but does not end
    // the test, so a caller has to check the pointer before using it.
    auto* editor = qobject_cast<Editor*>(grid()->gridDelegate()->openEditor());
    EXPECT_NE(editor, nullptr) << column << "," << row;
    return editor;
  }
  // Fills rows from 1 downwards without gaps, overwriting the visit that the window opens with.
  // Only date and weight are written. Dates go in as plain text, so a test may pass them unsorted
  // or repeated.
  void putVisits(const std::vector<std::pair<const char*, const char*>>& visits) {
    int row = 1;
    for (const auto& [date, kg] : visits) {
      commitCell(VisitColumn::kDate, row, date);
      commitCell(VisitColumn::kWeight, row, kg);
      ++row;
    }
  }
};

TEST_F(VisitEditingTest, LettersInTheMeasurementColumnsAreRefusedAndLeaveBlanks) {
  window->setCurrentVisitCell(VisitColumn::kMuac, 1);
  // Each of the five letters raises its own message, hence five queued expectations for "abcde".
  for (int i = 0; i < 5; ++i) dialogs.expectInform(Lang(825));
  typeKeys("abcde");
  pressKey(Qt::Key_Return);
  // Every refused letter leaves one blank behind, and Return does not trim them: five letters,
  // five blanks.
  EXPECT_EQ(cell(VisitColumn::kMuac, 1), "     ");
  EXPECT_EQ(grid()->currentTableColumn(), VisitColumn::kMuac + 1);
  EXPECT_TRUE(grid()->hasFocus());

  // Numbers with either separator pass.
  typeKeys("12,5");
  pressKey(Qt::Key_Tab);
  // The comma is kept as typed and not turned into a point.
  EXPECT_EQ(cell(VisitColumn::kMuac + 1, 1), "12,5");
  // Other columns take any text.
  window->setCurrentVisitCell(VisitColumn::kObserver, 1);
  typeKeys("Nurse A");
  pressKey(Qt::Key_Return);
  EXPECT_EQ(cell(VisitColumn::kObserver, 1), "Nurse A");
}

TEST_F(VisitEditingTest, ATypedDateIsNormalisedWhenTheCellIsLeft) {
  window->setCurrentVisitCell(VisitColumn::kDate, 2);
  // Five digits are read as day 1, month 01, year 05. The missing leading zero and the dots are
  // put in when Return leaves the cell.
  typeKeys("10105");
  pressKey(Qt::Key_Return);
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "01.01.05");
  EXPECT_EQ(grid()->currentTableColumn(), VisitColumn::kObserver);
  // Read as 2005, before the birth in February 2005.
  EXPECT_EQ(label("AgeText")->text(), Lang(824));
}

TEST_F(VisitEditingTest, ClickingBelowAVisitCopiesTheDateAndTheClickedMeasurement) {
  commitCell(VisitColumn::kWeight, 1, "8.4");
  // One click fills two cells of row 2, the date and the clicked weight. The length was not
  // clicked, so it stays empty although row 1 has one.
  clickCell(VisitColumn::kWeight, 2);
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "17.02.2006");
  EXPECT_EQ(cell(VisitColumn::kWeight, 2), "8.4");
  EXPECT_EQ(cell(VisitColumn::kLength, 2), "");
  // The observer column is no measurement, so this click brings down the date alone.
  clickCell(VisitColumn::kObserver, 3);
  EXPECT_EQ(cell(VisitColumn::kDate, 3), "17.02.2006");
  EXPECT_EQ(cell(VisitColumn::kWeight, 3), "");
  // The scroll bar's value is the number of the current row.
  EXPECT_EQ(get<QScrollBar>("ScrollBar1")->value(), 3);
  // Each row copies from the one right above it.
  clickCell(VisitColumn::kLength, 3);
  // Row 2 has no length yet, so there is nothing to copy into row 3, even though row 1 holds one.
  // The click in row 2 below then fetches it from row 1.
  EXPECT_EQ(cell(VisitColumn::kLength, 3), "");
  clickCell(VisitColumn::kLength, 2);
  EXPECT_EQ(cell(VisitColumn::kLength, 2), cell(VisitColumn::kLength, 1));
  // Puts the current cell back in row 3, so that the Down key lands in row 4.
  clickCell(VisitColumn::kObserver, 3);

  // Moving with the arrow keys copies nothing.
  pressKey(Qt::Key_Down);
  EXPECT_EQ(grid()->currentTableRow(), 4);
  EXPECT_EQ(cell(VisitColumn::kDate, 4), "");
  // The same row takes the date once it is clicked, which shows that it was the arrow key, not the
  // row, that left it empty.
  clickCell(VisitColumn::kObserver, 4);
  EXPECT_EQ(cell(VisitColumn::kDate, 4), "17.02.2006");

  // Nor does moving the scroll bar beside the table.
  get<QScrollBar>("ScrollBar1")->setValue(9);
  EXPECT_EQ(grid()->currentTableRow(), 9);
  // The jump runs from row 4 to row 9. Neither the rows passed over nor the row reached may
  // receive a date.
  for (int r = 5; r <= 9; ++r) EXPECT_EQ(cell(VisitColumn::kDate, r), "") << r;
}

TEST_F(VisitEditingTest, EnterInTheMilestoneColumnGoesToTheNextVisitDate) {
  window->setCurrentVisitCell(VisitColumn::kMilestones, 1);
  pressKey(Qt::Key_Return);
  EXPECT_EQ(grid()->currentTableColumn(), VisitColumn::kDate);
  EXPECT_EQ(grid()->currentTableRow(), 2);
  // Unlike the arrow keys, Return out of the milestone column does copy the date from the row
  // above.
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "17.02.2006");
  // Tab from the last measurement lands in the milestone column.
  window->setCurrentVisitCell(VisitColumn::kSsf, 2);
  pressKey(Qt::Key_Tab);
  EXPECT_EQ(grid()->currentTableColumn(), VisitColumn::kMilestones);
  EXPECT_FALSE(grid()->noMilestones);
}

TEST_F(VisitEditingTest, TheOedemaAndMeasureListsTakeOnlyTheirTwoLetters) {
  window->setCurrentVisitCell(VisitColumn::kOedema, 1);
  typeKeys("x");
  ASSERT_NE(qobject_cast<QComboBox*>(grid()->gridDelegate()->openEditor()), nullptr);
  // Queued only now because a list checks its text when the cell is left, not letter by letter as
  // the measurement columns do.
  dialogs.expectInform(Lang(826));
  pressKey(Qt::Key_Return);
  auto* list = qobject_cast<QComboBox*>(grid()->gridDelegate()->openEditor());
  ASSERT_NE(list, nullptr);  // still open, emptied
  EXPECT_EQ(list->currentText(), "");
  // The refused letter never reached the cell, which keeps its old value.
  EXPECT_EQ(cell(VisitColumn::kOedema, 1), "n");
  // A capital is accepted and stored in lower case.
  typeKeys("Y");
  pressKey(Qt::Key_Return);
  EXPECT_EQ(cell(VisitColumn::kOedema, 1), "y");
  // With oedema the weight-for-age score is blanked.
  EXPECT_EQ(cell(VisitColumn::kWaz, 1), "");

  window->setCurrentVisitCell(VisitColumn::kMeasure, 1);
  typeKeys("q");
  dialogs.expectInform(Lang(827));
  // Tab runs the same check as Return. After the refusal the list is still open, so the "h" goes
  // straight into it.
  pressKey(Qt::Key_Tab);
  typeKeys("h");
  pressKey(Qt::Key_Tab);
  EXPECT_EQ(cell(VisitColumn::kMeasure, 1), "h");

  // A pick from the list goes into the cell at once.
  auto* measure = editCell<QComboBox>(VisitColumn::kMeasure, 1);
  ASSERT_NE(measure, nullptr);
  SaveScreenshot(window, "assessment_measure_list");
  measure->setCurrentIndex(0);
  // Qt emits textActivated only for a choice made by the user, not for setCurrentIndex(), so the
  // test has to emit it. The cell is then read without committing the editor.
  emit measure->textActivated(measure->currentText());
  EXPECT_EQ(cell(VisitColumn::kMeasure, 1), "l");
}

TEST_F(VisitEditingTest, EditorsDependOnTheRowAbove) {
  // Row 2 lies right below the dated row 1, which is what earns it the date editor.
  EXPECT_NE(editCell<VisitDateEditor>(VisitColumn::kDate, 2), nullptr);
  grid()->commitEditing();
  EXPECT_NE(editCell<DecimalSpinField>(VisitColumn::kLength, 1), nullptr);
  grid()->commitEditing();
  // Row 3 lies below a row without date: plain text.
  auto* plain = editCell<QLineEdit>(VisitColumn::kDate, 3);
  ASSERT_NE(plain, nullptr);
  // A date editor has a line edit of its own, so finding a QLineEdit proves little. The parent
  // shows that this one is not the inner field of a date editor.
  EXPECT_EQ(qobject_cast<VisitDateEditor*>(plain->parentWidget()), nullptr);
  grid()->commitEditing();
}

TEST_F(VisitEditingTest, TheDatePickerAndTheSpinButtonsChangeTheCellAtOnce) {
  auto* date = editCell<VisitDateEditor>(VisitColumn::kDate, 1);
  ASSERT_NE(date, nullptr);
  date->showCalendar();
  Settle();
  auto* calendar = FindChild<QWidget>(date, "dateCalendar");
  ASSERT_NE(calendar, nullptr);
  EXPECT_TRUE(calendar->isVisible());
  SaveScreenshot(calendar, "assessment_visit_date_calendar");
  date->pickDate(QDate(2006, 1, 10));
  EXPECT_FALSE(calendar->isVisible());
  // Cell and age label are both checked before commitEditing(), since a picked day must not wait
  // for the editor to close.
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "10.01.2006");
  EXPECT_EQ(label("AgeText")->text(), "Age: 0 yr, 10 mo (10 mo)");
  grid()->commitEditing();

  auto* weight = editCell<DecimalSpinField>(VisitColumn::kWeight, 1);
  ASSERT_NE(weight, nullptr);
  weight->buttons()->upButton()->click();
  // The spin button's new value is in the cell while the editor is still open.
  EXPECT_EQ(cell(VisitColumn::kWeight, 1), "9.1");
  SaveScreenshot(window, "assessment_weight_editor");
  EXPECT_EQ(cell(VisitColumn::kWaz, 1),
            FormatPadded(5, 2, CalcRecord.z[Indicator::Waz]));  // row 1 was the last computed
}

TEST_F(VisitEditingTest, ARecomputationLeavesWhatIsBeingTypedAlone) {
  window->setCurrentVisitCell(VisitColumn::kObserver, 1);
  typeKeys("AB");
  auto* editor = qobject_cast<QLineEdit*>(grid()->gridDelegate()->openEditor());
  ASSERT_NE(editor, nullptr);
  // Both refresh paths run while the editor is open. Neither may close it or put the cell's stored
  // text back into it.
  window->showCurrentVisit();
  window->computeIndicators();
  EXPECT_EQ(editor->text(), "AB");
  pressKey(Qt::Key_Escape);  // Escape drops the typing
  EXPECT_EQ(cell(VisitColumn::kObserver, 1), "");
}

TEST_F(VisitEditingTest, InsertingAtRowThreeOfFiveMovesTheLaterVisitsDown) {
  putVisits({{"01.01.2005", "7"},
             {"01.02.2005", "7.5"},
             {"01.03.2005", "8"},
             {"01.04.2005", "8.5"},
             {"01.05.2005", "9"}});
  window->setUnsavedChanges(false);
  window->setCurrentVisitCell(VisitColumn::kWeight, 3);
  // The command works on the current row, 3. The new row takes its date from row 2 and has no
  // weight, while old rows 3 and 5 become 4 and 6.
  action("InsertRow")->trigger();
  EXPECT_EQ(cell(VisitColumn::kDate, 3), "01.02.2005");
  EXPECT_EQ(cell(VisitColumn::kWeight, 3), "");
  EXPECT_EQ(cell(VisitColumn::kWeight, 4), "8");
  EXPECT_EQ(cell(VisitColumn::kWeight, 6), "9");
  EXPECT_TRUE(saveEnabled());

  // The menu's Delete line takes it out again.
  window->setUnsavedChanges(false);
  // Row 3 is still current, so the inserted row is the one removed.
  action("DeleteLine")->trigger();
  EXPECT_EQ(cell(VisitColumn::kWeight, 3), "8");
  EXPECT_EQ(cell(VisitColumn::kWeight, 5), "9");
  // Inserting and deleting leave the table's length at 98. Header sections count from 0, so
  // section 97 carries the number 98.
  EXPECT_EQ(grid()->model()->rowCount(), 98);
  EXPECT_EQ(grid()->model()->headerData(97, Qt::Vertical).toString(), "98");
  EXPECT_TRUE(saveEnabled());
}

TEST_F(VisitEditingTest, TheDateEditorsPopUpDeletesItsRow) {
  putVisits({{"01.01.2005", "7"}, {"01.02.2005", "7.5"}, {"01.03.2005", "8"}});
  auto* date = editCell<VisitDateEditor>(VisitColumn::kDate, 2);
  ASSERT_NE(date, nullptr);
  // The text is still uncommitted when the row goes. It must not end up in the visit that moves up
  // into row 2.
  date->lineEdit()->setText("typed, then deleted");
  emit date->deleteRowRequested();
  Settle();
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "01.03.2005");
  EXPECT_EQ(grid()->model()->rowCount(), 98);
}

// Two visits of one day both stay, in the order typed, and the grid shows
// their dates as it shows an unreadable one.
TEST_F(VisitEditingTest, SortingKeepsEveryVisitInDateOrderAndMarksARepeatedDate) {
  // The birth has to precede the visits of 2004, or the z-scores expected below could not be
  // computed.
  setBirth(QDate(2003, 6, 1));
  putVisits({{"05.03.2004", "7"}, {"01.02.2004", "6.5"}, {"05.03.2004", "7.2"}});
  TextTableModel* model = grid()->textModel();
  // An invalid variant from the model means that the cell carries no mark.
  auto background = [&](int row) {
    return model->data(model->cellIndex(VisitColumn::kDate, row), Qt::BackgroundRole);
  };
  auto tip = [&](int row) {
    return model->data(model->cellIndex(VisitColumn::kDate, row), Qt::ToolTipRole).toString();
  };
  // Marked as soon as the second one is typed.
  EXPECT_EQ(background(1), QVariant(QBrush(kUnreadableColour)));
  EXPECT_TRUE(tip(1).startsWith("Visit 3 has the same date")) << tip(1).toStdString();

  action("SortTable")->trigger();
  // The two visits of 05.03.2004 compare equal, so the weights tell them apart: 7 was typed before
  // 7.2 and must stay before it.
  const char* expected[][2] = {{"01.02.2004", "6.5"}, {"05.03.2004", "7"}, {"05.03.2004", "7.2"}};
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(cell(VisitColumn::kDate, r), expected[r - 1][0]) << r;
    EXPECT_EQ(cell(VisitColumn::kWeight, r), expected[r - 1][1]) << r;
    EXPECT_FALSE(cell(VisitColumn::kWaz, r).isEmpty()) << r;
  }
  EXPECT_EQ(cell(VisitColumn::kDate, 4), "");
  EXPECT_FALSE(background(1).isValid());
  EXPECT_EQ(background(2), QVariant(QBrush(kUnreadableColour)));
  EXPECT_EQ(background(3), QVariant(QBrush(kUnreadableColour)));
  // Each tip names the other row of the pair, so after sorting rows 2 and 3 point at one another.
  EXPECT_TRUE(tip(2).startsWith("Visit 3 has the same date")) << tip(2).toStdString();
  EXPECT_TRUE(tip(3).startsWith("Visit 2 has the same date")) << tip(3).toStdString();
  SaveScreenshot(window, "visit_table_repeated_date");

  // Corrected, the mark goes.
  commitCell(VisitColumn::kDate, 3, "05.04.2004");
  // Only row 3 was edited, yet the mark on row 2 has to go too, because it depended on that row's
  // date.
  EXPECT_FALSE(background(2).isValid());

  commitCell(VisitColumn::kDate, 4, "March 5");
  // Sorting reports the date it cannot read by its text. The visit is kept in its place below the
  // readable ones.
  dialogs.expectInform("March 5");
  action("SortTable")->trigger();
  EXPECT_EQ(cell(VisitColumn::kDate, 4), "March 5");
  EXPECT_EQ(cell(VisitColumn::kDate, 1), "01.02.2004");
}

// A clinical note belongs to its visit: sorting, inserting, deleting and the
// removal of empty rows on saving take each note along with its visit.
TEST_F(VisitEditingTest, NotesStayWithTheirVisitsThroughEveryRowCommand) {
  setBirth(QDate(2003, 6, 1));
  putVisits({{"20.06.2004", "8"}, {"20.05.2004", "7.5"}, {"20.07.2004", "8.4"}});
  auto* noteGrid = get<TextGrid>("NoteTable");
  TextTableModel* notes = noteGrid->textModel();
  auto typeNote = [&](int row, const QString& text) {
    // A failed assertion inside a lambda leaves only the lambda; the test itself goes on.
    ASSERT_TRUE(notes->setData(notes->cellIndex(kNoteColumn, row), text, Qt::EditRole));
  };
  // What the note table shows, row by row, beside the visit dates.
  auto shown = [&] {
    auto note = [&](int r) {
      return notes->data(notes->cellIndex(kNoteColumn, r), Qt::DisplayRole).toString();
    };
    // The listing ends at the last row with a date or a note. Empty rows before it are kept, so a
    // gap shows up as a lone blank between two bars.
    int last = 0;
    for (int r = 1; r < window->visitTable().rowCount(); ++r)
      if (!cell(VisitColumn::kDate, r).isEmpty() || !note(r).isEmpty()) last = r;
    QStringList rows;
    for (int r = 1; r <= last; ++r) rows << cell(VisitColumn::kDate, r) + " " + note(r);
    return rows.join(u'|');
  };
  typeNote(1, "fever");
  typeNote(2, "well");
  typeNote(3, "rash");

  action("SortTable")->trigger();
  EXPECT_EQ(shown(), "20.05.2004 well|20.06.2004 fever|20.07.2004 rash");

  window->setCurrentVisitCell(VisitColumn::kWeight, 2);
  action("InsertRow")->trigger();
  // The inserted row has copied the date above it but no note, hence the entry that ends in a
  // blank.
  EXPECT_EQ(shown(), "20.05.2004 well|20.05.2004 |20.06.2004 fever|20.07.2004 rash");
  commitCell(VisitColumn::kDate, 2, "01.06.2004");
  commitCell(VisitColumn::kWeight, 2, "7.8");
  typeNote(2, "check");

  window->setCurrentVisitCell(VisitColumn::kWeight, 1);
  action("DeleteRow")->trigger();
  EXPECT_EQ(shown(), "01.06.2004 check|20.06.2004 fever|20.07.2004 rash");
  EXPECT_EQ(noteGrid->model()->rowCount(), grid()->model()->rowCount());

  // An empty row between the visits is removed on saving.
  window->setCurrentVisitCell(VisitColumn::kWeight, 2);
  action("InsertLine")->trigger();
  // Inserting fills in the date from above, so it is cleared here to get a row that is really
  // empty.
  commitCell(VisitColumn::kDate, 2, "");
  EXPECT_EQ(shown(), "01.06.2004 check| |20.06.2004 fever|20.07.2004 rash");
  typeInto(edit("FamilyName"), "Ortiz");
  ASSERT_TRUE(window->saveChild());
  EXPECT_EQ(shown(), "01.06.2004 check|20.06.2004 fever|20.07.2004 rash");
  const std::optional<ChildRecord> child = stored("Ortiz  ");
  ASSERT_TRUE(child.has_value());
  QStringList saved;
  // The stored record is compared as well, since the notes could look right in the table and still
  // be saved with the wrong visit.
  for (const VisitRecord& v : child->visits)
    saved << v[VisitField::visit_date] + " " + v[VisitField::clinical_note];
  EXPECT_EQ(saved.join(u'|'), "01.06.2004 check|20.06.2004 fever|20.07.2004 rash");

  get<QTabWidget>("LowerTabs")->setCurrentIndex(1);
  SaveScreenshot(window, "assessment_notes_follow_their_visits");
}

TEST_F(VisitEditingTest, CopyPasteAndDeleteWorkOnTabSeparatedCells) {
  commitCell(VisitColumn::kWeight, 1, "8.1");
  VisitGrid* g = grid();
  TextTableModel* m = g->textModel();
  g->selectionModel()->select(
      QItemSelection(m->cellIndex(VisitColumn::kWeight, 1), m->cellIndex(VisitColumn::kMeasure, 1)),
      QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
  // Tabs separate the three cells, and the row ends with CR LF even though it is the only one.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "8.1\tn\tl\r\n");
  window->setUnsavedChanges(false);
  // Pasting starts at the current cell and spreads to the right, so weight, oedema and measure of
  // row 5 are filled.
  window->setCurrentVisitCell(VisitColumn::kWeight, 5);
  QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(cell(VisitColumn::kWeight, 5), "8.1");
  EXPECT_EQ(cell(VisitColumn::kMeasure, 5), "l");
  EXPECT_TRUE(saveEnabled());
  QTest::keyClick(g, Qt::Key_Delete);
  EXPECT_EQ(cell(VisitColumn::kWeight, 5), "");
  EXPECT_EQ(cell(VisitColumn::kOedema, 5), "n");  // only the current cell was selected
}

}  // namespace
}  // namespace assessment_test
