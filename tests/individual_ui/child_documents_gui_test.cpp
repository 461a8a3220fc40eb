// "Export children" and "Print" in the assessment window, with a stand-in
// as the word processor (LibreOffice's soffice), which records how it was
// started.
#include "assessment_gui_support.h"
#include "handheld_support.h"

namespace assessment_test {
namespace {

using standin::ScopedEnv;

class ChildDocumentsWindowTest : public AssessmentTest {
 protected:
  void SetUp() override {
    AssessmentTest::SetUp();
    ASSERT_TRUE(handheld_test::InstallStandIn(folder.path(), "soffice"));
    Settings.word_processor_path = folder.file("soffice");
    Settings.report_viewer_mode = "ww";
    ChildDatabase db;
    ASSERT_TRUE(db.OpenChildDatabase());
    for (const char* first : {"Ann", "Ben"}) {
      ChildRecord child;
      child.family_name = "Gray";
      child.first_name = first;
      // Id and weight both hang on the first letter: Ann gets 1 and 8.1, Ben 2 and 8.2, so an
      // exported row shows whose it is. The sex is left unset.
      child.id = first[0] == 'A' ? "1" : "2";
      child.birth_date = "13.05.2004";
      VisitRecord visit;
      visit[VisitField::visit_date] = "20.06.2005";
      visit[VisitField::weight_kg] = first[0] == 'A' ? "8.1" : "8.2";
      visit[VisitField::length_height_cm] = "70";
      child.visits = {visit};
      ASSERT_TRUE(db.SaveChild(child));
    }
  }
  void TearDown() override {
    if (const auto r = standin::ReadRecord(record())) standin::Kill(r->pid);
    AssessmentTest::TearDown();
  }
  QString record() const { return folder.file("record"); }
  QString exportText() const {
    return QString::fromLatin1(ReadBytes(folder.file("Mensor_Ind.txt")));
  }

