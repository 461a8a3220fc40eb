// The survey library's own texts (plausibility report, notices, import
// summary, reports) come from the language file: the shipped file gives
// the built-in texts byte for byte, and a changed line of a copy shows in
// what the library writes.

#include "common/survey_texts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/cp1252.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "language_file.h"
#include "report_test_support.h"
#include "survey/milestone_report.h"
#include "survey/plausibility.h"
#include "survey/survey_file.h"
#include "survey/survey_import.h"
#include "survey/survey_report.h"

namespace {

using namespace SurveyColumn;
using report_test::Child;

// Checks that the texts the survey library writes follow the global LanguageTable. Producer
// functions build small surveys, imports or broken files and return what the library says of them.
// One test compares their output under the built-in and the shipped texts; the others change one
// language entry at a time through ExpectEachLineShows and look for it in the output.
// LanguageFixture loads the table and puts the old one back, so it has to live as long as
// producers are called.
const QString kShippedFile = QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat");

QByteArray ShippedBytes() {
  QFile file(kShippedFile);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The language table as loaded from a file or emptied; the previous table
// comes back afterwards.
class LanguageFixture {
 public:
  // Takes a full copy of the global table, which the destructor puts back even when a failed
  // ASSERT leaves the test early.
  LanguageFixture() : saved_(LanguageTable) {}
  ~LanguageFixture() { LanguageTable = saved_; }
  // A copy would write the saved table back a second time, at a moment of its own.
  LanguageFixture(const LanguageFixture&) = delete;
  LanguageFixture& operator=(const LanguageFixture&) = delete;

  bool shipped() { return LoadLanguageTable(kShippedFile); }
  // The shipped file without the library's own entries: their built-in
  // texts stand.
  bool builtIn() {
    // Loading first gives the entries outside kSurveyTextTable the same values as in shipped(), so
    // a difference between the two states can come only from the library's own entries.
    if (!shipped()) return false;
    for (const auto& row : kSurveyTextTable) LanguageTable[row.entry] = QString();
    return true;
  }
  // The shipped file with the line of `entry` given `text` instead.
  bool changed(int entry, const QString& text) {
    // Starts from the shipped bytes on each call, so changes do not add up: one entry differs at a
    // time. The file is in Windows-1252, hence the conversion before the line goes in.
    const QByteArray bytes = WithEntryLine(ShippedBytes(), entry, ToCp1252(text));
    if (bytes.isEmpty()) return false;
    const QString path = dir_.filePath(QStringLiteral("language.dat"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(bytes);
    // Flushes the buffer; LoadLanguageTable opens the file by its path and could otherwise find it
    // incomplete.
    file.close();
    return LoadLanguageTable(path);
  }

 private:
  std::array<QString, kLanguageEntries + 1> saved_;
  QTemporaryDir dir_;
};

// Two teams, three clusters, children below -2 WHZ in two of them and one
// far off the mean: every line of the plausibility report is written.
TextTable PlausibilitySurvey() {
  std::vector<Child> children;
  // The values below -2 are at indexes 0, 3 and 7, which fall in clusters 1, 1 and 2. 5.90 is the
  // outlier, and the last child has no value, so 12 children give 11 evaluated and 1 flagged.
  const char* const whz[] = {"-2.50", "-0.40", "0.30", "-2.20", "-1.10", "0.80",
                             "-0.60", "-2.70", "1.20", "-0.10", "5.90",  ""};
  for (int i = 0; i < 12; ++i) {
    Child c;
    c.sex = i % 3 == 0 ? QStringLiteral("f") : QStringLiteral("m");
    // Ages run from 8 to 52 months, so the 12 children all count in the 6-59 group.
    c.months = QString::number(8 + 4 * i) + QStringLiteral(".00");
    c.whz = QString::fromLatin1(whz[i]);
    c.cluster = QString::number(i % 3 + 1);
    children.push_back(c);
  }
  TextTable table = report_test::MakeSurvey(children);
  // Rows count from 1, as row 0 holds the headings. The first six children form team 1 and the
  // rest team 2.
  for (int r = 1; r <= 12; ++r) {
    table.setText(Team, r, r <= 6 ? QStringLiteral("1") : QStringLiteral("2"));
    // Gives the digit check varied last digits: row 1 weighs 8.1, row 10 weighs 17.0 and row 12
    // weighs 19.2.
    table.setText(Weight, r,
                  QString::number(7 + r) + QStringLiteral(".") + QString::number(r % 10));
    // The last digit runs through 0 to 3 alone: 71.1, 72.2, 73.3, 74.0 and so on.
    table.setText(Height, r,
                  QString::number(70 + r) + QStringLiteral(".") + QString::number(r % 4));
  }
  return table;
}

// Children with oedema, weights, MUAC and two clusters: every heading and
// footnote of the two reports is written.
TextTable ReportSurvey() {
  std::vector<Child> children;
  for (int i = 0; i < 8; ++i) {
    Child c;
    c.sex = i % 2 == 0 ? QStringLiteral("m") : QStringLiteral("f");
    c.months = QString::number(7 + 6 * i) + QStringLiteral(".00");
    // Steps from -3.40 over -2.70 and -2.00 up to 1.50, so there are children on both sides of -3
    // and of -2.
    c.whz = QString::number(-3.4 + 0.7 * i, 'f', 2);
    c.haz = QString::number(-2.6 + 0.5 * i, 'f', 2);
    c.waz = QString::number(-2.9 + 0.6 * i, 'f', 2);
    c.baz = QString::number(-1.5 + 0.4 * i, 'f', 2);
    c.muacz = QString::number(-1.2 + 0.3 * i, 'f', 2);
    c.muac = QString::number(11.0 + 0.5 * i, 'f', 1);
    // One child with oedema, in row 4; the oedema footnote is expected to count 1.
    c.oedema = i == 3 ? QStringLiteral("y") : QStringLiteral("n");
    // Two clusters of four. Sex alternates in step with them, so cluster 1 holds the boys and
    // cluster 2 the girls.
    c.cluster = QString::number(i % 2 + 1);
    // One weight other than 1, for the footnote on weighting.
    c.weight = i == 5 ? QStringLiteral("2") : QStringLiteral("1");
    children.push_back(c);
  }
  return report_test::MakeSurvey(children);
}

// The three parameters select which children count and how the sample was drawn, and with that the
// footnotes that appear.
QString StandardReport(bool flagZeroOnly, FlagExclusion exclusion, SurveyDesign design) {
  SurveyReportInput input;
  input.statistics.flagZeroOnly = flagZeroOnly;
  input.statistics.exclusion = exclusion;
  input.design = design;
  return BuildStandardReport(ReportSurvey(), input);
}

// Every kind of footnote the standard report has, one report after another.
QString StandardReports() {
  // Between them the three reports bring out the footnotes on flags and limits (1269 to 1271) and
  // those on both designs (1297 and 1298), which a single report cannot show together.
  return StandardReport(false, FlagExclusion::FixedLimits, SurveyDesign::Cluster) +
         StandardReport(true, FlagExclusion::FixedLimits, SurveyDesign::SimpleRandom) +
         StandardReport(true, FlagExclusion::Smart, SurveyDesign::Cluster);
}

QString DatabaseReport() { return BuildDatabaseReport(ReportSurvey(), {}); }

// Collects the captions passed to the progress callback and drops the reports themselves. The list
// is captured by reference, and both reports are finished before it is joined.
QString ProgressCaptions() {
  QStringList told;
  SurveyReportInput input;
  input.progress = [&told](const QString& caption) { told << caption; };
  BuildStandardReport(ReportSurvey(), input);
  BuildDatabaseReport(ReportSurvey(), input);
  return told.join(QLatin1Char('\n'));
}

// Fills ImportOutcome by hand instead of reading a file, so that singular, plural and empty forms
// of the summary appear in one output. A refused import adds the one text that comes from
// ImportEpiInfoFile.
QString ImportSummaries() {
  ImportOutcome outcome;
  outcome.records = 3;
  outcome.deletedRecords = 1;
  outcome.skippedRecords = 2;
  outcome.damage = {QStringLiteral("the header counts 5 records, the file ends after 3")};
  // Column, number of values and first value: this gives the summary line "Sex 2 mal, zuerst x"
  // under the changed text.
  outcome.unconverted = {{Sex, 2, QStringLiteral("x")}};
  QString out = ImportSummary(outcome);
  // One record and one value call for the singular texts.
  outcome.records = 1;
  outcome.unconverted = {{Sex, 1, QStringLiteral("x")}};
  out += QLatin1Char('\n') + ImportSummary(outcome);
  // With no value left unconverted, the summary says that everything was converted.
  outcome.unconverted.clear();
  out += QLatin1Char('\n') + ImportSummary(outcome);

  // More fields without a survey column than a survey has user columns.
  ImportSource wide;
  // The <= makes one field more than the limit; the expected message counts 221 fields for a limit
  // of 220.
  for (int f = 0; f <= kMaxSurveyColumns; ++f)
    wide.fields.push_back({QStringLiteral("F%1").arg(f), 1});
  // The record must have as many values as there are fields, even though they are empty.
  wide.records.push_back(QStringList(static_cast<qsizetype>(wide.fields.size()), QString()));
  const ImportOutcome refused = ImportEpiInfoFile(wide, ProposeImportMapping(wide.fields),
                                                  SurveyReference{kReferenceNchs, nullptr});
  return out + QLatin1Char('\n') + refused.error;
}

// Provokes two notices from FinishInterruptedSurveySave, one for a version cut off while being
// written and one for a made version that cannot be put in place. What varies between runs is then
// replaced by fixed words.
QString CutOffSaveNotice() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("s.qns"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("(no file)");
  file.write("1\r\n");
  file.close();
  QFile unfinished(path + QStringLiteral(".tmp"));
  if (!unfinished.open(QIODevice::WriteOnly)) return QStringLiteral("(no file)");
  // The content matters: an empty .tmp file would be removed without a notice.
  unfinished.write("unfinished");
  unfinished.close();
  QString out;
  for (const QString& notice : FinishInterruptedSurveySave(path)) out += notice;
  // A made version that cannot be put in place.
  QFile made(path + QStringLiteral(".new"));
  if (!made.open(QIODevice::WriteOnly)) return QStringLiteral("(no file)");
  made.write("2\r\n");
  made.close();
  // Failing the rename keeps the .new file from taking its place, which leads to the second
  // notice. The hook is process-wide and has to be emptied before other code replaces a file.
  SetReplacementFaultForTesting([](const QString& step, const QString& at) {
    if (step == QLatin1String("rename")) throw IoError(QStringLiteral("Cannot rename"), at, "busy");
  });
  for (const QString& notice : FinishInterruptedSurveySave(path)) out += QLatin1Char('\n') + notice;
  SetReplacementFaultForTesting({});
  // The file names differ from run to run.
  out.replace(dir.path(), QStringLiteral("DIR"));
  const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("s.qns.unfinished-*")});
  for (const QString& name : aside) out.replace(name, QStringLiteral("ASIDE"));
  return out;
}

// Children of 20 and 22 months: one fails a milestone (the listing), no
// child is assessed for crawling (its "not assessed" and the note).
QString MilestoneReport() {
  std::vector<Child> children(2);
  children[0].months = QStringLiteral("20.00");
  children[1].months = QStringLiteral("22.00");
  TextTable table = report_test::MakeSurvey(children);
  // Five milestones are set as reached for both children; the crawling column stays empty, which
  // makes it "not assessed".
  for (int r = 1; r <= 2; ++r) {
    for (const int column : {Sit, StandWithAssistance, WalkWithAssistance, StandAlone, WalkAlone})
      table.setText(column, r, QStringLiteral("1"));
  }
  // The older child fails this one, so the report counts 1 of 2 as failed.
  table.setText(StandWithAssistance, 2, QStringLiteral("0"));
  return BuildMilestoneReport(table);
}

// What the readers say of a few broken files, one line each.
QString ReaderErrors() {
  const ImportReadResult results[] = {
      ParseEpiInfoFile(""),
      ParseEpiInfoFile("x\r\n"),
      ParseEpiInfoFile("3\r\n"),
      ParseCsvFile("a,b\r\n1,2,3\r\n"),
      ParseCsvFile("a,b\r\n\"x\"y,2\r\n"),
      ParseCsvFile("a,b\r\n\"x,2\r\n"),
      ParseDBaseFile("short"),
      ReadImportSource(QStringLiteral("/nonexistent/kids.rec")),
  };
  QStringList errors;
  for (const ImportReadResult& r : results) errors << r.error;
  return errors.join(QLatin1Char('\n'));
}

// A producer is called again for each state of the language table, so its output may depend on
// nothing else that changes between calls.
struct Producer {
  const char* what;
  std::function<QString()> output;
};

// What is listed here takes part in the comparison of built-in and shipped texts.
const Producer kProducers[] = {
    {"plausibility report", [] { return BuildPlausibilityReport(PlausibilitySurvey()); }},
    {"notice of a save cut off", CutOffSaveNotice},
    {"import summary", ImportSummaries},
    {"standard report", StandardReports},
    {"database report", DatabaseReport},
    {"report progress", ProgressCaptions},
    {"motor-milestone report", MilestoneReport},
    {"import readers", ReaderErrors},
};

// The first line where two outputs differ, for the failure message.
std::string FirstDifference(const QString& a, const QString& b) {
  const QStringList x = a.split(QLatin1Char('\n'));
  const QStringList y = b.split(QLatin1Char('\n'));
  // value() gives an empty string past the end, so a line missing on one side is compared as
  // empty. Both texts go into a single arg() call, since report lines contain percent signs that a
  // further arg() could take for placeholders.
  for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
    if (x.value(i) != y.value(i))
      return QStringLiteral("line %1: \"%2\" against \"%3\"")
          .arg(i + 1)
          .arg(x.value(i), y.value(i))
          .toStdString();
  return {};
}

TEST(SurveyTexts, TheShippedFileGivesTheBuiltInTextsByteForByte) {
  LanguageFixture language;
  for (const Producer& p : kProducers) {
    // Loaded again for each producer, because the shipped state of the round before is still in
    // the table.
    ASSERT_TRUE(language.builtIn());
    const QString builtIn = p.output();
    ASSERT_TRUE(language.shipped());
    const QString shipped = p.output();
    // Compared with == inside EXPECT_TRUE so that a failure prints the first differing line and
    // not two whole reports.
    EXPECT_TRUE(shipped == builtIn) << p.what << ": " << FirstDifference(shipped, builtIn);
  }
}

// One changed line of the language file, and where its text must show.
struct Case {
  // Index into LanguageTable and number of the line to replace.
  int entry;
  const char* text;   // UTF-8, written to the file in Windows-1252
  const char* shown;  // UTF-8, a piece of the output with the new text
};

// Changes one entry at a time and looks for the expected piece in fresh output. The other entries
// keep their shipped texts, which is why expected pieces can mix languages, as in "\tMean\tStAbw".
void ExpectEachLineShows(const std::function<QString()>& output, const std::vector<Case>& cases) {
  LanguageFixture language;
  ASSERT_TRUE(language.shipped());
  const QString shipped = output();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(language.changed(c.entry, QString::fromUtf8(c.text)));
    const QString shown = QString::fromUtf8(c.shown);
    // A piece that the shipped output already contains would be found whether or not the entry is
    // used, and the case would prove nothing.
    EXPECT_FALSE(shipped.contains(shown)) << "the shipped text shows it already";
    const QString changed = output();
    EXPECT_TRUE(changed.contains(shown)) << changed.toStdString();
  }
}

// Tabs and line breaks in the expected pieces pin the text to its cell or line. The numbers follow
// from PlausibilitySurvey: 12 children, 11 evaluated, 1 flagged. For "[p %1]" only the start is
// given, as the value is computed.
TEST(SurveyTexts, ThePlausibilityReportReadsTheLanguageFile) {
  ExpectEachLineShows(
      [] { return BuildPlausibilityReport(PlausibilitySurvey()); },
      {
          {1200, "Plausibilit\u00e4tspr\u00fcfung", "Plausibilit\u00e4tspr\u00fcfung\n\n"},
          {1201, "Alle Kinder", "\n\nAlle Kinder\n"},
          {1202, "Gruppe %1", "Gruppe 2\n"},
          {1203, "Kinder 6-59", "Kinder 6-59\t12\n"},
          {1204, "Ausgewertet", "Ausgewertet\t11\n"},
          {1205, "Markiert", "Markiert\t1\n"},
          {1206, "Punkt", "Punkt\t"},
          {1207, "Wert", "\tWert\t"},
          {1208, "Klasse", "\tKlasse\t"},
          {1209, "Strafe", "\tStrafe\n"},
          {1210, "Markierte Daten", "Markierte Daten\t"},
          {1211, "Geschlechterverh\u00e4ltnis", "Geschlechterverh\u00e4ltnis\t"},
          {1212, "Altersverh\u00e4ltnis", "Altersverh\u00e4ltnis\t"},
          {1213, "Ziffern Gewicht", "Ziffern Gewicht\t"},
          {1214, "Ziffern Gr\u00f6\u00dfe", "Ziffern Gr\u00f6\u00dfe\t"},
          {1215, "Standardabweichung", "Standardabweichung\t"},
          {1216, "Schiefe", "Schiefe\t"},
          {1217, "W\u00f6lbung", "W\u00f6lbung\t"},
          {1218, "Gesamtwert", "Gesamtwert\t"},
          {1219, "Ohne WHZ (%)", "Ohne WHZ (%)\t"},
          {1220, "Streuungsindex", "Streuungsindex\t"},
          {1221, "[p %1]", "\t[p "},
          {1222, "Ende des Berichts.", "\nEnde des Berichts.\n"},
          {1223, "Sehr gut", "\tSehr gut\t"},
          {1224, "Gut", "\tGut\t"},
          {1225, "Annehmbar", "\tAnnehmbar\t"},
          {1226, "Fraglich", "\tFraglich"},
      });
}

// DIR and ASIDE are the fixed words CutOffSaveNotice puts in. The second notice is matched up to
// its reason, which is left open.
TEST(SurveyTexts, TheNoticeOfASaveCutOffReadsTheLanguageFile) {
  ExpectEachLineShows(CutOffSaveNotice,
                      {
                          {1230, "%1 unvollst\u00e4ndig, beiseite gelegt als %2.",
                           "DIR/s.qns unvollst\u00e4ndig, beiseite gelegt als DIR/ASIDE."},
                          {1231, "%1 nicht zu retten: %2.", "\nDIR/s.qns nicht zu retten: "},
                      });
}

// The counts come from the outcome set up in ImportSummaries: 3 records with 1 deleted and 2
// skipped, then 1 record for the singular form.
TEST(SurveyTexts, TheImportSummaryReadsTheLanguageFile) {
  ExpectEachLineShows(ImportSummaries,
                      {
                          {1240, "Ein Satz gelesen.", "\nEin Satz gelesen.\n"},
                          {1241, "%1 S\u00e4tze gelesen.", "3 S\u00e4tze gelesen.\n"},
                          {1242, "%1 gel\u00f6scht.", "\n1 gel\u00f6scht.\n"},
                          {1243, "%1 \u00fcbersprungen.", "\n2 \u00fcbersprungen.\n"},
                          {1244, "Besch\u00e4digt: %1!", "Besch\u00e4digt: the header counts"},
                          {1245, "Alles umgewandelt.", "\nAlles umgewandelt.\n"},
                          {1246, "Ein Wert nicht umgewandelt:", "\nEin Wert nicht umgewandelt:\n"},
                          {1247, "%1 Werte nicht umgewandelt:", "\n2 Werte nicht umgewandelt:\n"},
                          {1248, "- %1 %2 mal, zuerst %3", "- Sex 2 mal, zuerst x"},
                          {1249, "zu viele Felder (%1)", "zu viele Felder (221)"},
                      });
}

// Some entries are only part of what is shown: the report adds the percent sign to "schwer" and
// "(%)" to "Armumfang". The counts come from ReportSurvey, with 1 child with oedema and 2
// clusters.
TEST(SurveyTexts, TheStandardReportReadsTheLanguageFile) {
  ExpectEachLineShows(
      StandardReports,
      {
          {1260, "Armumfang", "\tArmumfang (%)\n"},
          {1261, "Mittel", "\tMittel\tSD\n"},
          {1262, "StAbw", "\tMean\tStAbw\n"},
          {1263, "Mittel in cm", "\tMittel in cm\tSD (cm)\n"},
          {1264, "StAbw in cm", "\tStAbw in cm\n"},
          {1265, "(95%-KI)", "\t(95%-KI)\t"},
          {1266, "schwer", "\t% schwer\t"},
          {1267, "gesamt", "\t% gesamt\t"},
          {1268, "Grundlage: %1", "\u00b9) Grundlage: "},
          {1269, "nur ohne SMART-Markierung", "\nnur ohne SMART-Markierung\n"},
          {1270, "nur Flag 0", "\nnur Flag 0\n"},
          {1271, "alle plausiblen", "\nalle plausiblen\n"},
          {1272, "mit \u00d6demen", "\nmit \u00d6demen\n"},
          {1273, "Grenzen schlie\u00dfen ein", "\nGrenzen schlie\u00dfen ein\n"},
          {1274, "Armumfang und kombinierte Auszehrung",
           "\nArmumfang und kombinierte Auszehrung\n"},
          {1275, "Kombinierte Auszehrung: Definition", "\nKombinierte Auszehrung: Definition\n"},
          {1276, "gewichtet!", "\ngewichtet!\n"},
          {1277, "Kinder mit \u00d6demen: %1", "\nKinder mit \u00d6demen: 1\n"},
          {1282, "Satz 1", "\nSatz 1\n"},
          {1283, "Satz 2", "\nSatz 2\n"},
          {1284, "Satz 3", "\nSatz 3\n"},
          {1285, "Satz 4", "\nSatz 4\n"},
          {1286, "Tabellen", "Tabellen\u00b9\n"},
          {1287, "Altersgruppen", "\nAltersgruppen\tN\t"},
          {1288, "Summe:", "\nSumme:\t"},
          {1289, "Cluster-Nr.", "\nCluster-Nr.\tN\t"},
          {1290, "Designeffekt:", "\nDesigneffekt:\t"},
          {1297, "Klumpenstichprobe aus %1 Clustern", "\nKlumpenstichprobe aus 2 Clustern\n"},
          {1298, "Zufallsstichprobe (%1 Cluster)", "\nZufallsstichprobe (2 Cluster)\n"},
          {1299, "N ist die Zahl der Kinder", "\nN ist die Zahl der Kinder\n"},
      });
}

// Several entries are shared with the standard report and tested again here because this report
// lays out its own lines: "Mittel" and "SD" are followed by a tab where the standard report ends
// the line.
TEST(SurveyTexts, TheDatabaseReportReadsTheLanguageFile) {
  ExpectEachLineShows(DatabaseReport,
                      {
                          {1261, "Mittel", "\tMittel\tSD\t"},
                          {1262, "StAbw", "\tMean\tStAbw\t"},
                          {1268, "Grundlage: %1", "\u00b9) Grundlage: "},
                          {1271, "alle plausiblen", "\nalle plausiblen\n"},
                          {1282, "Satz 1", "\nSatz 1\n"},
                          {1285, "Satz 4", "\nSatz 4\n"},
                          {1287, "Altersgruppen", "\nAltersgruppen\tN\t"},
                          {1289, "Cluster-Nr.", "\nCluster-Nr.\tN\t"},
                          {1291, "Datenbank", "Datenbank\u00b9\n"},
                          {1292, "Land:", "\nLand:\n"},
                          {1293, "Referenz:", "\nReferenz:\n"},
                          {1294, "Verwaltungsebene:", "\nVerwaltungsebene:\n"},
                          {1295, "Monat und Jahr:", "\nMonat und Jahr:\n"},
                          {1296, "Summe (%1)", "\nSumme (0-60)\t"},
                          {1299, "N ist die Zahl der Kinder", "\nN ist die Zahl der Kinder\n"},
                      });
}

// The captions are joined by line breaks, so "\nCluster" matches a caption that begins with the
// word and is not the first.
TEST(SurveyTexts, TheReportProgressReadsTheLanguageFile) {
  ExpectEachLineShows(ProgressCaptions, {
                                            {1278, "Alle Kinder", "Alle Kinder"},
                                            {1279, "Jungen", "Jungen"},
                                            {1280, "M\u00e4dchen", "M\u00e4dchen"},
                                            {1281, "Cluster", "\nCluster"},
                                        });
}

// This report is RTF, where braces delimit groups, so those in a language text must be escaped:
// "{95%}" has to come out as "\{95%\}". The count "1 / 2" is the one child of two that fails in
// MilestoneReport.
TEST(SurveyTexts, TheMotorMilestoneReportReadsTheLanguageFile) {
  ExpectEachLineShows(
      MilestoneReport,
      {
          {1300, "Motorische Meilensteine", "\\b Motorische Meilensteine \\b0"},
          {1301, "H\u00e4ufigkeit {95%}:", "\\tx3500 \\par H\u00e4ufigkeit \\{95%\\}:\\par\\par "},
          {1302, "Nicht erreicht:", "\\b Nicht erreicht: \\b0"},
          {1303, "Zeile", ": \\par Zeile\tID\tAge \\par "},
          {1304, "Kennung", "Row No.\tKennung\tAge \\par "},
          {1305, "Alter", "Row No.\tID\tAlter \\par "},
          {1306, "Zusammen versagt =", "\\par Zusammen versagt = 1 / 2\t"},
          {1307, "k. A.*", " (k. A.*)\\par "},
          {1308, "* k. A.: zu jung", "* k. A.: zu jung \\par "},
      });
}

TEST(SurveyTexts, TheImportReadersReadTheLanguageFile) {
  ExpectEachLineShows(
      ReaderErrors,
      {
          {1466, "Die Datei ist leer.", "Die Datei ist leer.\n"},
          {1467, "keine Feldzahl", "\nkeine Feldzahl\n"},
          {1469, "endet in der Liste der %1 Felder", "\nendet in der Liste der 3 Felder\n"},
          {1477, "Zeile %1: %2 Felder statt %3", "\nZeile 2: 3 Felder statt 2\n"},
          {1473, "Zeile %1: Anf\u00fchrung offen", "\nZeile 2: Anf\u00fchrung offen\n"},
          {1474, "Zeile %1: nie geschlossen", "\nZeile 2: nie geschlossen\n"},
          {1478, "zu kurz f\u00fcr dBase", "\nzu kurz f\u00fcr dBase\n"},
          {1492, "%1 nicht zu \u00f6ffnen (%2)", "/nonexistent/kids.rec nicht zu \u00f6ffnen ("},
      });
}

}  // namespace
