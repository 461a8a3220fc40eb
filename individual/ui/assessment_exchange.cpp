// The assessment window's exchange with other programs: the hand-held
// program's commands and the child it returns, the export of children to
// the spreadsheet and the print of the child through the word processor.
// The documents are built by child_documents.h, the hand-held program is
// run by common/handheld.h; what is here reads the window and shows the
// outcome.
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

#include "common/dialogs.h"
#include "common/handheld.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/reports.h"
#include "common/ui/handheld_user_window.h"
#include "engine/indicators.h"
#include "individual/child_documents.h"
#include "individual/handheld_child.h"
#include "individual/problem_list.h"
#include "individual/ui/assessment_window.h"
#include "ui_assessment_window.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"

namespace {

void AskToClose(const QString& text) { Dialogs::Inform(text, Dialogs::Icon::Information); }

void ShowReportOutcome(const ReportOutcome& outcome) {
  if (!outcome.error.isEmpty()) Dialogs::Inform(outcome.error, Dialogs::Icon::Critical);
  if (!outcome.notice.isEmpty()) Dialogs::Inform(outcome.notice, Dialogs::Icon::Information);
}

QString DescribeHandheldProblems(const QString& path,
                                 const std::vector<HandheldChild::Problem>& problems) {
  return ListProblems(LangOr(LangText::HandheldCheckChild).arg(path), problems);
}

}  // namespace

// --- The hand-held program -------------------------------------------------------------------

void AssessmentWindow::runHandheldCommand(const QString& command) {
  commitEditing();
  const std::optional<HandheldRun> run =
      runHandheld(command, IndividualHandheldSide(), [this] { return AskHandheldUserData(this); });
  if (run && run->exportBytes) readHandheldChild(*run->exportBytes, run->exportPath);
}

void AssessmentWindow::readHandheldChild(const QByteArray& bytes, const QString& path) {
  const HandheldChild read = ReadHandheldChild(bytes);
  if (!read.holdsChild) {
    Dialogs::Inform(LangOr(LangText::HandheldNoChild).arg(path), Dialogs::Icon::Warning);
    return;
  }
  // The changed child on screen first; when it was not saved, the fetched
  // child stays in its file.
  if (!settle(false)) {
    Dialogs::Inform(LangOr(LangText::HandheldChildKept).arg(path), Dialogs::Icon::Warning);
    return;
  }
  newChild();
  showHandheldChild(read.child);
  setCurrentVisitCell(VisitColumn::kDate, 1);
  computeIndicators();
  showCurrentVisit();
  // Not stored yet: the user checks the child and saves it.
  setUnsavedChanges(true);

  // The child is on screen; its file has done its work.
  QFile::remove(path);
  if (database_.ContainsSameChild(childOnScreen(), nullptr))
    Dialogs::Inform(
        LangOr(LangText::IdExists) + u'\n' +
            LangOr(LangText::HandheldChildReplaces).arg(KeyOf(childOnScreen()).trimmed()),
        Dialogs::Icon::Warning);
  if (!read.problems.empty())
    Dialogs::Inform(DescribeHandheldProblems(path, read.problems), Dialogs::Icon::Warning);
}

void AssessmentWindow::showHandheldChild(const ChildRecord& child) {
  {
    const Filling filling(*this);
    const QScopedValueRollback<bool> loading(LoadingChild, true);
    ui_->IdNo->setText(child.id);
    ui_->FirstName->setText(child.first_name);
    ui_->FamilyName->setText(child.family_name);
    (child.sex == QLatin1String("m") ? ui_->boy : ui_->girl)->setChecked(true);
    if (const std::optional<QDate> birth = ReadVisitDate(child.birth_date)) {
      FillMarker = true;
      setBirthDate(*birth);
      FillMarker = false;
    }
    ui_->Notes->setPlainText(child.notes);
    ui_->MotherWeight->setValue(child.mother_weight_kg);
    ui_->MotherHeight->setValue(child.mother_height_cm);
    ui_->FatherWeight->setValue(child.father_weight_kg);
    ui_->FatherHeight->setValue(child.father_height_cm);
    const TablesEdit edit(*this);
    EmptyRows(visits_);
    EmptyRows(notes_);
    FillTables(child.visits, visits_, notes_);
  }
  // A new child: saving it asks before it replaces a stored one.
  session_.forgetStoredChild();
}

// --- Export and print ------------------------------------------------------------------------

void AssessmentWindow::exportListedChildren() {
  commitEditing();
  // No keeps the typing on screen, still unsaved: the export is built from
  // the stored children.
  if (session_.askToSave(shownChildKey(), false, [this] { return saveChild(); }) ==
      ChildSession::Settled::NotSaved)
    return;
  std::vector<ChildRecord> children;
  for (int k = 0; k < ui_->ListBox1->count(); ++k) {
    QString error;
    std::optional<ChildRecord> child =
        database_.LoadChild(ui_->ListBox1->item(k)->text(), nullptr, &error);
    if (!error.isEmpty()) {
      Dialogs::Inform(error + u'\n' + LangOr(LangText::NothingExported), Dialogs::Icon::Critical);
      return;
    }
    if (child) children.push_back(std::move(*child));
  }
  ReferenceSelector = Reference;
  const ChildExport built = BuildChildExport(children);
  if (!built.ok) {
    Dialogs::Inform(built.error, Dialogs::Icon::Critical);
    return;
  }
  ReportBuffer = built.text;
  ShowReportOutcome(OpenInExcel(QString::fromLatin1(kChildExportFileName), AskToClose));
}

void AssessmentWindow::printChild() {
  commitEditing();
  ReferenceSelector =
      Reference;  // the copy is computed, and named, against this window's reference
  const SortedVisits sorted = SortedCopyOfVisits(visits_, notes_, visitContext());
  if (!sorted.sorted) {
    Dialogs::Inform(LangOr(LangText::InvalidDate).arg(sorted.unreadable), Dialogs::Icon::Critical);
    return;
  }
  ChildPrintInput input;
  input.firstNameLabel = ui_->FirstNameLabel->text();
  input.firstName = ui_->FirstName->text();
  input.familyNameLabel = ui_->FamilyNameLabel->text();
  input.familyName = ui_->FamilyName->text();
  input.birthLabel = ui_->BirthGroup->title();
  const QDate birth = birthDate();
  input.birthDate = FormatRegionalDate(birth.year(), birth.month(), birth.day());
  input.sexCaption = (ui_->girl->isChecked() ? ui_->girl : ui_->boy)->text();
  ReportBuffer = BuildChildPrint(input, sorted.visits);
  ShowReportOutcome(OpenInWordProcessor(QString::fromLatin1(kChildPrintFileName), AskToClose));
}
