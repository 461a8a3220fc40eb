// The assessment window's child: new, loaded, saved and deleted, the
// questions before a save, the date of birth and the parents' BMI.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTime>
#include <cmath>

#include "charts/chart_source.h"
#include "charts/growth_chart_window.h"
#include "common/clock.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/engine_defaults.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/settings.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "individual/problem_list.h"
#include "individual/ui/archive_window.h"
#include "individual/ui/assessment_options_window.h"
#include "individual/ui/assessment_window.h"
#include "individual/ui/search_window.h"
#include "individual/ui/visit_grid.h"
#include "milestones/ui/milestones_window.h"
#include "ui_assessment_window.h"
#include "widgets/birth_date_box.h"
#include "widgets/decimal_spin.h"
#include "widgets/form_kit.h"
#include "widgets/indicator_display.h"
#include "widgets/indicator_panel.h"

namespace {

// The ID that newChild() fills in for a new child when automatic IDs are switched on.
qint64 NextFreeChildId(ChildDatabase& database) { return database.NextChildId(); }

// Column 6 of a first row from the engine's record.
QString LengthText(int32_t heightX1000) {
  // Values up to 10000 are written as they stand, so 0 shows as a plain 0; larger ones are divided
  // by 1000 and shown with one decimal, so 49900 becomes 49.9.
  if (heightX1000 <= 10000) return QString::number(heightX1000);
  return FormatPadded(4, 1, heightX1000 / 1000.0);
}

// Every text of the child that the file stores, one after the other.
QString StoredTexts(const ChildRecord& child) {
  // The sex is left out because childOnScreen() writes only f or m there. A text field added to
  // the record must be added here too, or confirmUnstorableCharacters() won't check it.
  QStringList texts = {child.family_name,
                       child.first_name,
                       child.id,
                       child.birth_date,
                       child.notes,
                       child.mother_first_name,
                       child.mother_family_name,
                       child.father_first_name,
                       child.father_family_name,
                       child.street,
                       child.place,
                       child.postal_code,
                       child.phone,
                       child.email,
                       child.district,
                       child.province,
                       child.state,
                       child.country};
  for (const VisitRecord& visit : child.visits)
    for (const QString& field : visit.fields) texts << field;
  return texts.join(u'\n');
}

// The problems found while reading a record, followed by the remark that the child is shown as
// read.
QString DescribeProblems(const std::vector<ChildFile::Problem>& problems) {
  QString text = ListProblems(LangOr(LangText::ChildRecordProblems), problems);
  text += u'\n' + LangOr(LangText::ChildShownAsRead);
  return text;
}

}  // namespace

// Copies the engine's record into row 1. An invalid birth date leaves the picker as it is. The
// weight is divided by 1000, so 3300 with one decimal shows as 3.3; oedema and measure always
// start as "n" and "l".
void AssessmentWindow::fillFirstRowFromEngine(int weightDecimals) {
  const QDate birth(CalcRecord.birth_year, CalcRecord.birth_month, CalcRecord.birth_day);
  if (birth.isValid()) setBirthDate(birth);
  const TablesEdit edit(*this);
  visits_.setText(
      VisitColumn::kDate, 1,
      FormatRegionalDate(CalcRecord.visit_year, CalcRecord.visit_month, CalcRecord.visit_day));
  visits_.setText(VisitColumn::kLength, 1, LengthText(CalcRecord.height_x1000));
  visits_.setText(VisitColumn::kWeight, 1,
                  FormatPadded(6, weightDecimals, CalcRecord.weight_g / 1000.0));
  visits_.setText(VisitColumn::kOedema, 1, "n");
  visits_.setText(VisitColumn::kMeasure, 1, "l");
}

