// print.rtf and Mensor_Ind.txt as the window hands them over, opened by
// LibreOffice headless: the names come back as typed, a name that looks
// like a formula stays text, and the print is an A4 landscape page.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/cp1252.h"
#include "common/files.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/reports.h"
#include "common/settings.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "fixtures/standin.h"
#include "individual/child_documents.h"
#include "shared_globals.h"
#include "soffice.h"

namespace {

// Each test builds a document from data in memory, puts it in ReportBuffer and lets the program's
// own hand-over write it into a temporary directory. The written file is then converted by
// LibreOffice, and the checks read the converted text, cells or pages rather than the raw file.
// The outcome depends on shared globals, so the fixture fixes the separator, date format,
// reference and program directory first; the emptied language table makes the built-in English
// texts appear.
class ChildDocumentsOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The slash matters: file names are appended to this directory without a separator, here and
    // in the tests.
    ProgramDirectory = dir_.path() + "/";
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), kReferenceRecordCount);
    for (QString& entry : LanguageTable) entry.clear();
    ReferenceSelector = kReferenceGrowthStandard;
    // The spreadsheet the export is handed to records nothing; the tests
    // open the file themselves.
    ASSERT_TRUE(standin::InstallAs(ProgramDirectory + "soffice"));
    Settings.word_processor_path = ProgramDirectory + "soffice";
    Settings.report_viewer_mode.clear();
  }

  // Built with the fixture, so it exists before SetUp changes the first global. Being declared
  // before dir_, it is also destroyed after the directory has been removed.
  SharedGlobalsGuard globals_;
  QTemporaryDir dir_;
};

TEST_F(ChildDocumentsOfficeTest, PrintOpensInWriterWithTheNamesAsTyped) {
  TextTable visits;
  TextTable notes;
  SetUpVisitTable(visits);
  SetUpNoteTable(notes);
  visits.setText(VisitColumn::kDate, 1, "10.01.2005");
  // The value is C:\temp with one backslash. Written raw, RTF would take \temp as a control word
  // and the text would be lost.
  visits.setText(VisitColumn::kObserver, 1, "C:\\temp");
  visits.setText(VisitColumn::kWeight, 1, "7.5");
  visits.setText(VisitColumn::kDate, 2, "20.06.2005");
  visits.setText(VisitColumn::kObserver, 2, QString::fromUtf8("Müller"));
  // The birth date here and the text 13.05.2004 in the input below must agree by hand; nothing
  // links them.
  const SortedVisits sorted = SortedCopyOfVisits(visits, notes, {'w', QDate(2004, 5, 13), false});
  ASSERT_TRUE(sorted.sorted);
  // The names cover two risks: a raw closing brace would end an RTF group early, and ş, unlike the
  // ü of the observer, has no place in Windows-1252.
  const ChildPrintInput input{"First name", QString::fromUtf8("Ayşe"), "Family name",
                              "O}Brien",    " Date of birth ",         "13.05.2004",
                              "Female"};
  // The hand-over gets only a file name, so the text has to be in ReportBuffer before the call.
  ReportBuffer = BuildChildPrint(input, sorted.visits);
  ASSERT_TRUE(OpenInWordProcessor(kChildPrintFileName, {}).written);
  const QString path = ProgramDirectory + kChildPrintFileName;

  const soffice::Conversion text = soffice::Convert(path, soffice::kWriterToText, "txt");
  ASSERT_TRUE(text.ok) << text.log.toStdString();
  const QString shown = QString::fromUtf8(text.output);
  for (const char* expected : {"Anthropometry Child", "First name: \tAyşe",
                               "Family name: \tO}Brien", "Date of birth : \t13.05.2004", "Female",
                               "Visits:", "C:\\temp", "Müller", "Reference: QOR standards"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                             << shown.toStdString();

  const soffice::Conversion pdf = soffice::Convert(path, soffice::kPdf, "pdf");
  ASSERT_TRUE(pdf.ok) << pdf.log.toStdString();
  const auto sizes = soffice::PdfPageSizes(pdf.output);
  // Without this check an empty list would skip the loop below and its size checks would pass
  // unseen.
  ASSERT_FALSE(sizes.empty());
  for (const auto& [width, height] : sizes) {
    // A4 landscape: 297 x 210 mm.
    EXPECT_NEAR(width, 841.9, 1.0);
    // PDF sizes are in points, 72 to the inch: 297 / 25.4 * 72 = 841.9 and 210 / 25.4 * 72 =
    // 595.3. A portrait page would swap the two and fail both checks.
    EXPECT_NEAR(height, 595.3, 1.0);
  }
  EXPECT_EQ(soffice::PdfPageCount(pdf.output), 1);
}

// The values are chosen to tempt a spreadsheet into converting them: a formula, a date, a decimal
// number. The last import option, false, keeps formulas from being evaluated.
TEST_F(ChildDocumentsOfficeTest, ExportOpensInCalcWithTextsAsTexts) {
  ChildRecord child;
  child.family_name = QString::fromUtf8("Müller");
  child.first_name = "=1+1";
  child.id = "O}Brien";
  child.birth_date = "13.05.2004";
  child.notes = "C:\\temp";
  VisitRecord visit;
  visit[VisitField::visit_date] = "10.01.2005";
  visit[VisitField::weight_kg] = "7.5";
  visit[VisitField::length_height_cm] = "66.0";
  visit[VisitField::measure] = "l";
  visit[VisitField::oedema] = "n";
  child.visits = {visit};
  const ChildExport built = BuildChildExport({child});
  ASSERT_TRUE(built.ok);
  ReportBuffer = built.text;
  ASSERT_TRUE(OpenInExcel(kChildExportFileName, {}).written);

  // Opened the way the program opens it: with its import filter.
  const soffice::Conversion cells =
      soffice::Convert(ProgramDirectory + kChildExportFileName, soffice::kCalcToText, "csv",
                       {"--infilter=Text - txt - csv (StarCalc):9,34,1,1,,,,,,,,,false"});
  ASSERT_TRUE(cells.ok) << cells.log.toStdString();
  QStringList lines = QString::fromUtf8(cells.output).split('\n');
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  // The four lines are the separator line, the column headings, the single visit and the
  // reference.
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  QStringList fields = lines[2].split('\t');
  // The quotes are added by the conversion to text and go only after the split, so the bare values
  // can be compared.
  for (QString& f : fields) f.remove('"');
  ASSERT_GE(fields.size(), 33) << lines[2].toStdString();
  EXPECT_EQ(fields[0], "O}Brien");
  EXPECT_EQ(fields[1], "=1+1");  // not 2
  EXPECT_EQ(fields[2], QString::fromUtf8("Müller"));
  // The date must keep its typed form and not come back in a date format of the spreadsheet's
  // choosing.
  EXPECT_EQ(fields[5], "10.01.2005");
  EXPECT_EQ(fields[7], "7.5");
  EXPECT_EQ(fields[20], "C:\\temp");
  EXPECT_TRUE(lines[3].startsWith("\"Reference: QOR standards\"")) << lines[3].toStdString();
}

}  // namespace
