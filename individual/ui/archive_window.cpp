/*
 * Lists the archived children and restores or deletes the selected ones. Both actions collect the
 * selected keys, get past their questions, let database_ change the files and then call refill(),
 * so the list is read anew instead of being edited in place. The assessment window may be absent
 * and is tested before each use; a restore first has it settle its unsaved changes and afterwards
 * has it list its children again.
 */
#include "individual/ui/archive_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/ui/form_captions.h"
#include "individual/archive_search.h"
#include "individual/shown_error.h"
#include "individual/ui/assessment_window.h"
#include "ui_archive_window.h"
#include "widgets/form_kit.h"

ArchiveWindow::ArchiveWindow(AssessmentWindow* assessment)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::ArchiveWindow>()),
      assessment_(assessment) {
  setObjectName("Archive_f");
  // close() frees the window, so it has to be created with new and not be used after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  ui_->setupUi(this);
  ApplyFormCaptions(this, "ArchiveWindow");
  setWindowTitle(QStringLiteral("Archive"));
  FixLaidOutSize(this);
  connect(ui_->Restore, &QPushButton::clicked, this, &ArchiveWindow::restoreSelected);
  connect(ui_->Delete, &QPushButton::clicked, this, &ArchiveWindow::deleteSelected);
  connect(ui_->CloseButton, &QPushButton::clicked, this, &QWidget::close);
  // Needs the size settled above: half the window's size is taken off the screen's centre to get
  // the top left corner.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window can be shown repeatedly, for instance after being minimized; filling it only the
  // first time keeps the selection.
  if (!shownOnce_) {
    shownOnce_ = true;
    refill();
  }
}

void ArchiveWindow::refill() {
  const QStringList keys = database_.ListArchivedChildren();
  ui_->ListBox1->clear();
  ui_->ListBox1->addItems(keys);
}

// Returns the keys in list order, whatever the order of the clicks. The item's text itself is the
// key handed to the database, so it must not be altered for display.
QStringList ArchiveWindow::selectedKeys() const {
  QStringList keys;
  for (int k = 0; k < ui_->ListBox1->count(); ++k) {
    const QListWidgetItem* item = ui_->ListBox1->item(k);
    if (item->isSelected()) keys << item->text();
  }
  return keys;
}

void ArchiveWindow::restoreSelected() {
  // Nothing chosen, nothing to rewrite: a rewrite would still push a backup
  // generation out.
  const QStringList chosen = selectedKeys();
  if (chosen.isEmpty()) return;
  // Comes before the stored children are read, since a save here may change the very list the plan
  // is compared with. A false result gives up the restore.
  if (assessment_ && !assessment_->settleUnsavedChanges()) return;

  QString error;
  const QStringList stored = database_.ListChildren(&error);
  // Without the stored children there is nothing to check the chosen ones against, so nothing is
  // restored.
  if (!error.isEmpty()) {
    ShowDatabaseError(error);
    return;
  }
  const RestorePlan plan = PlanRestore(chosen, stored);
  if (!plan.kept.isEmpty()) {
    const QString warning = LangOr(LangText::IdExists) + QLatin1String("\n\n") +
                            plan.kept.join(u'\n') + QLatin1String("\n\n") +
                            LangOr(LangText::ArchiveKeptChildren);
    // With no child left to restore there is nothing to decide, so the warning is only shown.
    // Otherwise an answer other than Yes restores none, not even those without a clash.
    if (plan.restore.isEmpty()) {
      Dialogs::Inform(warning, Dialogs::Icon::Warning);
      return;
    }
    if (Dialogs::Ask(warning + QLatin1Char(' ') + LangOr(LangText::ArchiveRestoreOthers),
                     Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
      return;
  }
  database_.RestoreArchivedChildren(plan.restore);
  refill();
  if (assessment_) assessment_->listAllChildren();
}

void ArchiveWindow::deleteSelected() {
  // Read before the question: nothing may change the selection meanwhile.
  const QStringList chosen = selectedKeys();
  if (chosen.isEmpty()) return;
  // The question names the children: 14 chosen ones appear as ten names and "... and 4 more". Only
  // Yes goes on to the deletion.
  if (Dialogs::Ask(NamingChildren(LangOr(LangText::DeleteArchived), chosen),
                   Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
    return;
  database_.DeleteArchivedChildren(chosen);
  refill();
}

void ArchiveWindow::closeEvent(QCloseEvent* event) {
  // The assessment window's next activation is no change of its child; a
  // child with unsaved changes keeps its mark.
  if (assessment_ && !assessment_->unsavedChanges()) assessment_->FillMarker = true;
  QWidget::closeEvent(event);
}
