// What the assessment window makes sure of around a save and a load: a
// stored child is never replaced by a new one without the user's word,
// characters the file cannot hold are announced and the stored form is
// shown afterwards, and a record read with problems is announced.
#include <QFile>
#include <QMessageBox>

#include "assessment_gui_support.h"

namespace assessment_test {
namespace {

class ChildSavingTest : public AssessmentTest {
 protected:
  // A child saved through the window, then a fresh window.
  void storeChild(const QString& family, const QString& first, const QString& id,
                  const QString& kg) {
    open();
    typeInto(edit("IdNo"), id);
    typeInto(edit("FamilyName"), family);
    typeInto(edit("FirstName"), first);
    commitCell(VisitColumn::kWeight, 1, kg);
    ASSERT_TRUE(window->saveChild());
    delete window.data();
    Settle();
  }
  // Typing that the test keyboard has no keys for: one key event per
  // character, as an input method sends them.
  static void typeText(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    for (const QChar c : text) {
      QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  // The message as a message box shows it, so that its wording can be seen.
  static void screenshotOfMessage(const QString& text, const QString& name,
                                  QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("MENSOR-2005"), text, buttons);
    box.show();
    SaveScreenshot(&box, name);
  }
  QString storedWeight(const QString& key) {
    const std::optional<ChildRecord> child = stored(key);
    if (!child || child->visits.empty()) return QStringLiteral("(none)");
    return child->visits.front()[VisitField::weight_kg];
  }
};

TEST_F(ChildSavingTest, ANewChildReplacesAStoredOneOnlyWhenTheUserSaysSo) {
  const struct Case {
    const char* family;
    const char* id;  // typed; the stored child's is "7"
    Dialogs::Answer answer;
  } cases[] = {
      {"Gray", "7", Dialogs::Answer::No},
      {"Gray", "7 ", Dialogs::Answer::No},  // the save drops the blank
      {"Gray ", "7", Dialogs::Answer::No},
      {"Gray", "7 ", Dialogs::Answer::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + "|" + c.id);
    QFile::remove(ChildDatabase::DataPath());
    storeChild("Gray", "Ann", "7", "8.5");
    const auto before = FolderContents(folder.path());

    open();
    typeInto(edit("IdNo"), c.id);
    // Leaving the ID box warns at once.
    dialogs.expectInform(Lang(854));
    typeInto(edit("FamilyName"), c.family);
    typeInto(edit("FirstName"), "Ann");
    commitCell(VisitColumn::kWeight, 1, "9.9");
    dialogs.expectAsk(Lang(854), c.answer);
    const bool saved = window->saveChild();
    EXPECT_EQ(saved, c.answer == Dialogs::Answer::Yes);
    ASSERT_FALSE(dialogs.calls().empty());
    EXPECT_TRUE(dialogs.calls().back().text.contains("Gray Ann 7"));
    if (c.answer == Dialogs::Answer::Yes)
      screenshotOfMessage(dialogs.calls().back().text, "message_replace_stored_child",
                          QMessageBox::Yes | QMessageBox::No);
    if (c.answer == Dialogs::Answer::No) {
      EXPECT_EQ(FolderContents(folder.path()), before);
      EXPECT_EQ(storedWeight("Gray Ann 7"), "8.5");
      // The typed child stays on screen, unsaved.
      EXPECT_EQ(edit("FamilyName")->text(), c.family);
      EXPECT_EQ(cell(VisitColumn::kWeight, 1), "9.9");
      EXPECT_TRUE(saveEnabled());
      if (c.id == std::string("7 ") && c.family == std::string("Gray"))
        SaveScreenshot(window, "assessment_replace_stored_child_refused");
    } else {
      EXPECT_EQ(storedWeight("Gray Ann 7"), "9.9");
      EXPECT_EQ(list()->count(), 1);
      // Saved once, the child on screen is the stored one: no more question.
      commitCell(VisitColumn::kWeight, 1, "10.1");
      EXPECT_TRUE(window->saveChild());
      EXPECT_EQ(storedWeight("Gray Ann 7"), "10.1");
    }
    delete window.data();
    Settle();
  }
}

TEST_F(ChildSavingTest, ALoadedChildRenamedOntoAnotherAsksToo) {
  storeChild("Gray", "Ann", "7", "8.5");
  storeChild("Gray", "Ben", "8", "7.5");
  open();
  ASSERT_EQ(list()->count(), 2);
  list()->setCurrentRow(1);
  window->loadSelectedChild();
  ASSERT_EQ(edit("FirstName")->text(), "Ben");
  // Saved under its own name, the loaded child is not asked about.
  commitCell(VisitColumn::kWeight, 1, "7.6");
  ASSERT_TRUE(window->saveChild());
  EXPECT_EQ(storedWeight("Gray Ben 8"), "7.6");

  typeInto(edit("FirstName"), "Ann");
  dialogs.expectInform(Lang(854));
  typeInto(edit("IdNo"), "7");
  edit("FirstName")->setFocus();
  dialogs.expectAsk(Lang(854), Dialogs::Answer::No);
  EXPECT_FALSE(window->saveChild());
  EXPECT_EQ(storedWeight("Gray Ann 7"), "8.5");
  EXPECT_EQ(storedWeight("Gray Ben 8"), "7.6");
}

TEST_F(ChildSavingTest, CharactersTheFileCannotHoldAreNamedAndTheStoredFormShown) {
  open();
  const QString first = QString::fromUtf8("\xC5\x81ucja");           // Łucja
  const QString family = QString::fromUtf8("Dvo\xC5\x99\xC3\xA1k");  // Dvořák
  typeText(edit("FirstName"), first);
  typeText(edit("FamilyName"), family);
  commitCell(VisitColumn::kWeight, 1, "8.5");
  auto* notes = get<TextGrid>("NoteTable");
  ASSERT_TRUE(notes->textModel()->setData(notes->textModel()->cellIndex(kNoteColumn, 1),
                                          QString::fromUtf8("fever \xE2\x89\xA5 39"),  // ≥
                                          Qt::EditRole));
  const auto before = FolderContents(folder.path());
  // In the order the file holds them: family name, first name, visits.
  const QString described = QString::fromUtf8(
      "\xC5\x99 \xE2\x86\x92 r, \xC5\x81 \xE2\x86\x92 ?, \xE2\x89\xA5 \xE2\x86\x92 ?");

  dialogs.expectAsk(described, Dialogs::Answer::Cancel);
  EXPECT_FALSE(window->saveChild());
  ASSERT_FALSE(dialogs.calls().empty());
  screenshotOfMessage(dialogs.calls().back().text, "message_unstorable_characters",
                      QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(FolderContents(folder.path()), before);
  EXPECT_EQ(edit("FirstName")->text(), first);
  EXPECT_TRUE(saveEnabled());

  dialogs.expectAsk(described, Dialogs::Answer::Ok);
  ASSERT_TRUE(window->saveChild());
  EXPECT_FALSE(saveEnabled());
  // The form shows what the list and the file hold.
  EXPECT_EQ(edit("FirstName")->text(), "?ucja");
  EXPECT_EQ(edit("FamilyName")->text(), QString::fromUtf8("Dvor\xC3\xA1k"));
  ASSERT_EQ(list()->count(), 1);
  EXPECT_EQ(list()->item(0)->text(), QString::fromUtf8("Dvor\xC3\xA1k ?ucja "));
  EXPECT_EQ(window->noteTable().text(kNoteColumn, 1), "fever ? 39");
  EXPECT_EQ(cell(VisitColumn::kWeight, 1), "8.5");
  EXPECT_FALSE(cell(VisitColumn::kWaz, 1).isEmpty());
  SaveScreenshot(window, "assessment_stored_form_after_save");

  // What the code page holds needs no word.
  typeText(edit("FirstName"), QString::fromUtf8("Lucja M\xC3\xBCller \xE2\x82\xAC"));
  ASSERT_TRUE(window->saveChild());
}

// The file keeps visits only: a note typed beside a row without a visit
// would go without a word.
TEST_F(ChildSavingTest, ANoteWithoutItsVisitIsNamedBeforeTheSave) {
  open();
  typeInto(edit("FamilyName"), "Quinn");
  auto* notes = get<TextGrid>("NoteTable");
  auto typeNote = [&](int row, const QString& text) {
    ASSERT_TRUE(notes->textModel()->setData(notes->textModel()->cellIndex(kNoteColumn, row), text,
                                            Qt::EditRole));
  };
  typeNote(1, "seen");
  typeNote(3, "call back");
  commitCell(VisitColumn::kObserver, 4, "obs");
  typeNote(4, "no visit either");
  const auto before = FolderContents(folder.path());
  dialogs.expectAsk("not stored: 3, 4", Dialogs::Answer::Cancel);
  EXPECT_FALSE(window->saveChild());
  EXPECT_EQ(FolderContents(folder.path()), before);
  EXPECT_EQ(window->noteTable().text(kNoteColumn, 3), "call back");

  typeNote(3, "");
  typeNote(4, "");
  ASSERT_TRUE(window->saveChild());
  const std::optional<ChildRecord> child = stored("Quinn  ");
  ASSERT_TRUE(child.has_value());
  ASSERT_EQ(child->visits.size(), 1u);
  EXPECT_EQ(child->visits[0][VisitField::clinical_note], "seen");
}

TEST_F(ChildSavingTest, ARecordReadWithProblemsIsShownWithOneMessage) {
  QByteArray bytes = ReadBytes(QStringLiteral(MENSOR_FIXTURES_DIR "/childdb/saved_one_child.dat"));
  ASSERT_FALSE(bytes.isEmpty());
  // Line 4 is the sex line.
  const QByteArray sexLine = "\r\nf\r\n";
  ASSERT_EQ(bytes.count(sexLine), 1);
  bytes.replace(sexLine, "\r\nx\r\n");
  {
    QFile file(folder.file("mensor_data_qor.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  open();
  ASSERT_EQ(list()->count(), 1);
  list()->setCurrentRow(0);
  dialogs.expectInform("Line 4: ");
  window->loadSelectedChild();
  ASSERT_EQ(dialogs.calls().size(), 1u);
  EXPECT_TRUE(dialogs.calls().front().text.contains("\"x\""))
      << dialogs.calls().front().text.toStdString();
  EXPECT_EQ(dialogs.calls().front().icon, Dialogs::Icon::Warning);
  screenshotOfMessage(dialogs.calls().front().text, "message_record_with_problems");
  // The child is shown all the same.
  EXPECT_EQ(edit("FirstName")->text(), "Anna");
  EXPECT_EQ(cell(VisitColumn::kDate, 2), "14.08.2004");
  EXPECT_EQ(window->noteTable().text(kNoteColumn, 1), "first visit");
  EXPECT_FALSE(saveEnabled());
  SaveScreenshot(window, "assessment_record_with_problems");

  // A sound record says nothing.
  window->newChild();
  typeInto(edit("FamilyName"), "Sound");
  ASSERT_TRUE(window->saveChild());
  list()->setCurrentRow(list()->count() - 1);
  ASSERT_EQ(list()->currentItem()->text(), "Sound  ");
  window->loadSelectedChild();
  EXPECT_EQ(edit("FamilyName")->text(), "Sound");
}

}  // namespace

// A database another program re-saved (UTF-8, lines ended by CR alone) is
// named when the window opens it, shows every child, and the next save
// writes it in the program's own form with all of them.
TEST_F(ChildSavingTest, AResavedDatabaseIsNamedAndTheSaveWritesTheProgramsForm) {
  const QByteArray resaved =
      ReadBytes(QStringLiteral(MENSOR_FIXTURES_DIR "/childdb/resaved_utf8_cr.dat"));
  ASSERT_FALSE(resaved.isEmpty());
  {
    QFile file(folder.file("mensor_data_qor.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(resaved);
  }
  dialogs.expectInform("holds UTF-8 text and lines that end in CR alone");
  open();
  ASSERT_EQ(dialogs.calls().size(), 1u);
  screenshotOfMessage(dialogs.calls().front().text, "message_resaved_child_database");
  ASSERT_EQ(list()->count(), 3);

  typeInto(edit("IdNo"), "20");
  typeInto(edit("FamilyName"), "Neu");
  typeInto(edit("FirstName"), "Lena");
  commitCell(VisitColumn::kWeight, 1, "4");
  ASSERT_TRUE(window->saveChild());
  SaveScreenshot(window, "assessment_resaved_database_saved");
  EXPECT_EQ(list()->count(), 4);

  const QByteArray saved = ReadBytes(folder.file("mensor_data_qor.dat"));
  EXPECT_FALSE(saved.contains("\xC2\xA5"));
  EXPECT_TRUE(saved.contains("M\xFCller\tAnna\t2\r\n"));
  EXPECT_EQ(saved.count('\r'), saved.count("\r\n"));
  EXPECT_EQ(saved.count("\r\n\xA5\r\n"), 4);
}

}  // namespace assessment_test
