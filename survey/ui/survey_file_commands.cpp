/*
 * Carries out New, Open, the recent files, Save and Save as on the document shared with the window
 * and the filter. Commands that replace the survey first go through settle, which may save it;
 * openSurvey and openRecent then meet in openListedFile and openFile. Both save and saveAs write
 * through writeSurvey, which takes the file lock before it touches the file. newSurvey and
 * openFile also bring the lock, the proposed name and the filter's memory into line with the new
 * document.
 */
#include "survey/ui/survey_file_commands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/settings.h"
#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "survey/survey_filter.h"
#include "survey/ui/survey_window_parts.h"
#include "widgets/form_kit.h"

using SurveyWindowParts::DescribeProblems;
using SurveyWindowParts::MoreTable;

namespace {

constexpr const char* kSurveyFilter = "Surveydata (*.qns)";
constexpr const char* kOpenFilter = "Surveydata (*.qns *.xml)";

// The pointer leads into Settings itself, so writing through it changes the setting. The entry is
// not checked and must be 0 to 3.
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
  // Text still in an open editor has to reach the table first, or unsaved() could miss it.
  window_.commitEditing();
  if (!window_.unsaved()) return true;
  const Dialogs::Answer answer =
      Dialogs::Ask(LangOr(LangText::SurveySaveChanges),
                   withCancel ? Dialogs::Buttons::YesNoCancel : Dialogs::Buttons::YesNo,
                   withCancel ? Dialogs::Icon::Warning : Dialogs::Icon::Question);
  if (answer == Dialogs::Answer::Cancel) return false;
  if (answer == Dialogs::Answer::No) return true;
  // A save that fails or is called off gives false, so the caller stops and the unsaved survey
  // stays on screen.
  return save();
}

void SurveyFileCommands::newSurvey() {
  window_.showDataEntry();
  if (!settle(true)) return;
  // Released only after settle, whose save may still need the lock; a cancelled New keeps it.
  fileLock_.release();
  window_.changeTable([this] {
    NewSurvey(doc_, Today());
    filter_.forget();
    proposedName_.clear();
  });
  window_.showFreshTable();
}

void SurveyFileCommands::openSurvey() {
  window_.showDataEntry();
  if (!settle(true)) return;
  const std::optional<QString> path =
      Dialogs::AskOpenFileName(LangOr(LangText::SurveyToolOpen), Settings.survey_directory,
                               QString::fromLatin1(kOpenFilter));
  // Cancelling here keeps the current survey and the recent list, though settle may already have
  // written the survey.
  if (!path || path->isEmpty()) return;
  Settings.survey_directory = QFileInfo(*path).absolutePath();
  openListedFile(*path);
}

void SurveyFileCommands::openRecent(int entry) {
  // A copy, because openListedFile rewrites the recent settings before it reads the file; a
  // reference could by then name another file.
  const QString name = *RecentSetting(entry);
  if (name.isEmpty()) return;
  window_.showDataEntry();
  if (!settle(true)) return;
  openListedFile(name);
}

void SurveyFileCommands::openListedFile(const QString& path) {
  std::array<QString, 4> recent = RecentFiles();
  // The name enters the list before the read, so a file that fails to open is listed too.
  PushRecentFile(recent, path);
  StoreRecentFiles(recent);
  showRecentFiles();
  openFile(path);
}

