/*
 * Takes the window's survey out to the chart, the reports, the spreadsheet and the word processor,
 * and brings new surveys in by import or from the hand-held program. The commands that write out
 * the table commit the open cell edit first, so that a value still being typed counts. An incoming
 * survey is read into an object of its own and reaches the window through adoptNewSurvey only when
 * the reading succeeded and the unsaved changes were settled; any earlier return leaves the
 * present survey in place. The chart takes its choices from the radio buttons at each drawing.
 */
#include <QDir>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/language_entries.h"
#include "common/reports.h"
#include "common/ui/handheld_user_window.h"
#include "survey/companions/survey_filter_window.h"
#include "survey/companions/survey_options_window.h"
#include "survey/import_ui/import_mapping_window.h"
#include "survey/milestone_report.h"
#include "survey/plausibility.h"
#include "survey/survey_columns.h"
#include "survey/survey_editing.h"
#include "survey/survey_report.h"
#include "survey/ui/results_chart.h"
#include "survey/ui/survey_grid.h"
#include "survey/ui/survey_window.h"
#include "survey/ui/survey_window_parts.h"
#include "survey_charts/survey_chart_view.h"
#include "ui_survey_window.h"

using namespace SurveyColumn;
using SurveyWindowParts::DescribeProblems;
using SurveyWindowParts::MoreTable;

namespace {

// The main extensions are spelled in several cases because some file dialogs match patterns by
// case.
constexpr const char* kImportFilter =
    "Epi Info, dBase and CSV files (*.rec *.REC *.Rec *.dbf *.DBF *.Dbf *.csv *.CSV *.tsv "
    "*.txt);;All files (*)";
constexpr const char* kExportFileName = "Mensor_NS.txt";
constexpr const char* kQuestionnaireForm = "data_form_anthropometric_survey_qor.rtf";
constexpr const char* kQuestionnaireFileName = "questionnaire.rtf";

void AskToClose(const QString& text) { Dialogs::Inform(text, Dialogs::Icon::Information); }

// An outcome may carry both texts; the error is then shown before the notice. The result tells
// whether the report was written, whatever was shown.
bool ShowOutcome(const ReportOutcome& outcome) {
  if (!outcome.error.isEmpty()) Dialogs::Inform(outcome.error, Dialogs::Icon::Critical);
  if (!outcome.notice.isEmpty()) Dialogs::Inform(outcome.notice, Dialogs::Icon::Information);
  return outcome.written;
}

}  // namespace

// --- The results page ---------------------------------------------------------------------

void SurveyWindow::onPageChanged(int index) {
  // The inner pages go back to their first one at each change, also when the page entered is not
  // the results page (index 1).
  ui_->PageControl2->setCurrentIndex(0);
  if (index != 1) return;
  commitEditing();
  ui_->FlagOnly->setChecked(false);
  ui_->RadioButton3->setChecked(true);
  // Drawn explicitly, because a radio button that was already checked emits no change signal when
  // it is checked again.
  drawResultsChart();
}

void SurveyWindow::drawResultsChart() {
  const Ui::SurveyWindow& u = *ui_;
  SurveyChartRequest request;
  // Only three indicator buttons are tested; with none of them checked the chain ends at Whz. That
  // is how RadioButton3, checked by onPageChanged, selects it. The grouping below ends at All in
  // the same way.
  request.indicator = u.RadioButton4->isChecked()   ? Indicator::Haz
                      : u.RadioButton5->isChecked() ? Indicator::Waz
                      : u.RadioButton6->isChecked() ? Indicator::Baz
                                                    : Indicator::Whz;
  request.grouping = u.RadioButtonSex->isChecked()       ? SurveyChartGrouping::Sex
                     : u.RadioButtonCluster->isChecked() ? SurveyChartGrouping::Cluster
                     : u.RadioButtonAge->isChecked()     ? SurveyChartGrouping::Age
                                                         : SurveyChartGrouping::All;
  request.reference = doc_.selector;
  chart_->Redraw(doc_.survey, request);
}