// Empties the whole form, unless settle() finds that the child on screen must stay. The engine
// defaults have to be set before fillFirstRowFromEngine(), which reads them from CalcRecord. The
// unsaved mark is cleared last, since the filling before it may have set it.
void AssessmentWindow::newChild() {
  if (!settle(true)) return;

  {
    const Filling filling(*this);
    ui_->FirstName->clear();
    ui_->FamilyName->clear();
    ui_->IdNo->clear();
    // With no stored or loaded child remembered, a later save can't pass as replacing its own
    // record and asks when the same child exists.
    session_.forgetStoredChild();
    session_.forgetLoadedBirth();
    ui_->girl->setChecked(true);
    {
      // The emptied tables show with the first row the engine fills.
      const TablesEdit edit(*this);
      EmptyRows(visits_);
      for (int r = 1; r < notes_.rowCount(); ++r) notes_.setText(kNoteColumn, r, {});
      setWindowTitle(LangOr(LangText::AssessmentTitle));

      SetDefaultEngineInputs();
      Reference = kReferenceGrowthStandard;
      for (DecimalSpinField* field :
           {ui_->MotherWeight, ui_->MotherHeight, ui_->FatherWeight, ui_->FatherHeight})
        field->setValue(0);
      ui_->Notes->clear();

      // While this is set birthBoxesChanged() returns at once, so setting the birth date doesn't
      // refresh a half-filled form. It stays set until the visit has been shown.
      FillMarker = true;
      fillFirstRowFromEngine(1);
    }
    DOBunknown->setChecked(false);
    for (QLineEdit* edit :
         {ui_->MotherFirstName, ui_->MotherFamilyName, ui_->FatherFirstName, ui_->FatherFamilyName})
      edit->clear();
    // Day serial plus the elapsed part of the day, there being 86400000 milliseconds in one: at
    // noon the fraction is 0.5. setParentSerial() keeps that fraction apart, because the picker
    // holds only a date.
    const double now =
        DateSerialDays(Today()) + QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
    setParentSerial(ui_->MotherBirthdate, now, &motherBirthFraction_);
    setParentSerial(ui_->FatherBirthdate, now, &fatherBirthFraction_);
    for (QLineEdit* edit : address_) edit->clear();
    if (Settings.automatic_child_id)
      ui_->IdNo->setText(QString::number(NextFreeChildId(database_)));
  }

  // The new child's one visit is the current row the panel shows.
  setCurrentVisitCell(VisitColumn::kDate, 1);
  showCurrentVisit();
  ui_->FirstName->setFocus();
  setUnsavedChanges(false);
  FillMarker = false;
}

// Loads the clicked child in three stages: settle the child on screen, reset the form through
// newChild(), then fill it from the record. If no child can be read, the form stays as newChild()
// left it, but with an empty visit table.
void AssessmentWindow::loadSelectedChild() {
  QListWidgetItem* item = ui_->ListBox1->currentItem();
  if (item == nullptr) return;
  // The key is copied before settle(), because a save refills the list and thereby deletes the
  // item it came from.
  const ChildKey key = item->text();
  if (!settle(false)) return;
  if (ui_->ListBox1->currentItem() == nullptr || ui_->ListBox1->currentItem()->text() != key) {
    // Saving refilled the list: the clicked child is selected again.
    const QList<QListWidgetItem*> found = ui_->ListBox1->findItems(key, Qt::MatchExactly);
    // The save may have removed the line with this key from the list; then nothing is loaded.
    if (found.isEmpty()) return;
    ui_->ListBox1->setCurrentItem(found.front());
  }

  ui_->UpperTabs->setCurrentIndex(0);
  // This settles a second time, but the call above has left no unsaved changes to ask about. The
  // reset also empties the notes table, which isn't emptied again below.
  newChild();

  std::vector<ChildFile::Problem> problems;
  std::optional<ChildRecord> child;
  {
    const TablesEdit edit(*this);
    // Removes the first row newChild() has just filled, so that it can't mix with the stored
    // visits.
    EmptyRows(visits_);
    child = database_.LoadChild(key, &problems);
    if (child) fillFromChild(*child);
  }
  setCurrentVisitCell(VisitColumn::kDate, 1);
  computeIndicators();
  showCurrentVisit();
  // Comes after the filling and computing, so that nothing they touch leaves the loaded child
  // marked as changed.
  setUnsavedChanges(false);
  // The child is on screen behind the message.
  if (child && !problems.empty())
    Dialogs::Inform(DescribeProblems(problems), Dialogs::Icon::Warning);
}

