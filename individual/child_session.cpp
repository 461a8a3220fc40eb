#include "individual/child_session.h"

#include "common/cp1252.h"
#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/regional.h"
#include "common/text.h"
#include "individual/visit_table.h"

namespace {

// A key field as the file holds it: the save compares them without
// trailing blanks, in the form the code page gives them.
QString StoredKeyText(const QString& text) { return Cp1252StoredForm(TrimTrailingBlanks(text)); }

// The child as a save stores it, for telling whether it changed: rows
// without visit date, weight and length/height are not kept, and the
// computed columns are left out: they follow from the rest and from the
// reference chosen in the options, which is no change of the child.
ChildRecord StoredContent(ChildRecord child) {
  std::erase_if(child.visits, [](const VisitRecord& visit) {
    return visit.field(VisitColumn::kDate).isEmpty() &&
           visit.field(VisitColumn::kWeight).isEmpty() &&
           visit.field(VisitColumn::kLength).isEmpty();
  });
  for (VisitRecord& visit : child.visits)
    for (int f = VisitColumn::kMilestones; f < VisitColumn::kFirstMilestone; ++f)
      visit.field(f).clear();
  return child;
}

}  // namespace

QString NamingChildren(const QString& question, const QStringList& keys) {
  constexpr int kNamed = 10;
  QStringList named;
  for (const QString& key : keys) {
    const QString name = key.trimmed();
    if (!name.isEmpty()) named << name;
  }
  if (named.isEmpty()) return question;
  const qsizetype more = named.size() - kNamed;
  if (more > 1) {
    named = named.mid(0, kNamed);
    named << QStringLiteral("... and %1 more").arg(more);
  }
  return question + QLatin1String("\n\n") + named.join(u'\n');
}

ChildSession::Identity ChildSession::IdentityOf(const ChildRecord& child) {
  return {child.family_name, child.first_name, child.id};
}

ChildSession::Identity ChildSession::StoredIdentityOf(const ChildRecord& child) {
  return {StoredKeyText(child.family_name), StoredKeyText(child.first_name),
          StoredKeyText(child.id)};
}

bool ChildSession::replacesItself(const ChildRecord& child) const {
  if (!stored_) return false;
  ChildRecord stored;
  stored.family_name = stored_->family_name;
  stored.first_name = stored_->first_name;
  stored.id = stored_->id;
  return StoredIdentityOf(stored) == StoredIdentityOf(child);
}

bool ChildSession::isOwnId(const QString& id) const {
  return stored_ && !stored_->id.isEmpty() && id == stored_->id;
}

void ChildSession::setLoadedBirth(const QString& text, const QDate& picked) {
  loadedBirthText_ = text;
  loadedBirthDate_ = picked;
}

QString ChildSession::birthTextToStore(const QDate& picked) const {
  if (!loadedBirthText_.isEmpty() && picked == loadedBirthDate_) return loadedBirthText_;
  return FormatRegionalDate(picked.year(), picked.month(), picked.day());
}

void ChildSession::takeAsSaved(const ChildRecord& onScreen) {
  savedContent_ = StoredContent(onScreen);
  changed_ = false;
}

bool ChildSession::noteChange(const ChildRecord& onScreen, bool editorDiffers) {
  changed_ = !savedContent_ || editorDiffers || StoredContent(onScreen) != *savedContent_;
  return changed_;
}

ChildSession::Settled ChildSession::askToSave(const QString& childKey, bool withCancel,
                                              const std::function<bool()>& save) const {
  if (!changed_) return Settled::Unchanged;
  const Dialogs::Answer answer = Dialogs::Ask(
      NamingChildren(LangOr(LangText::SaveChanges), {childKey}),
      withCancel ? Dialogs::Buttons::YesNoCancel : Dialogs::Buttons::YesNo, Dialogs::Icon::Warning);
  if (answer == Dialogs::Answer::Cancel) return Settled::Cancelled;
  if (answer != Dialogs::Answer::Yes) return Settled::Declined;
  // A save that did not happen (no name given, the file could not be
  // written) keeps the child on the screen.
  return save() ? Settled::Saved : Settled::NotSaved;
}
