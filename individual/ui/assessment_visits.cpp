// The assessment window's visits: the current visit's indicators, the
// growth chart and the motor milestones of the visits, and the row
// commands of the visit table.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <cmath>

#include "charts/chart_code.h"
#include "charts/chart_source.h"
#include "charts/growth_chart_window.h"
#include "common/clock.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/engine_defaults.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/settings.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "individual/ui/archive_window.h"
#include "individual/ui/assessment_options_window.h"
#include "individual/ui/assessment_window.h"
#include "individual/ui/search_window.h"
#include "individual/ui/visit_grid.h"
#include "milestones/ui/milestones_window.h"
#include "ui_assessment_window.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

// Row r of the note table belongs to row r of the visit table, and this brings the date of each
// visit over to its note. Note rows below the last visit row get an empty date. Cells that already
// hold the right text are left alone, so a call that finds nothing to change writes nothing.
void AssessmentWindow::showNoteDates() {
  for (int r = 1; r < notes_.rowCount(); ++r) {
    const QString date = r < visits_.rowCount() ? visits_.text(VisitColumn::kDate, r) : QString();
    if (notes_.text(kNoteDateColumn, r) != date) noteModel_->setText(kNoteDateColumn, r, date);
  }
}

// For commands that move rows or hand the visits on: a text still in an open editor must reach its
// cell first, or it would be missing from the table the command works on.
void AssessmentWindow::commitEditing() {
  ui_->VisitTable->commitEditing();
  ui_->NoteTable->commitEditing();
}

// Read from the form at every call, so the computation follows the controls without a copy to keep
// in step. With girl unchecked the sex is 'm'. The picker's date is passed on even when the birth
// date is ticked as unknown; birth_unknown tells the two cases apart.
VisitContext AssessmentWindow::visitContext() const {
  VisitContext context;
  context.sex = ui_->girl->isChecked() ? 'w' : 'm';
  context.birth = birthdate->date();
  context.birth_unknown = DOBunknown->isChecked();
  return context;
}

void AssessmentWindow::showCurrentVisit() {
  // While a child is being loaded the form is half filled; onActivated clears the flag and then
  // calls this method once for the whole.
  if (LoadingChild) return;
  // Set before anything is computed; showIndicators also picks the name of the reference by it.
  ReferenceSelector = Reference;
  const int row = currentVisitRow();
  const VisitContext context = visitContext();

  // 9-character dates are repaired in place; any other unreadable text
  // stays as typed and gives an unknown age.
  const QString text = visits_.text(VisitColumn::kDate, row);
  std::optional<QDate> visit = ReadVisitDate(text);
  if (!visit && text.size() == 9) {
    if (const std::optional<QString> repaired = RepairNineCharacterDate(text)) {
      visitModel_->setText(VisitColumn::kDate, row, *repaired);
      visit = ReadVisitDate(*repaired);
    }
  }
  // Taken after the repair above, so that the age comes from the repaired date now in the row.
  const VisitRowInputs inputs = EngineInputsFromVisitRow(visits_, row, BirthOf(context));
  CalcRecord.age_days = inputs.age_days;
  FillMeasurements(inputs);
  CalcRecord.sex = context.sex;
  CalcRecord.birth_day = static_cast<uint16_t>(context.birth.day());
  CalcRecord.birth_month = static_cast<uint16_t>(context.birth.month());
  CalcRecord.birth_year = static_cast<uint16_t>(context.birth.year());
  if (visit) {
    CalcRecord.visit_day = static_cast<uint16_t>(visit->day());
    CalcRecord.visit_month = static_cast<uint16_t>(visit->month());
    CalcRecord.visit_year = static_cast<uint16_t>(visit->year());
  }
  CalculateIndicators();
  // The table's computation ends at a visit date it cannot read: the rows
  // below get no z-scores there, and the panel shows what the row shows.
  for (int r = 1; r < row; ++r) {
    if (HasVisitDate(visits_, r) && !ReadVisitDate(visits_.text(VisitColumn::kDate, r))) {
      // Replaces what CalculateIndicators has just stored, so it stands between that call and
      // showIndicators. With the cursor in row 4 and an unreadable date in row 2, row 4 shows no
      // z-scores. The loop ends before the current row, whose own date was dealt with above.
      CalcRecord.z = IndicatorArray<double>::Filled(ZScoreNotComputed);
      CalcRecord.pct = {};
      break;
    }
  }
  showIndicators();

  computeIndicators();
  setUnsavedChanges(true);
  // Ends a pending arrow move: the next cell entered may copy from the row above again.
  ui_->VisitTable->arrowNavigation = false;
}