// Puts a record into the form, for loading and for showing a child just saved. The caller empties
// the tables first and computes the indicators afterwards. While LoadingChild is set, the birth
// and BMI handlers neither refresh the visit nor mark changes.
void AssessmentWindow::fillFromChild(const ChildRecord& child) {
  const Filling filling(*this);
  const QScopedValueRollback<bool> loading(LoadingChild, true);
  ui_->FirstName->setText(child.first_name);
  ui_->FamilyName->setText(child.family_name);
  ui_->IdNo->setText(child.id);
  // Remembers the record's identity as read, by which confirmReplacing() later recognises the
  // child as replacing itself.
  session_.setStoredChild(ChildSession::IdentityOf(child));
  (child.sex == QLatin1String("m") ? ui_->boy : ui_->girl)->setChecked(true);
  // An unreadable date is reported and the picker keeps the date it had; an empty one is passed
  // over in silence.
  if (const std::optional<QDate> birth = ReadVisitDate(child.birth_date)) {
    FillMarker = true;
    setBirthDate(*birth);
    FillMarker = false;
  } else if (!child.birth_date.isEmpty()) {
    Dialogs::Inform(LangOr(LangText::InvalidDate).arg(child.birth_date), Dialogs::Icon::Critical);
  }
  // The session gets the stored text together with the date the picker shows for it, even when the
  // text was unreadable. childOnScreen() later asks the session which text to store for the
  // picker's date.
  session_.setLoadedBirth(child.birth_date, birthdate->date());
  CheckBox1->setChecked(child.birth_date_estimated);
  DOBunknown->setChecked(child.birth_date_unknown);
  ui_->Notes->setPlainText(child.notes);
  ui_->MotherWeight->setValue(child.mother_weight_kg);
  ui_->MotherHeight->setValue(child.mother_height_cm);
  ui_->FatherWeight->setValue(child.father_weight_kg);
  ui_->FatherHeight->setValue(child.father_height_cm);
  ui_->MotherFirstName->setText(child.mother_first_name);
  ui_->MotherFamilyName->setText(child.mother_family_name);
  setParentSerial(ui_->MotherBirthdate, child.mother_birth_date, &motherBirthFraction_);
  ui_->FatherFirstName->setText(child.father_first_name);
  ui_->FatherFamilyName->setText(child.father_family_name);
  setParentSerial(ui_->FatherBirthdate, child.father_birth_date, &fatherBirthFraction_);
  // The order must match that of address_ and of the list in childOnScreen(), or fields change
  // places on saving. The loop runs to address_.size(), so a field added there needs an entry in
  // both lists.
  const QString address[] = {child.street,   child.place, child.postal_code,
                             child.phone,    child.email, child.district,
                             child.province, child.state, child.country};
  for (size_t k = 0; k < address_.size(); ++k) address_[k]->setText(address[k]);
  FillTables(child.visits, visits_, notes_);
}

