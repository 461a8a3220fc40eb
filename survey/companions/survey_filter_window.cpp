#include "survey/companions/survey_filter_window.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "common/dialogs.h"
#include "common/language.h"
#include "survey/survey_data.h"
#include "widgets/form_kit.h"

namespace {

QString Text(int entry, const char* fallback) { return LangOr(entry, fallback); }

QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QRect& geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(geometry);
  return edit;
}

}  // namespace

QString FilterButtonText(const SurveyDocument& document) {
  return document.filterActive ? Text(837, "Filter active") : Text(836, "Filter");
}

SurveyFilterWindow::SurveyFilterWindow(SurveyDocument& document, SurveyFilter& filter,
                                       int currentColumn, const ReferenceTableData* table,
                                       SurveyWindowHooks hooks, QWidget* parent,
                                       const AdditionalReferenceTableData* more)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      document_(document),
      filter_(filter),
      table_(table),
      more_(more),
      hooks_(std::move(hooks)),
      currentColumn_(currentColumn) {
  setObjectName("Filter_Form_qor");
  setAttribute(Qt::WA_DeleteOnClose);
  // The survey window's table must not change under an open filter.
  setWindowModality(Qt::WindowModal);
  setFont(QFont("Liberation Sans", 8));
  setFixedSize(440, 236);

  MakeLabel(this, "Headline", {}, {12, 8, 416, 20});
  MakeLabel(this, "VariableCaption", {}, {12, 36, 90, 22});
  variable_ = new QComboBox(this);
  variable_->setObjectName("Variable");
  variable_->setGeometry(108, 36, 200, 22);
  MakeLabel(this, "ConditionCaption", {}, {12, 68, 90, 22});

  const int x[3] = {108, 216, 324};
  const int w = 100;
  MakeLabel(this, "EqualSign", "=", {72, 68, 30, 22}, Qt::AlignRight | Qt::AlignVCenter);
  MakeLabel(this, "AtLeastSign", ">=", {72, 96, 30, 22}, Qt::AlignRight | Qt::AlignVCenter);
  MakeLabel(this, "AtMostSign", "<=", {72, 124, 30, 22}, Qt::AlignRight | Qt::AlignVCenter);
  MakeLabel(this, "NotEqualSign", "<>", {72, 152, 30, 22}, Qt::AlignRight | Qt::AlignVCenter);
  for (int i = 0; i < 3; ++i) {
    equal_[i] = MakeEdit(this, QStringLiteral("Equal%1").arg(i + 1), {x[i], 68, w, 22});
    notEqual_[i] = MakeEdit(this, QStringLiteral("NotEqual%1").arg(i + 1), {x[i], 152, w, 22});
  }
  atLeast_ = MakeEdit(this, "AtLeast", {x[0], 96, w, 22});
  atMost_ = MakeEdit(this, "AtMost", {x[0], 124, w, 22});

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName("BitBtn1");
  ok_->setGeometry(108, 192, 100, 30);
  ok_->setDefault(true);
  remove_ = new QPushButton(this);
  remove_->setObjectName("Button5");
  remove_->setGeometry(216, 192, 150, 30);
  connect(ok_, &QPushButton::clicked, this, &SurveyFilterWindow::BitBtn1Click);
  connect(remove_, &QPushButton::clicked, this, &SurveyFilterWindow::Button5Click);

  FormActivate();
  if (parent)
    move(parent->geometry().center() - rect().center());
  else if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

SurveyFilterWindow::~SurveyFilterWindow() = default;

void SurveyFilterWindow::FormActivate() {
  setWindowTitle(Text(836, "Filter"));
  findChild<QLabel*>("Headline")
      ->setText(Text(1050, "Show only the rows whose variable meets a condition"));
  findChild<QLabel*>("VariableCaption")->setText(Text(1051, "Variable"));
  findChild<QLabel*>("ConditionCaption")->setText(Text(1052, "Condition"));
  remove_->setText(Text(1053, "Remove Filter"));

  const TextTable& t = document_.survey.table;
  variable_->clear();
  const int last = LastHeaderColumn(t);
  for (int c = 1; c <= last; ++c) variable_->addItem(t.text(c, 0));
  if (currentColumn_ >= 1 && currentColumn_ <= last) variable_->setCurrentIndex(currentColumn_ - 1);
  remove_->setEnabled(filter_.hasBackup());
}

FilterConditions SurveyFilterWindow::conditions() const {
  FilterConditions c;
  for (int i = 0; i < 3; ++i) {
    c.equal[i] = equal_[i]->text();
    c.notEqual[i] = notEqual_[i]->text();
  }
  c.atLeast = atLeast_->text();
  c.atMost = atMost_->text();
  return c;
}

void SurveyFilterWindow::BitBtn1Click() {
  const int column = variable_->currentIndex() + 1;
  const FilterConditions c = conditions();
  if (column < 1 || !HasActiveCondition(c)) {
    // Nothing to select by: the table stays as it is.
    close();
    return;
  }
  setWindowTitle(QStringLiteral("Please wait"));
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  filter_.apply(document_, column, c);
  QGuiApplication::restoreOverrideCursor();
  if (hooks_.tableChanged) hooks_.tableChanged();
  close();
}

void SurveyFilterWindow::Button5Click() {
  if (!filter_.hasBackup()) return;
  if (filter_.editedSinceFilter(document_)) {
    const auto answer = Dialogs::Ask(
        QStringLiteral("The filtered table was changed. Removing the filter brings back the "
                       "full table as it was before filtering, without these changes.\n\n"
                       "Remove the filter and discard the changes?\n\n"
                       "No keeps the filtered table with its changes; Save as stores it as a "
                       "new survey."),
        Dialogs::Buttons::YesNoSafe, Dialogs::Icon::Warning);
    if (answer != Dialogs::Answer::Yes) return;
  }
  const bool notTheFile = filter_.restoreDiffersFromFile(document_);
  if (notTheFile) {
    // The filtered rows were saved as a survey of their own: the full table
    // goes back to its own file, never into that one.
    const QString earlier = filter_.backupFileName();
    const QString text =
        QStringLiteral(
            "The filtered rows are saved as %1.\n\nRemoving the filter brings back the "
            "full table of %2, and the survey is then that one again; %1 stays as "
            "it was saved.\n\nRemove the filter?")
            .arg(QDir::toNativeSeparators(document_.fileName),
                 earlier.isEmpty() ? QStringLiteral("the survey before filtering, which has no "
                                                    "file yet")
                                   : QDir::toNativeSeparators(earlier));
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