void SurveyWindow::copyChart() { CopyResultsChart(*chart_); }

// --- Import ----------------------------------------------------------------------------------

void SurveyWindow::importSurvey() {
  showDataEntry();
  // Settled before a file is chosen, so a refusal here costs the user no work in the mapping
  // window.
  if (!files_.settle(false)) return;
  const std::optional<QString> path =
      Dialogs::AskOpenFileName(LangOr(LangText::SurveyMenuImport), Settings.survey_directory,
                               QString::fromLatin1(kImportFilter));
  if (!path || path->isEmpty()) return;
  ImportReadResult read = ReadImportSource(*path);
  if (!read.ok) {
    const QString text =
        ImportKindOf(*path) == ImportFileKind::DBase
            ? LangOr(LangText::SurveyImportDBaseHeader) + QStringLiteral("\n\n") + read.error
            : read.error;
    Dialogs::Inform(text, Dialogs::Icon::Critical);
    return;
  }
  const std::optional<ImportMapping> mapping = AskImportMapping(read.source.fields, *path, this);
  if (!mapping) return;  // closed without OK: nothing imported
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The selector is shared by the whole program and may still hold another window's choice, so it
  // is set right before the engine is used.
  ReferenceSelector = doc_.selector;
  // The source is moved into the import; nothing may read read.source after this call.
  ImportOutcome outcome = ImportEpiInfoFile(std::move(read.source), *mapping, reference(),
                                            captionProgress(LangOr(LangText::SurveyImportingLine)));
  QApplication::restoreOverrideCursor();
  if (!outcome.ok) {
    // The progress callback writes into the caption, so a failed import has to put the usual one
    // back.
    showCaption();
    // The survey on screen stays as it was.
    Dialogs::Inform(outcome.error, Dialogs::Icon::Critical);
    return;
  }
  if (outcome.manyFields)
    Dialogs::Inform(LangOr(LangText::SurveyImportManyFields), Dialogs::Icon::Warning);
  // The summary and both flags are taken before outcome.survey is moved away below. For example,
  // no skipped records, no damage and 3 unconverted values still give the warning icon.
  const QString summary = ImportSummary(outcome);
  const bool lost = outcome.skippedRecords > 0 || !outcome.damage.isEmpty();
  const bool unconverted = outcome.unconvertedValues() > 0;
  adoptNewSurvey(std::move(outcome.survey), ImportProposedName(*path));
  Dialogs::Inform(summary,
                  lost || unconverted ? Dialogs::Icon::Warning : Dialogs::Icon::Information);
}

// --- The hand-held program ----------------------------------------------------------------

void SurveyWindow::startHandheld(const QString& command) {
  commitEditing();
  const std::optional<HandheldRun> run = runHandheld(
      command, SurveyHandheldSide(), [this] { return AskHandheldUserData(this); },
      handheldTimeoutMs_);
  // Only a run that brought back export bytes touches the survey; a run without them ends here.
  if (run && run->exportBytes) readHandheldSurvey(*run->exportBytes, run->exportPath);
}

void SurveyWindow::readHandheldSurvey(const QByteArray& bytes, const QString& path) {
  showDataEntry();
  // The export has already been fetched at this point. When the user refuses to give up the
  // present survey, the file stays on disk and the message names its path.
  if (!files_.settle(false)) {
    Dialogs::Inform(LangOr(LangText::HandheldSurveyKept).arg(QDir::toNativeSeparators(path)),
                    Dialogs::Icon::Warning);
    return;
  }
  // Parsed into a separate document, so that a failed parse leaves the window's survey and its
  // reference choice untouched.
  SurveyDocument fetched;
  NewSurvey(fetched, Today());
  const SurveyReadResult result = ParseHandheldExport(bytes, fetched.survey);
  if (!result.ok) {
    Dialogs::Inform(
        LangOr(LangText::HandheldNoSurvey).arg(QDir::toNativeSeparators(path), result.error),
        Dialogs::Icon::Warning);
    return;
  }
  ApplyColumnDefinition(fetched.survey);
  // As a new survey: the growth standard. The survey has no file: Save asks
  // for a name, so nothing is ever written into the export file.
  doc_.selector = fetched.selector;
  adoptNewSurvey(std::move(fetched.survey), QString(), LangOr(LangText::SurveyReadingLine));
  // The export is removed only after its survey was adopted; both early returns above keep it.
  // Problems found in single entries do not keep it: they are listed afterwards.
  QFile::remove(path);
  if (!result.problems.empty())
    Dialogs::Inform(DescribeProblems(result.problems), Dialogs::Icon::Warning);
}