// Builds the record from the controls, the reverse of fillFromChild(); a field added to one
// belongs in the other. The child's names and ID lose trailing blanks, while parents' names and
// address are taken as typed.
ChildRecord AssessmentWindow::childOnScreen() const {
  ChildRecord child;
  child.family_name = TrimTrailingBlanks(ui_->FamilyName->text());
  child.first_name = TrimTrailingBlanks(ui_->FirstName->text());
  child.id = TrimTrailingBlanks(ui_->IdNo->text());
  child.sex = ui_->girl->isChecked() ? QStringLiteral("f") : QStringLiteral("m");
  child.birth_date = session_.birthTextToStore(birthdate->date());
  child.birth_date_estimated = CheckBox1->isChecked();
  child.birth_date_unknown = DOBunknown->isChecked();
  child.notes = ui_->Notes->toPlainText();
  child.mother_weight_kg = ui_->MotherWeight->value();
  child.mother_height_cm = ui_->MotherHeight->value();
  child.father_weight_kg = ui_->FatherWeight->value();
  child.father_height_cm = ui_->FatherHeight->value();
  child.mother_first_name = ui_->MotherFirstName->text();
  child.mother_family_name = ui_->MotherFamilyName->text();
  // The picker's day plus the fraction kept at loading, so an untouched date within range goes
  // back with its time of day.
  child.mother_birth_date = parentSerial(ui_->MotherBirthdate, motherBirthFraction_);
  child.father_first_name = ui_->FatherFirstName->text();
  child.father_family_name = ui_->FatherFamilyName->text();
  child.father_birth_date = parentSerial(ui_->FatherBirthdate, fatherBirthFraction_);
  QString* address[] = {&child.street,   &child.place, &child.postal_code,
                        &child.phone,    &child.email, &child.district,
                        &child.province, &child.state, &child.country};
  for (size_t k = 0; k < address_.size(); ++k) *address[k] = address_[k]->text();
  child.visits = VisitsOfTables(visits_, notes_);
  return child;
}

// Saves the child on screen, then shows it as the database stored it. False means nothing was
// stored: a name is missing, a question was declined or the database refused. settle() and the
// export rely on this result.
bool AssessmentWindow::saveChild() {
  // Takes over a cell still being edited, so that its text is part of what is checked and saved.
  commitEditing();
  if (TrimTrailingBlanks(ui_->FamilyName->text()).isEmpty() &&
      TrimTrailingBlanks(ui_->FirstName->text()).isEmpty()) {
    const std::optional<QString> name =
        Dialogs::AskText(QString(), LangOr(LangText::FamilyNamePrompt), QString());
    if (!name) return false;
    ui_->FamilyName->setText(*name);
    if (name->isEmpty()) return false;
    // Starts over with the typed name. A name of blanks only passes the test above but is empty
    // once trimmed, so the prompt comes up again.
    return saveChild();
  }

  // All questions come before the empty rows are removed: after a refusal the tables are
  // unchanged, and the row numbers named in the notes question are those on screen.
  if (!confirmReplacing(childOnScreen()) || !confirmNotesWithoutVisit() ||
      !confirmUnstorableCharacters(childOnScreen()))
    return false;  // the typed child stays on screen, unsaved
  {
    const TablesEdit edit(*this);
    RemoveEmptyVisitRows(visits_, notes_);
  }
  // Read anew, because removing rows has changed the tables since the questions were asked.
  const ChildRecord child = childOnScreen();
  if (!database_.SaveChild(child)) return false;

  // Only the row number is remembered, as the refill deletes the items. If row 9 was current and 9
  // lines remain, row 8 is chosen. A line added or removed above can thus put another child there,
  // so loadSelectedChild() searches by key.
  const int selected = ui_->ListBox1->currentRow();
  showStoredChild(child);
  refillChildList();
  setUnsavedChanges(false);
  if (selected >= 0 && ui_->ListBox1->count() > 0)
    ui_->ListBox1->setCurrentRow(std::min(selected, ui_->ListBox1->count() - 1));
  return true;
}

// True when the save may go on: the child replaces its own record, no stored child is the same, or
// the user agrees to replace it.
bool AssessmentWindow::confirmReplacing(const ChildRecord& child) {
  // The child loaded from the list replaces its own record.
  if (session_.replacesItself(child)) return true;
  const ChildSession::Identity identity = ChildSession::StoredIdentityOf(child);
  // A file that cannot be read holds no such child; the save says why.
  if (!database_.ContainsSameChild(child, nullptr)) return true;
  const QString question =
      LangOr(LangText::IdExists) + u'\n' +
      LangOr(LangText::ReplaceStoredChild)
          .arg(MakeChildKey(identity.family_name, identity.first_name, identity.id).trimmed());
  return Dialogs::Ask(question, Dialogs::Buttons::YesNoSafe, Dialogs::Icon::Warning) ==
         Dialogs::Answer::Yes;
}

