#include "individual/ui/archive_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "individual/archive_search.h"
#include "individual/ui/assessment_window.h"
#include "ui_archive_window.h"
#include "ui_assessment_window.h"
#include "widgets/form_kit.h"

namespace {

void ShowDatabaseError(const QString& error) {
  if (!error.isEmpty()) Dialogs::Inform(error, Dialogs::Icon::Critical);
}

}  // namespace

// --- The assessment window's commands --------------------------------------------

bool AssessmentWindow::settleUnsavedTyping() { return settleUnsavedChanges(true); }

void AssessmentWindow::Archiveselectedchildren1Click() {
  // "List All" enabled: the list shows a search result, all of which goes.
  QStringList keys;
  if (ui_->ListAll->isEnabled()) {
    for (int k = 0; k < ui_->ListBox1->count(); ++k) keys << ui_->ListBox1->item(k)->text();
    if (Dialogs::Ask(NamingChildren(LangOr(LangText::ArchiveSearchResult), keys),
                     Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
      return;
  } else {
    if (const QListWidgetItem* item = ui_->ListBox1->currentItem(); item && item->isSelected())
      keys << item->text();
    if (Dialogs::Ask(NamingChildren(LangOr(LangText::ArchiveSelectedChild), keys),
                     Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
      return;
  }
  if (keys.isEmpty()) return;
  // What was typed for the child goes with it, or is given up, by the
  // user's choice.
  if (!settleUnsavedChanges(true)) return;
  QString error;
  if (!database_.ArchiveChildren(keys, &error)) {
    ShowDatabaseError(error);
    return;
  }
  refillChildList();
  setUnsavedChanges(false);
  NeuePersonClick();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* archive = qobject_cast<ArchiveWindow*>(w)) archive->refill();
}

void AssessmentWindow::RestoreFromArchiveClick() {
  auto* archive = new ArchiveWindow(this);
  archive->show();
}

// --- The archive window --------------------------------------------------------------

ArchiveWindow::ArchiveWindow(AssessmentWindow* assessment)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::ArchiveWindow>()),
      assessment_(assessment) {
  setObjectName("Archive_f");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont("Liberation Sans", 8));
  ui_->setupUi(this);
  setWindowTitle(QStringLiteral("Archive"));
  FixLaidOutSize(this);
  connect(ui_->Restore, &QPushButton::clicked, this, &ArchiveWindow::RestoreClick);
  connect(ui_->Delete, &QPushButton::clicked, this, &ArchiveWindow::DeleteClick);
  connect(ui_->CloseButton, &QPushButton::clicked, this, &ArchiveWindow::CloseClick);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    refill();
  }
}

void ArchiveWindow::refill() {
  QString error;
  const QStringList keys = database_.ListArchivedChildren(&error);
  ShowDatabaseError(error);
  ui_->ListBox1->clear();
  ui_->ListBox1->addItems(keys);
}

QStringList ArchiveWindow::selectedKeys() const {
  QStringList keys;
  for (int k = 0; k < ui_->ListBox1->count(); ++k) {
    const QListWidgetItem* item = ui_->ListBox1->item(k);
    if (item->isSelected()) keys << item->text();
  }
  return keys;
}

void ArchiveWindow::RestoreClick() {
  // Nothing chosen, nothing to rewrite: a rewrite would still push a backup
  // generation out.
  const QStringList chosen = selectedKeys();
  if (chosen.isEmpty()) return;
  if (assessment_ && !assessment_->settleUnsavedTyping()) return;

  QString error;
  const QStringList stored = database_.ListChildren(&error);
  if (!error.isEmpty()) {
    ShowDatabaseError(error);
    return;
  }
  const RestorePlan plan = PlanRestore(chosen, stored);
  if (!plan.kept.isEmpty()) {
    const QString warning = LangOr(LangText::IdExists) + QLatin1String("\n\n") +
                            plan.kept.join(u'\n') + QLatin1String("\n\n") +
                            LangOr(LangText::ArchiveKeptChildren);
    if (plan.restore.isEmpty()) {
      Dialogs::Inform(warning, Dialogs::Icon::Warning);
      return;
    }
    if (Dialogs::Ask(warning + QLatin1Char(' ') + LangOr(LangText::ArchiveRestoreOthers),
                     Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
      return;
  }
  if (!database_.RestoreArchivedChildren(plan.restore, &error)) ShowDatabaseError(error);
  refill();
  if (assessment_) assessment_->ListAllClick();
}

void ArchiveWindow::DeleteClick() {
  // Read before the question: nothing may change the selection meanwhile.
  const QStringList chosen = selectedKeys();
  if (chosen.isEmpty()) return;
  if (Dialogs::Ask(NamingChildren(LangOr(LangText::DeleteArchived), chosen),
                   Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
    return;
  QString error;
  if (!database_.DeleteArchivedChildren(chosen, &error)) ShowDatabaseError(error);
  refill();
}

void ArchiveWindow::CloseClick() { close(); }

void ArchiveWindow::closeEvent(QCloseEvent* event) {
  // The assessment window's next activation is no change of its child; a
  // child with unsaved changes keeps its mark.
  if (assessment_ && !assessment_->unsavedChanges()) assessment_->FillMarker = true;
  QWidget::closeEvent(event);
}