void SurveyFileCommands::openFile(const QString& path) {
  SurveyReadResult result;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  window_.changeTable([this, &path, &result] {
    // Set before the read, so that the reader starts from this reference whatever the previous
    // survey used.
    ReferenceSelector = kReferenceGrowthStandard;
    result = OpenSurvey(doc_, path, &ReferenceTable, Today(), MoreTable(),
                        window_.captionProgress(LangOr(LangText::SurveyReadingLine)));
    filter_.forget();
    proposedName_.clear();
  });
  window_.showFreshTable();
  // The waiting cursor goes before the messages below, which need an answer from the user.
  QApplication::restoreOverrideCursor();
  for (const QString& notice : result.notices) Dialogs::Inform(notice, Dialogs::Icon::Warning);
  // Another window or instance with the file open: read here, saved there.
  LockHolder holder;
  // After a failed read or a refused lock the lock is released, so none stays held from the
  // previous file. A survey opened without the lock stays usable, and writeSurvey tries for the
  // lock again when it is saved.
  if (!result.ok) {
    fileLock_.release();
  } else if (!fileLock_.acquire(path, &holder)) {
    fileLock_.release();
    Dialogs::Inform(ReadOnlyMessage(path, holder), Dialogs::Icon::Warning);
  }
  if (!result.ok) {
    // The missing header is recognised by how the error text begins, so that text and this test
    // must change together.
    const bool noHeader = result.error.startsWith(QLatin1String("no header line"));
    Dialogs::Inform(noHeader ? LangOr(LangText::SurveyNoData) : result.error,
                    noHeader ? Dialogs::Icon::Information : Dialogs::Icon::Critical);
  } else {
    QStringList parts;
    if (!result.problems.empty()) parts << DescribeProblems(result.problems);
    parts << SurveyReadNotes(result);
    // Notes alone get the information icon; problems or rows without an entry column turn the
    // message into a warning.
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
    // Entry 0 reads "&1 name", which makes 1 its menu key. The name is filled in last, so a "%1"
    // within it is not taken for a place marker. The actions must have been set by
    // setRecentActions, since recent_ starts with null pointers.
    action->setText(QStringLiteral("&%1 %2").arg(k + 1).arg(name));
    action->setEnabled(!name.isEmpty());
  }
}

// Both questions come before the lock and the write, so an answer of No leaves the file as it was.
bool SurveyFileCommands::writeSurvey() {
  const int rowsLost = CountRowsWithoutEntryColumn(doc_.survey.table);
  if (rowsLost > 0 &&
      Dialogs::Ask(
          RowsWithoutEntryColumnText(rowsLost) + u'\n' + LangOr(LangText::SurveySaveWithoutRows),
          Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
    return false;
  const std::vector<UnstorableCharacter> lost = SurveyUnstorableCharacters(doc_.survey);
  if (!lost.empty() &&
      Dialogs::Ask(
          LangOr(LangText::SurveyUnstorableCharacters).arg(DescribeCp1252Unstorable(lost)) + u'\n' +
              LangOr(LangText::SaveAnyway),
          Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
    return false;
  QString error;
  bool saved = false;
  if (LockHolder holder; !fileLock_.acquire(doc_.fileName, &holder)) {
    Dialogs::Inform(LockedSaveMessage(doc_.fileName, holder), Dialogs::Icon::Critical);
    return false;
  }
  window_.changeTable([this, &saved, &error] { saved = SaveSurvey(doc_, &error); });
  if (!saved) {
    Dialogs::Inform(error, Dialogs::Icon::Critical);
    return false;
  }
  window_.showSaved();
  return true;
}

bool SurveyFileCommands::save() {
  window_.commitEditing();
  const SaveDecision decision = DecideSave(doc_);
  switch (decision.step) {
    case SaveStep::Refuse:
      Dialogs::Inform(LangOr(LangText::SurveyFilterRefusesSave));
      return false;
    case SaveStep::SaveAs: {
      // Without a name from DecideSave, the one kept by leaveFile is proposed.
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
  const QString start = !proposedName_.isEmpty()   ? proposedName_
                        : !doc_.fileName.isEmpty() ? doc_.fileName
                                                   : Settings.survey_directory;
  const std::optional<QString> typed = Dialogs::AskSaveFileName(
      LangOr(LangText::SurveyMenuSaveAs), start, QString::fromLatin1(kSurveyFilter));
  if (!typed || typed->isEmpty()) {
    window_.showCaption();
    return false;
  }
  const QString name = SaveAsName(*typed);
  // The question is about the name returned by SaveAsName, since that is the file to be written,
  // not necessarily the one typed.
  if (QFile::exists(name) && Dialogs::Ask(LangOr(LangText::SurveyReplaceFile),
                                          Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
    window_.showCaption();
    return false;
  }
  // writeSurvey takes its target from the document, so the new name and the cleared filter flag
  // must be in place before the call. If it fails, both are put back and a later Save works on the
  // earlier file again.
  const QString previous = doc_.fileName;
  const bool previousFilter = doc_.filterActive;
  doc_.fileName = name;
  doc_.filterActive = false;
  if (!writeSurvey()) {
    doc_.fileName = previous;
    doc_.filterActive = previousFilter;
    window_.showCaption();
    return false;
  }
  proposedName_.clear();
  // The filtered rows are that file's now: removing the filter asks only
  // about later changes.
  filter_.noteSaved(doc_);
  return true;
}

void SurveyFileCommands::leaveFile(const QString& proposedName) {
  fileLock_.release();
  proposedName_ = proposedName;
}