// Checks all texts for characters that code page 1252 lacks and names them in the question. True
// when there are none or the user accepts; the texts themselves aren't altered here.
bool AssessmentWindow::confirmUnstorableCharacters(const ChildRecord& child) {
  const std::vector<UnstorableCharacter> unstorable = Cp1252Unstorable(StoredTexts(child));
  if (unstorable.empty()) return true;
  const QString question =
      LangOr(LangText::SaveUnstorableCharacters).arg(DescribeCp1252Unstorable(unstorable)) + u'\n' +
      LangOr(LangText::SaveAnyway);
  return Dialogs::Ask(question, Dialogs::Buttons::OkCancel, Dialogs::Icon::Warning) ==
         Dialogs::Answer::Ok;
}

// A row belongs to a visit here if it has a date, weight or length; oedema or measure alone don't
// count. A note in row 3 with those three cells empty is therefore listed as 3. Row 0 is skipped.
bool AssessmentWindow::confirmNotesWithoutVisit() {
  QStringList rows;
  for (int r = 1; r < notes_.rowCount(); ++r) {
    if (notes_.text(kNoteColumn, r).isEmpty()) continue;
    if (visits_.text(VisitColumn::kDate, r).isEmpty() &&
        visits_.text(VisitColumn::kWeight, r).isEmpty() &&
        visits_.text(VisitColumn::kLength, r).isEmpty())
      rows << QString::number(r);
  }
  if (rows.isEmpty()) return true;
  const QString question =
      QStringLiteral(
          "The clinical notes of these rows belong to no visit (no date, weight or length) "
          "and are not stored: %1\nSave anyway?")
          .arg(rows.join(QStringLiteral(", ")));
  return Dialogs::Ask(question, Dialogs::Buttons::OkCancel, Dialogs::Icon::Warning) ==
         Dialogs::Answer::Ok;
}

// Reads the saved child back, so that the screen shows what the database holds rather than what
// was typed.
void AssessmentWindow::showStoredChild(const ChildRecord& saved) {
  const ChildSession::Identity identity = ChildSession::StoredIdentityOf(saved);
  // Set before reading back, so that the next save counts as replacing this child even if the
  // function returns early below.
  session_.setStoredChild(identity);
  const std::optional<ChildRecord> stored =
      database_.LoadChild(MakeChildKey(saved.family_name, saved.first_name, saved.id), nullptr);
  // Another child whose list line reads the same (blanks inside a name) is
  // not this one: the screen then keeps what was typed.
  if (!stored || ChildSession::IdentityOf(*stored) != identity) return;
  // The position is kept because the refill rewrites the tables.
  const int column = currentVisitColumn();
  const int row = currentVisitRow();
  {
    const TablesEdit edit(*this);
    EmptyRows(visits_);
    EmptyRows(notes_);
    fillFromChild(*stored);
  }
  // The refilled table may be shorter: with the cursor on row 7 and a row count of 6, row 5
  // becomes current.
  setCurrentVisitCell(column, std::min(row, visits_.rowCount() - 1));
  computeIndicators();
  showCurrentVisit();
}

void AssessmentWindow::deleteChild() {
  QListWidgetItem* item = ui_->ListBox1->currentItem();
  // An item can be current without being selected; without this test a child not highlighted in
  // the list could be deleted.
  if (item == nullptr || !item->isSelected()) {
    Dialogs::Inform(LangOr(LangText::SelectChild));
    return;
  }
  const ChildKey key = item->text();
  const QString question =
      LangOr(LangText::DeleteChild) + u' ' + key + LangOr(LangText::DeleteChildTail);
  if (Dialogs::Ask(question, Dialogs::Buttons::YesNo, Dialogs::Icon::Warning) !=
      Dialogs::Answer::Yes)
    return;
  database_.DeleteChild(key);
  refillChildList();
  // Whichever child was on screen gives way to a new one, with the usual question first if it has
  // unsaved changes.
  newChild();
}