  // Set while the fixture is constructed, thus before SetUp and before any program is started that
  // must find the variable.
  const ScopedEnv recording_{"STANDIN_RECORD", record().toLocal8Bit()};
};

TEST_F(ChildDocumentsWindowTest, ExportTakesTheStoredChildrenAfterTheTypingIsSettled) {
  open();
  ASSERT_EQ(list()->count(), 2);
  // List rows count from 0, so this is Ben; visit rows count from 1.
  list()->setCurrentRow(1);
  window->loadSelectedChild();
  commitCell(VisitColumn::kWeight, 1, "9.9");  // Ben's visit, not saved

  // No: the stored Ben is exported, the typing stays on screen unsaved.
  dialogs.expectAsk(Lang(848), Dialogs::Answer::No);
  action("ExportChildren")->trigger();
  Settle();
  QString text = exportText();
  EXPECT_TRUE(text.startsWith(".\nID\tFirstname\t"));
  // The sex that was never set is exported as Female, and the two tabs after the visit date
  // enclose an empty field.
  EXPECT_TRUE(text.contains("\n1\tAnn\tGray\t13.05.2004\tFemale\t20.06.2005\t\t8.1\t"));
  EXPECT_TRUE(text.contains("\n2\tBen\tGray\t13.05.2004\tFemale\t20.06.2005\t\t8.2\t"));
  EXPECT_TRUE(text.endsWith("\nReference: QOR standards\n\r\n"));
  EXPECT_EQ(cell(VisitColumn::kWeight, 1), "9.9");
  EXPECT_TRUE(saveEnabled());
  EXPECT_EQ(list()->currentItem()->text(), "Gray Ben 2");
  // The program runs as a process of its own, so its record can appear later than the export file.
  auto r = standin::WaitForRecord(record());
  ASSERT_TRUE(r) << "the spreadsheet program was not started";
  EXPECT_EQ(r->arguments,
            (QStringList{"--calc", "--infilter=Text - txt - csv (StarCalc):9,34,1,1,,,,,,,,,false",
                         folder.file("Mensor_Ind.txt")}));

  // Yes: saved first, then exported.
  dialogs.expectAsk(Lang(848), Dialogs::Answer::Yes);
  action("ExportChildren")->trigger();
  Settle();
  EXPECT_TRUE(exportText().contains("\n2\tBen\tGray\t13.05.2004\tFemale\t20.06.2005\t\t9.9\t"));
  EXPECT_FALSE(saveEnabled());

  // A save that does not happen stops the export.
  QFile::remove(folder.file("Mensor_Ind.txt"));
  // No question is expected here, because the Yes above left nothing unsaved. The file was removed
  // first, since a leftover from the earlier export would hide whether a new one was written.
  action("NewSubject")->trigger();
  commitCell(VisitColumn::kWeight, 1, "5.5");
  dialogs.expectAsk(Lang(848), Dialogs::Answer::Yes);
  // The new child has no name yet; the prompt gets nullopt instead of a text, so the save is
  // abandoned despite the Yes.
  dialogs.expectText(std::nullopt, Lang(850));
  action("ExportChildren")->trigger();
  Settle();
  EXPECT_FALSE(QFile::exists(folder.file("Mensor_Ind.txt")));
  EXPECT_TRUE(saveEnabled());
}

TEST_F(ChildDocumentsWindowTest, PrintSortsACopyAndKeepsTheWindowsRows) {
  open();
  typeInto(edit("FirstName"), "Cy");
  // A closing brace ends a group in RTF, so the printed name must carry it as \}.
  typeInto(edit("FamilyName"), "O}Brien");
  TextTable& visits = window->visitTable();
  // Out of order and with one date twice: by date the weights 8, 7, 8.5 become 7, 8, 8.5, the
  // equal dates keeping their order.
  const char* rows[][2] = {{"20.06.2005", "8"}, {"10.01.2005", "7"}, {"20.06.2005", "8.5"}};
  for (int r = 1; r <= 3; ++r) {
    visits.setText(VisitColumn::kDate, r, rows[r - 1][0]);
    visits.setText(VisitColumn::kWeight, r, rows[r - 1][1]);
  }
  // The cells were set directly in the table, not through an editor, so the window has to be told.
  window->visitTableChanged();
  action("Print")->trigger();
  Settle();
  const QString rtf = QString::fromLatin1(ReadBytes(folder.file("print.rtf")));
  EXPECT_TRUE(rtf.contains("Family name: \\tab O\\}Brien\\par "));
  EXPECT_TRUE(rtf.contains("\\par 1\\tab 10.01.2005\\tab \\tab 7\\tab "));
  EXPECT_TRUE(rtf.contains("\\par 2\\tab 20.06.2005\\tab \\tab 8\\tab "));
  // The second visit of that day is printed too.
  EXPECT_TRUE(rtf.contains("\\par 3\\tab 20.06.2005\\tab \\tab 8.5\\tab "));
  // Only the three filled rows are numbered.
  EXPECT_FALSE(rtf.contains("\\par 4\\tab "));
  EXPECT_TRUE(rtf.endsWith("\\par\\pard\\par }\r\n"));
  // The window keeps every row as it was.
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(cell(VisitColumn::kDate, r), rows[r - 1][0]) << r;
    EXPECT_EQ(cell(VisitColumn::kWeight, r), rows[r - 1][1]) << r;
  }
  const auto r = standin::WaitForRecord(record());
  ASSERT_TRUE(r) << "the word processor was not started";
  EXPECT_EQ(r->arguments, (QStringList{folder.file("print.rtf")}));

  // A date the sort cannot read: said, and nothing printed.
  QFile::remove(folder.file("print.rtf"));
  // February has no 31st, so one bad date in row 2 is enough to stop the whole print.
  visits.setText(VisitColumn::kDate, 2, "31.02.2005");
  window->visitTableChanged();
  dialogs.expectInform("\"31.02.2005\" is not a valid date");
  action("Print")->trigger();
  Settle();
  EXPECT_FALSE(QFile::exists(folder.file("print.rtf")));
}

}  // namespace
}  // namespace assessment_test
