#include "survey/ui/survey_file_commands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/settings.h"
#include "survey/companions/survey_filter_window.h"
#include "survey/survey_columns.h"
#include "survey/ui/survey_grid.h"
#include "survey/ui/survey_window.h"
#include "survey/ui/survey_window_parts.h"
#include "ui_survey_window.h"
#include "widgets/form_kit.h"

using namespace SurveyColumn;
using SurveyWindowParts::DescribeProblems;
using SurveyWindowParts::MoreTable;

namespace {

constexpr const char* kSurveyFilter = "Surveydata (*.qns)";
constexpr const char* kOpenFilter = "Surveydata (*.qns *.xml)";

QString* RecentSetting(int entry) {
  QString* names[] = {&Settings.recent_survey_1, &Settings.recent_survey_2,
                      &Settings.recent_survey_3, &Settings.recent_survey_4};
  return names[entry];
}

std::array<QString, 4> RecentFiles() {
  return {Settings.recent_survey_1, Settings.recent_survey_2, Settings.recent_survey_3,
          Settings.recent_survey_4};
}

void StoreRecentFiles(const std::array<QString, 4>& names) {
  for (int k = 0; k < 4; ++k) *RecentSetting(k) = names[static_cast<size_t>(k)];
}

}  // namespace

bool SurveyFileCommands::settle(bool withCancel) {
  window_.commitEditing();
  if (!window_.unsaved_) return true;
  const Dialogs::Answer answer =
      Dialogs::Ask(LangOr(LangText::SurveySaveChanges),
                   withCancel ? Dialogs::Buttons::YesNoCancel : Dialogs::Buttons::YesNo,
                   withCancel ? Dialogs::Icon::Warning : Dialogs::Icon::Question);
  if (answer == Dialogs::Answer::Cancel) return false;
  if (answer == Dialogs::Answer::No) return true;
  return save();
}

void SurveyFileCommands::newSurvey() {
  window_.ui_->PageControl1->setCurrentIndex(0);
  window_.ui_->PageControl2->setCurrentIndex(0);
  if (!settle(true)) return;
  fileLock_.release();
  {
    const SurveyWindow::TableEdit edit(window_);
    NewSurvey(window_.doc_, Today());
    window_.filter_.forget();
    proposedName_.clear();
  }
  showFreshTable();
}

void SurveyFileCommands::openSurvey() {
  window_.ui_->PageControl1->setCurrentIndex(0);
  window_.ui_->PageControl2->setCurrentIndex(0);
  if (!settle(true)) return;
  const std::optional<QString> path =
      Dialogs::AskOpenFileName(LangOr(LangText::SurveyToolOpen), Settings.survey_directory,
                               QString::fromLatin1(kOpenFilter));
  if (!path || path->isEmpty()) return;
  Settings.survey_directory = QFileInfo(*path).absolutePath();
  openListedFile(*path);
}

void SurveyFileCommands::openRecent(int entry) {
  const QString name = *RecentSetting(entry);
  if (name.isEmpty()) return;
  window_.ui_->PageControl1->setCurrentIndex(0);
  window_.ui_->PageControl2->setCurrentIndex(0);
  if (!settle(true)) return;
  openListedFile(name);
}

void SurveyFileCommands::openListedFile(const QString& path) {
  std::array<QString, 4> recent = RecentFiles();
  PushRecentFile(recent, path);
  StoreRecentFiles(recent);
  showRecentFiles();
  openFile(path);
}

void SurveyFileCommands::showFreshTable() {
  window_.defineGrid();
  {
    const QScopedValueRollback<int> quiet(window_.filling_, window_.filling_ + 1);
    window_.grid()->setCurrentCell(SurveyDate, 1);
  }
  window_.showCurrentRow();
  window_.setUnsaved(false);
}

void SurveyFileCommands::openFile(const QString& path) {
  SurveyReadResult result;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  {
    const SurveyWindow::TableEdit edit(window_);
    ReferenceSelector = kReferenceGrowthStandard;
    result = OpenSurvey(window_.doc_, path, &ReferenceTable, Today(), MoreTable(),
                        window_.captionProgress(LangOr(LangText::SurveyReadingLine)));
    window_.filter_.forget();
    proposedName_.clear();
  }
  showFreshTable();
  QApplication::restoreOverrideCursor();
  for (const QString& notice : result.notices) Dialogs::Inform(notice, Dialogs::Icon::Warning);
  // Another window or instance with the file open: read here, saved there.
  LockHolder holder;
  if (!result.ok) {
    fileLock_.release();
  } else if (!fileLock_.acquire(path, &holder)) {
    fileLock_.release();
    Dialogs::Inform(ReadOnlyMessage(path, holder), Dialogs::Icon::Warning);
  }
  if (!result.ok) {
    const bool noHeader = result.error.startsWith(QLatin1String("no header line"));
    Dialogs::Inform(noHeader ? LangOr(LangText::SurveyNoData) : result.error,
                    noHeader ? Dialogs::Icon::Information : Dialogs::Icon::Critical);
  } else {
    QStringList parts;
    if (!result.problems.empty()) parts << DescribeProblems(result.problems);
    parts << SurveyReadNotes(result);
    if (!parts.isEmpty())
      Dialogs::Inform(parts.join(QStringLiteral("\n\n")),
                      result.problems.empty() && result.rowsWithoutEntryColumn == 0
                          ? Dialogs::Icon::Information
                          : Dialogs::Icon::Warning);
  }
}