// The name under which settle() and the export ask about the child. It trims the fields as
// childOnScreen() does, so the question shows the key a save would use.
QString AssessmentWindow::shownChildKey() const {
  return MakeChildKey(TrimTrailingBlanks(ui_->FamilyName->text()),
                      TrimTrailingBlanks(ui_->FirstName->text()),
                      TrimTrailingBlanks(ui_->IdNo->text()))
      .trimmed();
}

// True when the child on screen may be replaced: it was unchanged, saved or given up. False when
// the user cancelled or the save failed, and the caller must then leave the form alone.
bool AssessmentWindow::settle(bool withCancel) {
  commitEditing();
  switch (session_.askToSave(shownChildKey(), withCancel, [this] { return saveChild(); })) {
    case ChildSession::Settled::Unchanged:
      return true;
    case ChildSession::Settled::Cancelled:
    case ChildSession::Settled::NotSaved:
      return false;
    case ChildSession::Settled::Saved:
    case ChildSession::Settled::Declined:
      break;
  }
  // Also reached when the user declined to save: the typing counts as given up, so a following
  // newChild() doesn't ask again.
  setUnsavedChanges(false);
  return true;
}

// Clearing the list deletes its items, so a caller must copy the key or row it needs beforehand.
void AssessmentWindow::refillChildList() {
  const Filling filling(*this);
  ui_->ListBox1->clear();
  ui_->ListBox1->addItems(database_.ListChildren());
  ui_->ListAll->setEnabled(false);
}

// Only informs and leaves the typed ID in place; whether a stored child is replaced is decided in
// confirmReplacing().
void AssessmentWindow::checkTypedId() {
  // Stored IDs have no trailing blanks.
  const QString id = TrimTrailingBlanks(ui_->IdNo->text());
  // The loaded child's own ID is no clash.
  if (session_.isOwnId(id)) return;
  if (database_.ChildIdExists(id)) Dialogs::Inform(LangOr(LangText::IdExists));
}

// A date edit sends no change signal when it is given the date it already has, so that case calls
// the handler directly. Invalid dates are ignored.
void AssessmentWindow::setBirthDate(const QDate& date) {
  if (!date.isValid()) return;
  if (birthdate->date() == date) {
    birthPickerChanged();  // the boxes still follow it
  } else {
    birthdate->setDate(date);
  }
}

void AssessmentWindow::splitBirthdateIntoBoxes() {
  // Each box written would otherwise start birthBoxesChanged() with a mixed date, such as the new
  // day with the old month.
  const QScopedValueRollback<bool> writing(FillMarker, true);
  ui_->BirthGroup->splitDate();
}

// The split restores FillMarker to its former value. After a user's change the boxes are therefore
// read back once and the visit refreshed; when a caller such as fillFromChild() has set the
// marker, only the boxes are written.
void AssessmentWindow::birthPickerChanged() {
  splitBirthdateIntoBoxes();
  birthBoxesChanged();
}

// Carries a date typed in the boxes to the picker, whose date the rest of the window uses. While
// the boxes give no date, the picker keeps its last one.
void AssessmentWindow::birthBoxesChanged() {
  if (FillMarker) return;
  std::optional<QDate> date;
  {
    const QScopedValueRollback<bool> writing(FillMarker, true);
    date = ui_->BirthGroup->readTypedDate();
  }
  if (!date) return;
  {
    // The picker follows the boxes without splitting its date back into them.
    const QSignalBlocker quiet(birthdate);
    birthdate->setDate(*date);
  }
  showCurrentVisit();
}

