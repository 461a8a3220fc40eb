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
#include "individual/handheld_child.h"
#include "individual/ui/assessment_window.h"
#include "individual/ui/child_documents.h"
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

constexpr size_t kListedProblems = 12;

QString DescribeHandheldProblems(const QString& path,
                                 const std::vector<HandheldChild::Problem>& problems) {
  QString text = LangOr(LangText::HandheldCheckChild).arg(path);
  for (size_t k = 0; k < problems.size() && k < kListedProblems; ++k)
    text += u'\n' + LangOr(LangText::ProblemLine).arg(problems[k].line).arg(problems[k].text);
  if (problems.size() > kListedProblems)
    text += u'\n' + LangOr(LangText::MoreProblems).arg(problems.size() - kListedProblems);
  return text;
}

}  // namespace

// --- The hand-held program -------------------------------------------------------------------

void AssessmentWindow::HandheldClick(const QString& command) {
  commitEditing();
  std::optional<HandheldRun> run;
  {
    const QScopedValueRollback<bool> running(handheldRunning_, true);
    WaitingState waiting(this, HandheldWaitingCaption(windowTitle()));
    run = RunHandheldCommand(command, IndividualHandheldSide(), [this, &waiting] {
      waiting.pause();
      const bool given = AskHandheldUserData(this);
      waiting.resume();
      return given;
    });
  }
  if (!run) return;  // the user data were cancelled: nothing started
  if (!run->message.isEmpty())
    Dialogs::Inform(run->message,
                    run->succeeded() ? Dialogs::Icon::Warning : Dialogs::Icon::Critical);
  if (run->exportBytes) ReadChildPDA(*run->exportBytes, run->exportPath);
}

void AssessmentWindow::ReadChildPDA(const QByteArray& bytes, const QString& path) {
  const HandheldChild read = ReadHandheldChild(bytes);
  if (!read.holdsChild) {
    Dialogs::Inform(LangOr(LangText::HandheldNoChild).arg(path), Dialogs::Icon::Warning);
    return;
  }
  // The changed child on screen first; when it was not saved, the fetched
  // child stays in its file.
  if (!settleUnsavedChanges(false)) {
    Dialogs::Inform(LangOr(LangText::HandheldChildKept).arg(path), Dialogs::Icon::Warning);
    return;
  }
  NeuePersonClick();
  showHandheldChild(read.child);
  setCurrentVisitCell(VisitColumn::kDate, 1);
  Indizes_berechnen();
  WertMensorChange();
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
  loaded_.reset();
}

// --- Export and print ------------------------------------------------------------------------

void AssessmentWindow::Exportselectedchildren1Click() {
  commitEditing();
  if (unsavedChanges()) {
    // No keeps the typing on screen, still unsaved: the export is built
    // from the stored children.
    if (Dialogs::Ask(NamingChildren(LangOr(LangText::SaveChanges), {shownChildKey()}),
                     Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) == Dialogs::Answer::Yes &&
        !SavesubjectClick())
      return;
  }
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

void AssessmentWindow::DruckenClick() {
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