void SurveyFileCommands::showRecentFiles() {
  for (int k = 0; k < 4; ++k) {
    const QString name = *RecentSetting(k);
    QAction* action = recent_[static_cast<size_t>(k)];
    action->setText(QStringLiteral("&%1 %2").arg(k + 1).arg(name));
    action->setEnabled(!name.isEmpty());
  }
}

bool SurveyFileCommands::writeSurvey() {
  const int rowsLost = CountRowsWithoutEntryColumn(window_.doc_.survey.table);
  if (rowsLost > 0 &&
      Dialogs::Ask(
          RowsWithoutEntryColumnText(rowsLost) + u'\n' + LangOr(LangText::SurveySaveWithoutRows),
          Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
    return false;
  const std::vector<UnstorableCharacter> lost = SurveyUnstorableCharacters(window_.doc_.survey);
  if (!lost.empty() &&
      Dialogs::Ask(
          LangOr(LangText::SurveyUnstorableCharacters).arg(DescribeCp1252Unstorable(lost)) + u'\n' +
              LangOr(LangText::SaveAnyway),
          Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
    return false;
  QString error;
  bool saved = false;
  if (LockHolder holder; !fileLock_.acquire(window_.doc_.fileName, &holder)) {
    Dialogs::Inform(LockedSaveMessage(window_.doc_.fileName, holder), Dialogs::Icon::Critical);
    return false;
  }
  {
    const SurveyWindow::TableEdit edit(window_);
    saved = SaveSurvey(window_.doc_, &error);
  }
  if (!saved) {
    Dialogs::Inform(error, Dialogs::Icon::Critical);
    return false;
  }
  window_.setUnsaved(false);
  window_.showCaption();
  return true;
}

bool SurveyFileCommands::save() {
  window_.commitEditing();
  const SaveDecision decision = DecideSave(window_.doc_);
  switch (decision.step) {
    case SaveStep::Refuse:
      Dialogs::Inform(LangOr(LangText::SurveyFilterRefusesSave));
      return false;
    case SaveStep::SaveAs: {
      const QString proposal =
          decision.proposedName.isEmpty() ? proposedName_ : decision.proposedName;
      const QScopedValueRollback<QString> propose(proposedName_, proposal);
      return saveAs();
    }
    case SaveStep::Write:
      break;
  }
  return writeSurvey();
}

bool SurveyFileCommands::saveAs() {
  window_.commitEditing();
  const QString start = !proposedName_.isEmpty()           ? proposedName_
                        : !window_.doc_.fileName.isEmpty() ? window_.doc_.fileName
                                                           : Settings.survey_directory;
  const std::optional<QString> typed = Dialogs::AskSaveFileName(
      LangOr(LangText::SurveyMenuSaveAs), start, QString::fromLatin1(kSurveyFilter));
  if (!typed || typed->isEmpty()) {
    window_.showCaption();
    return false;
  }
  const QString name = SaveAsName(*typed);
  if (QFile::exists(name) && Dialogs::Ask(LangOr(LangText::SurveyReplaceFile),
                                          Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
    window_.showCaption();
    return false;
  }
  const QString previous = window_.doc_.fileName;
  const bool previousFilter = window_.doc_.filterActive;
  window_.doc_.fileName = name;
  window_.doc_.filterActive = false;
  if (!writeSurvey()) {
    window_.doc_.fileName = previous;
    window_.doc_.filterActive = previousFilter;
    window_.showCaption();
    return false;
  }
  proposedName_.clear();
  // The filtered rows are that file's now: removing the filter asks only
  // about later changes.
  window_.filter_.noteSaved(window_.doc_);
  window_.ui_->buttonFilter->setText(FilterButtonText(window_.doc_));
  window_.showCaption();
  return true;
}

void SurveyFileCommands::leaveFile(const QString& proposedName) {
  fileLock_.release();
  proposedName_ = proposedName;
}