// Draws from CalcRecord and ReferenceSelector as they stand and computes nothing, so both must be
// set for the current visit before the call.
void AssessmentWindow::showIndicators() {
  ui_->Indicators->show(CalcRecord);
  // The right-hand panel by the same rules.
  const struct {
    PercentileBar* bar;
    QLabel* percentile;
    QLabel* z;
    Indicator indicator;
  } further[] = {
      {ui_->AdditionalBar1, ui_->AdditionalPercentile1, ui_->AdditionalZ1, Indicator::Muacz},
      {ui_->AdditionalBar2, ui_->AdditionalPercentile2, ui_->AdditionalZ2, Indicator::Hcz},
      {ui_->AdditionalBar3, ui_->AdditionalPercentile3, ui_->AdditionalZ3, Indicator::Tsfz},
      {ui_->AdditionalBar4, ui_->AdditionalPercentile4, ui_->AdditionalZ4, Indicator::Ssfz},
  };
  for (const auto& line : further) {
    const double z = CalcRecord.z[line.indicator];
    const double pct = CalcRecord.pct[line.indicator];
    DrawSign(line.bar, pct);
    LabelColor(line.z, line.bar, z);
    // Beyond three standard deviations no percentile is given: a z of -3.2 shows NA, a z of
    // exactly -3 still shows its number.
    line.percentile->setText(std::fabs(z) > 3 ? QStringLiteral("NA") : FormatPadded(3, 1, pct));
  }
  AgeLabel(AgeText, ui_->Indicators->bmiValue(), ui_->Indicators->caption(Indicator::Haz),
           ui_->Indicators->caption(Indicator::Whz));
  ui_->Indicators->caption(Indicator::Baz)->setText(LangOr(LangText::BmiForAgeRow));
  ui_->ReferenceLabel->setText(ReferenceSelector == kReferenceNchs
                                   ? LangOr(LangText::NchsName)
                                   : LangOr(LangText::GrowthStandardName));
}

namespace {

// What the growth chart reads from this window while it draws. A child
// object, so the chart learns when the window goes away.
class AssessmentChartSource : public QObject, public ChartVisitSource {
 public:
  explicit AssessmentChartSource(AssessmentWindow* window) : QObject(window), window_(window) {}
  // While the window is being destroyed (before its children go), the
  // chart sees no visits.
  const TextTable& visitTable() const override {
    // Static because the method returns a reference, which must stay valid after the call.
    static const TextTable kNone;
    return window_ ? window_->visitTable() : kNone;
  }
  int currentRow() const override { return window_ ? window_->currentVisitRow() : 1; }
  QDate birthDate() const override {
    // A null date stands for an unknown birth date as well as for a window that is gone.
    return !window_ || window_->birthDateUnknown() ? QDate() : window_->birthDate();
  }

 private:
  // Turns null by itself when the window is destroyed; the tests in the methods above rest on
  // that.
  QPointer<AssessmentWindow> window_;
};

}  // namespace

