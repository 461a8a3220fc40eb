// The child being edited, without a window: the unsaved mark follows the
// content, the question before giving changes up, and which stored child
// the screen holds.
#include "individual/child_session.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "common/dialogs.h"
#include "common/language_entries.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "individual/visit_table.h"

namespace {

// The one visit carries a computed z-score beside its typed values, so a case can change a
// computed field that already has a content.
ChildRecord Child() {
  ChildRecord child;
  child.family_name = "Doe";
  child.first_name = "Jo";
  child.id = "7";
  child.birth_date = "01.03.2004";
  VisitRecord visit;
  visit.field(VisitColumn::kDate) = "01.03.2005";
  visit.field(VisitColumn::kWeight) = "7.2";
  visit.field(VisitColumn::kWaz) = "-1.10";
  child.visits.push_back(visit);
  return child;
}

TEST(ChildSession, TheMarkFollowsWhatASaveWouldStore) {
  const struct {
    const char* what;
    // The edit is applied to a fresh copy of the child taken as saved, so a case differs from it
    // by this edit alone.
    std::function<void(ChildRecord&)> edit;
    bool changed;
  } cases[] = {
      {"nothing", [](ChildRecord&) {}, false},
      {"the family name", [](ChildRecord& c) { c.family_name = "Dow"; }, true},
      {"a weight", [](ChildRecord& c) { c.visits[0].field(VisitColumn::kWeight) = "7.3"; }, true},
      {"a milestone observation",
       [](ChildRecord& c) { c.visits[0].field(VisitColumn::kFirstMilestone) = "y"; }, true},
      {"the clinical note", [](ChildRecord& c) { c.visits[0].field(32) = "fever"; }, true},
      {"a recomputed z-score",
       [](ChildRecord& c) {
         // Computed fields do not count as changes, whether a score is replaced (-1.10 by -1.25)
         // or appears where there was none.
         c.visits[0].field(VisitColumn::kWaz) = "-1.25";
         c.visits[0].field(VisitColumn::kSsfz) = "0.30";
       },
       false},
      {"the milestone summary",
       [](ChildRecord& c) { c.visits[0].field(VisitColumn::kMilestones) = "1 ass., 0 obs."; },
       false},
      {"an empty row with an observer only",
       [](ChildRecord& c) {
         // A row with nothing but an observer is not stored, so adding it leaves the saved content
         // the same.
         VisitRecord row;
         row.field(VisitColumn::kObserver) = "A";
         c.visits.push_back(row);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChildSession session;
    session.takeAsSaved(Child());
    EXPECT_FALSE(session.changed());
    ChildRecord edited = Child();
    c.edit(edited);
    EXPECT_EQ(session.noteChange(edited, false), c.changed);
    EXPECT_EQ(session.changed(), c.changed);
    // Undoing the edit takes the mark away again; an editor holding a text
    // its cell lacks keeps it.
    EXPECT_FALSE(session.noteChange(Child(), false));
    // The second argument says that an open editor holds text not yet in its cell. It sets the
    // mark even though the child equals the saved one.
    EXPECT_TRUE(session.noteChange(Child(), true));
  }
  ChildSession fresh;
  EXPECT_TRUE(fresh.noteChange(Child(), false)) << "nothing was taken as saved yet";
}

TEST(ChildSession, TheQuestionBeforeChangesAreGivenUp) {
  using Dialogs::Answer;
  using Settled = ChildSession::Settled;
  // The save callback runs only after a Yes, and its result decides between Saved and NotSaved.
  const struct {
    const char* what;
    bool changed;
    bool withCancel;
    Answer answer;
    bool saves;
    Settled settled;
    bool saveCalled;
    // False means that the scripted answer was not among the buttons shown. The dialogs then
    // record a failure, and the session takes the Cancel as giving the changes up.
    bool offered;
  } cases[] = {
      {"unchanged: no question", false, true, Answer::Yes, true, Settled::Unchanged, false, true},
      {"Yes saves", true, true, Answer::Yes, true, Settled::Saved, true, true},
      {"Yes, but the save fails", true, false, Answer::Yes, false, Settled::NotSaved, true, true},
      {"No gives the changes up", true, false, Answer::No, true, Settled::Declined, false, true},
      {"Cancel stops", true, true, Answer::Cancel, true, Settled::Cancelled, false, true},
      {"no Cancel without it", true, false, Answer::Cancel, true, Settled::Declined, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChildSession session;
    session.takeAsSaved(Child());
    ChildRecord edited = Child();
    if (c.changed) edited.first_name = "Joe";
    session.noteChange(edited, false);
    Dialogs::ScriptedDialogs dialogs;
    // The question is scripted just for changed content, and its text must end with the child's
    // name as passed to askToSave. That remaining() is empty afterwards shows it was really asked.
    if (c.changed) dialogs.expectAsk(LangOr(LangText::SaveChanges) + "\n\nDoe Joe 7", c.answer);
    bool saveCalled = false;
    const Settled settled = session.askToSave("Doe Joe 7", c.withCancel, [&] {
      saveCalled = true;
      return c.saves;
    });
    EXPECT_EQ(settled, c.settled);
    EXPECT_EQ(saveCalled, c.saveCalled);
    EXPECT_TRUE(dialogs.remaining().isEmpty());
    EXPECT_EQ(dialogs.failures().isEmpty(), c.offered)
        << dialogs.failures().join(u'\n').toStdString();
    // Even a successful save leaves the mark set; the session does not clear it by itself.
    EXPECT_EQ(session.changed(), c.changed) << "the mark is the caller's to clear";
  }
}

TEST(ChildSession, TheStoredChildReplacesItsOwnRecordOnly) {
  ChildSession session;
  EXPECT_FALSE(session.replacesItself(Child())) << "a new child";
  EXPECT_FALSE(session.isOwnId("7"));
  // Identity is made up of family name, first name and id together, while isOwnId looks at the id
  // alone. That is why changing Jo to Jon below ends the match but 7 remains the child's own id.
  session.setStoredChild(ChildSession::IdentityOf(Child()));
  ChildRecord typed = Child();
  typed.family_name = "Doe  ";
  typed.id = "7 ";
  EXPECT_TRUE(session.replacesItself(typed)) << "trailing blanks are not stored";
  typed.first_name = "Jon";
  EXPECT_FALSE(session.replacesItself(typed));
  EXPECT_TRUE(session.isOwnId("7"));
  EXPECT_FALSE(session.isOwnId("8"));
  // After a save under the new name the stored identity has to be set again; from then on Doe Jon
  // 7 replaces itself.
  session.setStoredChild(ChildSession::StoredIdentityOf(typed));
  EXPECT_TRUE(session.replacesItself(typed));
  session.forgetStoredChild();
  EXPECT_FALSE(session.replacesItself(typed));
}

// A birth date read from the file is stored as it was while the picker
// keeps it; a date picked anew is written in the regional form.
TEST(ChildSession, TheBirthTextStaysAsStoredWhileItsDateIsKept) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const struct {
    const char* locale;
    char decimal;
    const char* format;
    const char* picked;  // the regional form of 2004-03-02
  } locales[] = {{"C", '.', "%Y-%m-%d", "2004-03-02"},
                 {"en_US.UTF-8", '.', "%m/%d/%Y", "03/02/2004"},
                 {"en_GB.UTF-8", '.', "%d/%m/%Y", "02/03/2004"},
                 {"de_DE.UTF-8", ',', "%d.%m.%Y", "02.03.2004"}};
  // The separator and date form are set by hand for each round, so the expected texts hold even
  // where a locale is not installed and setlocale changes nothing.
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    std::setlocale(LC_ALL, l.locale);
    DetectRegionalFormatsFrom(QLatin1Char(l.decimal), l.format);
    ChildSession session;
    EXPECT_EQ(session.birthTextToStore(QDate(2004, 3, 2)), l.picked) << "nothing loaded";
    // The text is remembered together with the date it stands for. It is returned only for that
    // date, so picking 2 March gives the regional form and going back to 1 March gives 1-3-2004
    // again.
    session.setLoadedBirth("1-3-2004", QDate(2004, 3, 1));
    EXPECT_EQ(session.birthTextToStore(QDate(2004, 3, 1)), "1-3-2004");
    EXPECT_EQ(session.birthTextToStore(QDate(2004, 3, 2)), l.picked);
    session.forgetLoadedBirth();
    // None of the four formats writes 1-3-2004, so getting it here would mean the old text had
    // survived.
    EXPECT_NE(session.birthTextToStore(QDate(2004, 3, 1)), "1-3-2004");
  }
  // No fixture cleans up after this test, so it puts the process-wide locale and formats back
  // itself.
  std::setlocale(LC_ALL, previous.c_str());
  DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
}

}  // namespace
