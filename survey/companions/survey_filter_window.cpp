/*
 * Lets the user choose a column of the survey table and type conditions for it, then has the
 * shared SurveyFilter act on the document and tells the survey window through its hooks. OK
 * collects the entries with conditions() and calls apply(); removing the filter asks up to two
 * questions before it calls remove(). The document and the filter are held by reference, so their
 * changes outlast this window, which deletes itself on closing.
 */
#include "survey/companions/survey_filter_window.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/ui/form_captions.h"
#include "survey/survey_data.h"
#include "ui_survey_filter_window.h"
#include "widgets/form_kit.h"

QString FilterButtonText(const SurveyDocument& document) {
  return document.filterActive ? LangOr(LangText::SurveyFilterActiveButton)
                               : LangOr(LangText::SurveyFilterButton);
}

SurveyFilterWindow::SurveyFilterWindow(SurveyDocument& document, SurveyFilter& filter,
                                       int currentColumn, const ReferenceTableData* table,
                                       SurveyWindowHooks hooks, QWidget* parent,
                                       const AdditionalReferenceTableData* more)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::SurveyFilterWindow>()),
      document_(document),
      filter_(filter),
      table_(table),
      more_(more),
      hooks_(std::move(hooks)),
      currentColumn_(currentColumn) {
  setFont(QFont("Liberation Sans", 8));
  ui_->setupUi(this);
  ApplyFormCaptions(this, "SurveyFilterWindow");
  // The close() calls in the two handlers therefore also end the object's life: the window must be
  // created with new, and pointers to it go stale once it is closed.
  setAttribute(Qt::WA_DeleteOnClose);
  // The survey window's table must not change under an open filter.
  setWindowModality(Qt::WindowModal);
  // These point into the form, so they can be set only once setupUi has created the edits.
  // conditions() reads them by index.
  equal_ = {ui_->Equal1, ui_->Equal2, ui_->Equal3};
  notEqual_ = {ui_->NotEqual1, ui_->NotEqual2, ui_->NotEqual3};
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &SurveyFilterWindow::onOkClicked);
  connect(ui_->Button5, &QPushButton::clicked, this, &SurveyFilterWindow::onRemoveFilterClicked);

  showCaptionsAndVariables();
  // Captions and variables are filled in before this, and the centring comes after it because
  // rect() must already have the final size.
  FixLaidOutSize(this);
  if (parent)
    move(parent->geometry().center() - rect().center());
  else if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

SurveyFilterWindow::~SurveyFilterWindow() = default;

void SurveyFilterWindow::showCaptionsAndVariables() {
  setWindowTitle(LangOr(LangText::SurveyFilterButton));
  ui_->Headline->setText(LangOr(LangText::FilterHeadline));
  ui_->VariableCaption->setText(LangOr(LangText::FilterVariable));
  ui_->ConditionCaption->setText(LangOr(LangText::FilterCondition));
  ui_->Button5->setText(LangOr(LangText::FilterRemove));

  const TextTable& t = document_.survey.table;
  ui_->Variable->clear();
  const int last = LastHeaderColumn(t);
  // Row 0 holds the headers and column 0 is left out, so list item i stands for table column i +
  // 1. Column 3 is item 2, and onOkClicked adds the 1 back.
  for (int c = 1; c <= last; ++c) ui_->Variable->addItem(t.text(c, 0));
  if (currentColumn_ >= 1 && currentColumn_ <= last)
    ui_->Variable->setCurrentIndex(currentColumn_ - 1);
  ui_->Button5->setEnabled(filter_.hasBackup());
}

FilterConditions SurveyFilterWindow::conditions() const {
  FilterConditions c;
  for (int i = 0; i < 3; ++i) {
    c.equal[i] = equal_[i]->text();
    c.notEqual[i] = notEqual_[i]->text();
  }
  c.atLeast = ui_->AtLeast->text();
  c.atMost = ui_->AtMost->text();
  return c;
}

void SurveyFilterWindow::onOkClicked() {
  // An empty list has index -1, which gives column 0 and is turned away below.
  const int column = ui_->Variable->currentIndex() + 1;
  const FilterConditions c = conditions();
  if (column < 1 || !HasActiveCondition(c)) {
    // Nothing to select by: the table stays as it is.
    close();
    return;
  }
  setWindowTitle(LangOr(LangText::FilterPleaseWait));
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  filter_.apply(document_, column, c);
  QGuiApplication::restoreOverrideCursor();
  // The hook may be empty, and calling an empty std::function throws.
  if (hooks_.tableChanged) hooks_.tableChanged();
  close();
}

void SurveyFilterWindow::onRemoveFilterClicked() {
  if (!filter_.hasBackup()) return;
  if (filter_.editedSinceFilter(document_)) {
    const auto answer =
        Dialogs::Ask(LangOr(LangText::FilterTableChanged) + QStringLiteral("\n\n") +
                         LangOr(LangText::FilterDiscardChanges) + QStringLiteral("\n\n") +
                         LangOr(LangText::FilterKeepChanges),
                     Dialogs::Buttons::YesNoSafe, Dialogs::Icon::Warning);
    // An answer other than Yes leaves the table, the backup and this window as they are.
    if (answer != Dialogs::Answer::Yes) return;
  }
  // Asked before remove() changes the document, because the answer is needed again afterwards to
  // decide on markUnsaved.
  const bool notTheFile = filter_.restoreDiffersFromFile(document_);
  if (notTheFile) {
    // The filtered rows were saved as a survey of their own: the full table
    // goes back to its own file, never into that one.
    const QString earlier = filter_.backupFileName();
    const QString file = QDir::toNativeSeparators(document_.fileName);
    // The earlier name and the file go into one arg() call, so a percent sign and digit within the
    // first path are not taken as the place for the second.
    const QString text = LangOr(LangText::FilterRowsSavedAs).arg(file) + QStringLiteral("\n\n") +
                         LangOr(LangText::FilterFullTableBack)
                             .arg(earlier.isEmpty() ? LangOr(LangText::FilterNoEarlierFile)
                                                    : QDir::toNativeSeparators(earlier),
                                  file) +
                         QStringLiteral("\n\n") + LangOr(LangText::FilterRemoveQuestion);
    if (Dialogs::Ask(text, Dialogs::Buttons::YesNo, Dialogs::Icon::Question) !=
        Dialogs::Answer::Yes)
      return;
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  filter_.remove(document_, table_, more_);
  QGuiApplication::restoreOverrideCursor();
  if (notTheFile && hooks_.markUnsaved) hooks_.markUnsaved();
  if (hooks_.tableChanged) hooks_.tableChanged();
  close();
}