// Fills a request from the visit under the cursor and hands it to the chart window. The chart gets
// its own copy of the record, and later visits are read through the chart source.
void AssessmentWindow::openGrowthChart(Indicator indicator) {
  ChartRequest request;
  request.reference = Reference;
  const int row = currentVisitRow();
  // Compared as a whole and in lower case. Under the growth standard "l" passes false to
  // IndicatorCode, while "h" or an empty cell passes true; under NCHS the argument is true
  // whatever the cell holds.
  const QString measure = visits_.text(VisitColumn::kMeasure, row).trimmed();
  // Weight-for-length only for a lying child under the growth standard.
  request.code = IndicatorCode(
      indicator, measure != QLatin1String("l") || request.reference == kReferenceNchs);
  const VisitContext context = visitContext();
  const VisitRowInputs inputs = EngineInputsFromVisitRow(visits_, row, BirthOf(context));
  // A reference into the request, so the lines below change the chart's copy and leave CalcRecord
  // as it is.
  CalcRecordData& record = request.record;
  record = CalcRecord;
  record.sex = context.sex;
  record.age_days = inputs.age_days;
  record.weight_g = inputs.weight_g;
  record.height_x1000 = inputs.height_x1000;
  record.measured = inputs.measured;
  // An empty cell keeps the position copied from CalcRecord.
  if (!measure.isEmpty()) record.position = measure.at(0).toLatin1();
  request.mode = "multi";
  request.activeModule = "ia";
  // Made at the first chart and used again for later ones. The cast below requires that nothing
  // but an AssessmentChartSource is ever stored in chartSource_.
  if (chartSource_ == nullptr) chartSource_ = new AssessmentChartSource(this);
  request.visits = static_cast<AssessmentChartSource*>(chartSource_);
  OpenGrowthChart(request);
  if (QListWidgetItem* item = ui_->ListBox1->currentItem(); item && item->isSelected())
    setWindowTitle(LangOr(LangText::AssessmentTitle) + u' ' + item->text());
  ui_->LowerTabs->setCurrentIndex(0);
}

// Writes the columns straight into visits_, past the model, so the EditScope has to live until
// they are filled.
void AssessmentWindow::computeIndicators() {
  ReferenceSelector = Reference;
  const TextTableModel::EditScope edit(*visitModel_);
  ComputeIndicatorColumns(visits_, visitContext());
}

// Runs when the user moves to a cell: copy from the row above, put the dates in order, then
// compute. Moves made by the program are held back by filling(), so they neither copy nor compute.
void AssessmentWindow::visitCellEntered(int column, int row) {
  if (filling()) return;
  {
    const TextTableModel::EditScope edit(*visitModel_);
    // An arrow key is for looking around and copies nothing; the flag is used up by this one move.
    if (ui_->VisitTable->arrowNavigation) {
      ui_->VisitTable->arrowNavigation = false;
    } else {
      CopyFromRowAbove(visits_, column, row);
    }
    NormaliseVisitDates(visits_);
  }
  if (HasVisitDate(visits_, row)) showCurrentVisit();
  // Landing in column 11 uses up the flag that Enter or Tab in column 10
  // set.
  if (column == VisitColumn::kMilestones) {
    if (!ui_->VisitTable->noMilestones) openMotorMilestones();
    ui_->VisitTable->noMilestones = false;
  }
  // Setting the bar would otherwise call its valueChanged handler, which sets the cell again.
  const Filling filling(*this);
  ui_->ScrollBar1->setValue(row);
}

namespace {

// What the motor milestones window reads and writes here. A child object,
// so that it goes with the window.
class AssessmentMilestoneHost : public QObject, public MilestoneVisitHost {
 public:
  // Holds a plain reference, so its methods may be called only while the window is whole.
  explicit AssessmentMilestoneHost(AssessmentWindow* window) : QObject(window), window_(*window) {}
  TextTable& visitTable() override { return window_.visitTable(); }
  int currentRow() const override { return window_.currentVisitRow(); }
  QDate birthDate() const override {
    return window_.birthDateUnknown() ? QDate() : window_.birthDate();
  }
  void milestonesChanged() override {
    TextTable& visits = window_.visitTable();
    // The summaries go straight into the table, rows without a date keeping theirs;
    // visitTableChanged then lets the grid know.
    for (int r = 1; r < visits.rowCount(); ++r)
      if (HasVisitDate(visits, r))
        visits.setText(VisitColumn::kMilestones, r, MilestoneSummary(visits, r));
    window_.visitTableChanged();
    window_.setUnsavedChanges(true);
  }