void AssessmentWindow::setBirthControlsEnabled(bool enabled) {
  ui_->BirthGroup->setDateControlsEnabled(enabled);
  // Enabling the controls as a group would open the day too, which stays closed while the birth
  // date is marked as estimated.
  if (enabled && CheckBox1->isChecked()) b_day->setEnabled(false);
}

// Estimated and unknown exclude each other: ticking one clears the other here and in
// unknownBirthToggled(). When estimated is cleared, the day opens only if the date isn't unknown.
void AssessmentWindow::estimatedBirthToggled() {
  if (CheckBox1->isChecked()) {
    b_day->setEnabled(false);
    DOBunknown->setChecked(false);
  } else {
    b_day->setEnabled(!DOBunknown->isChecked());
  }
  if (!LoadingChild) birthBoxesChanged();
}

void AssessmentWindow::unknownBirthToggled() {
  if (DOBunknown->isChecked()) {
    CheckBox1->setChecked(false);
    setBirthControlsEnabled(false);
  } else {
    setBirthControlsEnabled(true);
  }
  if (!LoadingChild) showCurrentVisit();
}

QDate AssessmentWindow::birthDate() const { return birthdate->date(); }

bool AssessmentWindow::birthDateUnknown() const { return DOBunknown->isChecked(); }

double AssessmentWindow::parentSerial(const QDateEdit* picker, double fraction) const {
  return static_cast<double>(DateSerialDays(picker->date())) + fraction;
}

// Splits a serial into the whole day for the picker and the fraction that parentSerial() adds
// back. 25000.25 gives 25000 and 0.25; rounding down turns -1.25 into -2 and 0.75, so the fraction
// is never negative. A value that isn't finite becomes day 0.
void AssessmentWindow::setParentSerial(QDateEdit* picker, double serial, double* fraction) {
  const double days = std::isfinite(serial) ? std::floor(serial) : 0;
  // Limits the day before the cast to an integer, which is undefined for values too large. A
  // limited day loses its fraction: 3000000.5 becomes 2900000 with fraction 0.
  const double clamped = std::clamp(days, -600000.0, 2900000.0);
  *fraction = std::isfinite(serial) && days == clamped ? serial - days : 0;
  const Filling filling(*this);
  picker->setDate(DateFromSerialDays(static_cast<qint64>(clamped)));
}

// Shows one parent's BMI from weight in kg and height in cm, and marks the child as changed unless
// the form is being filled or loaded.
void AssessmentWindow::showParentalBmi(bool mother) {
  DecimalSpinField* weight = mother ? ui_->MotherWeight : ui_->FatherWeight;
  DecimalSpinField* height = mother ? ui_->MotherHeight : ui_->FatherHeight;
  QLabel* label = mother ? ui_->MotherBmi : ui_->FatherBmi;
  // Compared in whole tenths, since a step of 0.1 is not exact as a double. Either field at 0.1 or
  // -0.1 sets both to the usual values.
  auto tenths = [](DecimalSpinField* field) { return std::lround(field->value() * 10); };
  if (std::labs(tenths(weight)) == 1 || std::labs(tenths(height)) == 1) {
    // The first click on an up button from 0 gives the usual values, set
    // without coming back here for each of them.
    const QSignalBlocker quietWeight(weight);
    const QSignalBlocker quietHeight(height);
    weight->setValue(mother ? 60 : 70);
    height->setValue(mother ? 165 : 175);
  }
  const double w = weight->value();
  const double h = height->value();
  const long wr = std::lround(w);
  const long hr = std::lround(h);
  // Blank when weight or height rounds to 0, which also rules out dividing by zero, or when both
  // round to the same number. A mother's 60 kg and 165 cm give 60 / (1.65 * 1.65), shown as 22.0.
  if (wr != 0 && hr != 0 && wr != hr) {
    label->setText(FormatPadded(3, 1, w / (h / 100 * (h / 100))));
  } else {
    label->setText(QString(8, u' '));
  }
  if (!filling() && !LoadingChild) setUnsavedChanges(true);
}