// --- Filter and options ------------------------------------------------------------------

SurveyWindowHooks SurveyWindow::companionHooks() {
  // The hooks hold a bare pointer to this window, so a companion may call them only while the
  // window exists.
  SurveyWindowHooks hooks;
  hooks.tableChanged = [this] { surveyReplaced(); };
  hooks.markUnsaved = [this] { markUnsaved(); };
  return hooks;
}

void SurveyWindow::onFilterClicked() {
  commitEditing();
  auto* filter = new SurveyFilterWindow(doc_, filter_, grid()->currentTableColumn(),
                                        &ReferenceTable, companionHooks(), this, MoreTable());
  filter->show();
}

void SurveyWindow::openOptions() {
  commitEditing();
  auto* options =
      new SurveyOptionsWindow(doc_, &ReferenceTable, companionHooks(), this, MoreTable());
  options->show();
  // The options travel with the survey file.
  markUnsaved();
}

void SurveyWindow::copyToSpreadsheet() {
  commitEditing();
  const QString referenceName = doc_.selector == kReferenceNchs
                                    ? LangOr(LangText::NchsName)
                                    : LangOr(LangText::GrowthStandardName);
  // The text is handed over in the shared ReportBuffer, not as an argument, so nothing may write
  // to the buffer between here and the call below.
  ReportBuffer = SpreadsheetExport(
      doc_.survey, LangOr(LangText::ReferenceLabel) + QLatin1Char(' ') + referenceName);
  ShowOutcome(OpenInExcel(QString::fromLatin1(kExportFileName), AskToClose));
}

void SurveyWindow::writeQuestionnaire() {
  QFile file(InstalledFile(QLatin1String(kQuestionnaireForm)));
  if (!file.open(QIODevice::ReadOnly)) {
    Dialogs::Inform(LangOr(LangText::SurveyQuestionnaireMissing));
    return;
  }
  // The lines keep their ends: a line end closes the control word before
  // it ("\par" and "Name" would run together into "\parName").
  QString text = FromCp1252(file.readAll());
  // The hand-over closes the document itself.
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  // Exactly one brace goes, the one that closes the whole document; inner groups keep theirs. A
  // text ending in "x}}" goes on as "x}".
  if (text.endsWith(QLatin1Char('}'))) text.chop(1);
  ReportBuffer = text;
  ShowOutcome(OpenInWordProcessor(QString::fromLatin1(kQuestionnaireFileName), AskToClose));
}

void SurveyWindow::writeReport(bool database) {
  commitEditing();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The database report is never limited to flagged rows: the box itself is cleared, and the call
  // below then reads it as unchecked.
  if (database) ui_->FlagOnly->setChecked(false);
  const QString report =
      BuildSurveyReport(doc_.survey, doc_.selector, database, ui_->FlagOnly->isChecked(),
                        [this](const QString& text) { setWindowTitle(text); });
  // The report's progress was written into the window title, which is restored here.
  showCaption();
  QApplication::restoreOverrideCursor();
  OpenSurveyReport(report);
}

void SurveyWindow::reportMilestones() {
  commitEditing();
  OpenMilestoneReport(BuildMilestoneReport(doc_.survey));
}

void SurveyWindow::checkPlausibility() {
  commitEditing();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString report = BuildPlausibilityReport(table());
  // The wait cursor is a stack in Qt: each set needs its restore, here before the report opens.
  QApplication::restoreOverrideCursor();
  OpenSurveyReport(report);
}