 private:
  AssessmentWindow& window_;
};

}  // namespace

void AssessmentWindow::openMotorMilestones() {
  commitEditing();
  if (milestoneHost_ == nullptr) milestoneHost_ = new AssessmentMilestoneHost(this);
  OpenMotorMilestones(static_cast<AssessmentMilestoneHost*>(milestoneHost_), this);
}

// Both tables go to InsertVisitRow, because a note belongs to its visit by row number alone. The
// edit ends with the inner block, before showCurrentVisit opens an edit of its own.
void AssessmentWindow::insertVisitRow() {
  commitEditing();
  {
    const TablesEdit edit(*this);
    InsertVisitRow(visits_, notes_, currentVisitRow());
  }
  showCurrentVisit();  // the panel shows the new row, not the visit moved down
  setUnsavedChanges(true);
}

void AssessmentWindow::deleteVisitRow() {
  commitEditing();
  // Column and row are kept from before the edit, during which the grid's cursor may move.
  const int column = currentVisitColumn();
  const int row = currentVisitRow();
  {
    const TablesEdit edit(*this);
    DeleteVisitRow(visits_, notes_, row);
  }
  // If the last row was deleted the cursor moves up: row 9 with nine rows left, counting row 0,
  // becomes row 8.
  setCurrentVisitCell(column, std::min(row, visits_.rowCount() - 1));
  showCurrentVisit();  // the panel shows the visit that moved up
  setUnsavedChanges(true);
}

void AssessmentWindow::sortVisitsByDate() {
  commitEditing();
  SortOutcome outcome;
  {
    const TablesEdit edit(*this);
    outcome = ::SortString(visits_, notes_);
  }
  if (!outcome.sorted) {
    Dialogs::Inform(LangOr(LangText::InvalidDate).arg(outcome.unreadable), Dialogs::Icon::Critical);
    return;
  }
  // The cursor follows the visit it was on, and the panel shows that visit.
  const int row = currentVisitRow();
  // movedTo is indexed by the old row and gives the new one; 0 means there is no place to follow
  // to. If movedTo[3] is 1, a cursor on row 3 goes to row 1.
  const int movedTo = row < static_cast<int>(outcome.movedTo.size())
                          ? outcome.movedTo[static_cast<size_t>(row)]
                          : 0;
  if (movedTo > 0) setCurrentVisitCell(currentVisitColumn(), movedTo);
  showCurrentVisit();
}

// Covers both tables for changes made past their models, and counts as filling for as long as it
// lives.
AssessmentWindow::TablesEdit::TablesEdit(AssessmentWindow& window)
    : filling_(window), visits_(*window.visitModel_), notes_(*window.noteModel_) {}

// An edit with nothing in it: opening and closing it is the whole refresh, for writes already made
// to the tables.
void AssessmentWindow::visitTableChanged() { const TablesEdit edit(*this); }

int AssessmentWindow::currentVisitRow() const { return ui_->VisitTable->currentTableRow(); }

int AssessmentWindow::currentVisitColumn() const { return ui_->VisitTable->currentTableColumn(); }

// Moves the grid and the bar together without setting off their handlers. The panel is not
// recomputed, so callers that change the visit shown call showCurrentVisit afterwards.
void AssessmentWindow::setCurrentVisitCell(int column, int row) {
  const Filling filling(*this);
  ui_->VisitTable->setCurrentCell(column, row);
  ui_->ScrollBar1->setValue(row);
}
