/*
 * Gathers search criteria in a small stay-on-top form and passes the keys of the matching children
 * to an assessment window. On OK, unsaved typing there is settled first, then the children are
 * scanned and filtered one by one, and the list of keys is handed over before this window closes.
 * The assessment window is held through a QPointer, because it can be destroyed while the search
 * is still open.
 */
#include "individual/ui/search_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/ui/form_captions.h"
#include "individual/ui/assessment_window.h"
#include "ui_search_window.h"
#include "widgets/form_kit.h"

SearchWindow::SearchWindow(AssessmentWindow* assessment)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::SearchWindow>()),
      assessment_(assessment) {
  setObjectName("SearchWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  ui_->setupUi(this);
  ApplyFormCaptions(this, "SearchWindow");
  setWindowTitle(QStringLiteral("Search"));
  FixLaidOutSize(this);
  for (QDateEdit* picker : {ui_->BirthFrom, ui_->BirthTo}) {
    SetUpDatePicker(picker);
    picker->setDate(Today());
  }
  // clicked comes from the user's action and not from setChecked, so code that sets the box has to
  // call the slot itself.
  connect(ui_->RestrictBirth, &QCheckBox::clicked, this, &SearchWindow::restrictBirthToggled);
  connect(ui_->OK, &QPushButton::clicked, this, &SearchWindow::searchChildren);
  connect(ui_->Cancel, &QPushButton::clicked, this, &QWidget::close);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::restrictBirthToggled() {
  const bool restrict = ui_->RestrictBirth->isChecked();
  ui_->BirthFrom->setEnabled(restrict);
  ui_->BirthTo->setEnabled(restrict);
}

SearchCriteria SearchWindow::criteria() const {
  SearchCriteria c;
  c.family_name = ui_->FamilyName->text();
  c.first_name = ui_->FirstName->text();
  c.sex = ui_->Girl->isChecked()  ? SearchCriteria::Sex::Girl
          : ui_->Boy->isChecked() ? SearchCriteria::Sex::Boy
                                  : SearchCriteria::Sex::Either;
  c.id_from = ui_->IdFrom->text();
  c.id_to = ui_->IdTo->text();
  c.restrict_birth = ui_->RestrictBirth->isChecked();
  // The dates are filled in even when the restriction is off; restrict_birth tells the two cases
  // apart.
  c.birth_from = ui_->BirthFrom->date();
  c.birth_to = ui_->BirthTo->date();
  return c;
}

void SearchWindow::searchChildren() {
  if (!assessment_) {
    close();
    return;
  }
  // The list is about to change under the child on screen: its typing is
  // saved or given up first, by the user's choice.
  if (!assessment_->settleUnsavedChanges()) return;
  QString error;
  const std::vector<ChildSummary> children = ScanChildren(&error);
  // After a failed scan the form stays open and the assessment window keeps its list.
  if (!error.isEmpty()) {
    Dialogs::Inform(error, Dialogs::Icon::Critical);
    return;
  }
  const SearchCriteria wanted = criteria();
  QStringList found;
  for (const ChildSummary& child : children)
    if (MatchesSearch(wanted, child)) found << child.key();
  // An empty result is handed over too, before the message appears.
  assessment_->takeSearchResult(found);
  if (found.isEmpty()) Dialogs::Inform(LangOr(LangText::NoChildFound));
  // The assessment window shows the result when it is active again.
  const QPointer<AssessmentWindow> assessment = assessment_;
  // Closing lets this window be deleted (WA_DeleteOnClose), so the pointer was copied to a local
  // and no member is used from here on.
  close();
  if (assessment) assessment->activateWindow();
}
