/*
 * Starts the program in a folder put together for each test and checks what it loads, what it
 * reports and when it refuses to start. A test picks the files, damages one if need be, lists the
 * dialogs it expects and only then calls StartProgram, which finds the folder through MENSOR_HOME.
 * The start fills state shared by the whole process, such as the reference tables, so tests that
 * read the tables clear them first. The last two tests run the built program as a process of its
 * own instead, to see its exit code and output.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "common/dialogs.h"
#include "common/engine_defaults.h"
#include "common/files.h"
#include "common/language.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"

namespace {

// Starts the program, giving what it wrote on standard error in `err`; the
// start must succeed and show just the dialogs `dialogs` expects.
void StartCapturingStderr(Dialogs::ScriptedDialogs& dialogs, std::string& err) {
  // Only the start is captured. The capture ends before the first check, so that a failure's own
  // message is not swallowed.
  testing::internal::CaptureStderr();
  const StartupResult r = StartProgram("/nonexistent");
  err = testing::internal::GetCapturedStderr();
  // A failed ASSERT leaves only this function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE. ASSERT also needs a void function, which is why the text comes back
  // through `err`.
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join('\n').toStdString();
  // `failures` holds what went wrong with dialogs that came; this catches an expected one that
  // never did.
  EXPECT_TRUE(dialogs.remaining().isEmpty());
}

// A temporary program folder holding just the files asked for, which the start finds through
// MENSOR_HOME. The further indicators file is not among them; the test that needs it copies it in.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool withLanguage, bool withReference, bool withChecksum = false) {
    if (withLanguage)
      QFile::copy(MENSOR_SOURCE_DIR "/data/language.dat", dir.path() + "/language.dat");
    if (withReference) QFile::copy(MENSOR_REFERENCE_FILE, dir.path() + "/mensor_qor2005.dat");
    if (withChecksum)
      QFile::copy(MENSOR_REFERENCE_FILE ".sha256", dir.path() + "/mensor_qor2005.dat.sha256");
    qputenv("MENSOR_HOME", dir.path().toLocal8Bit());
  }
  ~ProgramFolder() {
    qunsetenv("MENSOR_HOME");
    // The start makes the program folder the current one. This steps out of it before `dir` is
    // destroyed, since some systems do not remove a folder in use.
    QDir::setCurrent(previous);
  }
  QTemporaryDir dir;
  // Read when the object is made, thus before a start can change it.
  QString previous = QDir::currentPath();
};

TEST(Startup, MissingLanguageFileStopsWithTheFileAndFolder) {
  ProgramFolder folder(false, true);
  const StartupResult r = StartProgram("/nonexistent");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("language.dat")) << r.error.toStdString();
  EXPECT_TRUE(r.error.contains(QDir::toNativeSeparators(folder.dir.path())))
      << r.error.toStdString();
  // Nothing after the language table ran: no settings file was made.
  EXPECT_FALSE(QFile::exists(folder.dir.path() + "/mensor.ini"));
}

TEST(Startup, RunsTheStepsInTheProgramFolder) {
  ProgramFolder folder(true, true);
  // The values set here are leftovers the start has to replace: the weight of 1 must become 9000
  // and the survey's file name must be emptied.
  ReferenceTable = ReferenceTableData{};
  CalcRecord = CalcRecordData{};
  CalcRecord.weight_g = 1;
  SurveyFileName = "x.qns";

  const StartupResult r = StartProgram("/nonexistent");
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // The start was given "/nonexistent", yet the folder from MENSOR_HOME counts, with a slash added
  // at its end.
  EXPECT_EQ(ProgramDirectory, folder.dir.path() + "/");
  // The temporary folder may be reached through a symbolic link, so both paths are resolved before
  // they are compared.
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
            QFileInfo(folder.dir.path()).canonicalFilePath());
  EXPECT_FALSE(Lang(822).isEmpty());
  // Exact to the byte: a default setting added, or changed in length, needs a new number here.
  EXPECT_EQ(QFileInfo(folder.dir.path() + "/mensor.ini").size(), 2212);  // defaults created
  EXPECT_EQ(ReferenceTable[1].M, 3.3464);
  EXPECT_EQ(CalcRecord.weight_g, 9000);
  EXPECT_TRUE(SurveyFileName.isEmpty());
  ReferenceTable = ReferenceTableData{};
}

TEST(Startup, MissingReferenceFileStillStarts) {
  ProgramFolder folder(true, false);
  ReferenceTable = ReferenceTableData{};
  ReferenceTable[5].M = 7;  // whatever was there is not the program's business
  ReferenceTable = ReferenceTableData{};
  const StartupResult r = StartProgram("/nonexistent");
  ASSERT_TRUE(r.ok);
  // Without the file the table stays at zero, and the start still succeeds.
  EXPECT_EQ(ReferenceTable[1].M, 0.0);
}

// Flips the lowest bit of one stored double: a value that looks right and
// is not.
void FlipLowestBit(const QString& path, qint64 offset) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.seek(offset));
  char byte = 0;
  ASSERT_TRUE(file.getChar(&byte));
  // Reading moved the position on by one; without going back, the next byte would be overwritten.
  ASSERT_TRUE(file.seek(offset));
  // In a double between 2 and 4 this shifts the value by about 4.4e-16, too little for a check of
  // ranges to notice.
  ASSERT_TRUE(file.putChar(static_cast<char>(byte ^ 1)));
}

TEST(Startup, SettingsThatCannotBeSavedAreReportedOnStandardErrorToo) {
  ProgramFolder folder(true, true, true);
  // A folder of that name blocks the file even for a user whom file permissions do not stop.
  ASSERT_TRUE(QDir(folder.dir.path()).mkdir("mensor.ini"));  // cannot be written as a file
  Dialogs::ScriptedDialogs dialogs;
  dialogs.expectInform("mensor.ini");
  std::string err;
  // The helper also requires the start to succeed: settings that cannot be saved are reported but
  // do not stop the program.
  ASSERT_NO_FATAL_FAILURE(StartCapturingStderr(dialogs, err));
  EXPECT_NE(err.find("mensor.ini"), std::string::npos) << err;
  EXPECT_NE(err.find(QDir::toNativeSeparators(folder.dir.path()).toStdString()), std::string::npos)
      << err;
}

TEST(Startup, TheBuiltReferenceFileAndItsChecksumLoadWithoutAWord) {
  ProgramFolder folder(true, true, true);
  ReferenceTable = ReferenceTableData{};
  Dialogs::ScriptedDialogs dialogs;  // expects nothing
  std::string err;
  ASSERT_NO_FATAL_FAILURE(StartCapturingStderr(dialogs, err));
  EXPECT_EQ(err, "");
  EXPECT_EQ(ReferenceTable[1].M, 3.3464);
  EXPECT_EQ(ReferenceTable[13546].S, 0.09825);
  ReferenceTable = ReferenceTableData{};
}

// One flipped LMS value: any record is caught, with the checksum file
// beside the file or without it.
TEST(Startup, ReferenceFileWithAWrongValueIsRefusedWithAMessageNamingIt) {
  // A record is 24 bytes, three doubles in the order L, M, S, and records count from 1. Record n
  // begins at 24 * (n - 1), with M 8 and S 16 bytes further on: M of record 5000 is at 24 * 4999 +
  // 8 = 119984. Day 400 is record 401, as day 0 is record 1, so its S is at 24 * 400 + 16 = 9616.
  const struct {
    const char* what;
    bool checksum;
    qint64 offset;
  } cases[] = {
      {"M of record 5000, with checksum", true, 24 * 4999 + 8},
      {"S of the boys' weight-for-age at day 400, no checksum", false, 24 * 400 + 16},
      // The digest the build compiled in: no checksum file needed.
      {"M of record 5000, no checksum", false, 24 * 4999 + 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew in each round, so each case damages a fresh copy.
    ProgramFolder folder(true, true, c.checksum);
    const QString file = folder.dir.path() + "/mensor_qor2005.dat";
    FlipLowestBit(file, c.offset);
    ReferenceTable = ReferenceTableData{};
    Dialogs::ScriptedDialogs dialogs;
    dialogs.expectInform(QDir::toNativeSeparators(file));
    std::string err;
    ASSERT_NO_FATAL_FAILURE(StartCapturingStderr(dialogs, err));
    EXPECT_NE(err.find(QDir::toNativeSeparators(file).toStdString()), std::string::npos) << err;

    // Nothing of it is used: the growth standard gives "not computed".
    EXPECT_EQ(ReferenceTable[1].M, 0.0);
    // Record 1 is intact in all three cases and still reads 0: one wrong value rules out the whole
    // file, not just its own record.
    EXPECT_EQ(ReferenceTable[5000].M, 0.0);
    // Complete, ordinary measurements, so that the 99s below come from the empty table and not
    // from a gap in the input.
    CalcRecordData rec;
    rec.sex = 'm';
    rec.age_days = 400;
    rec.weight_g = 9900;
    rec.height_x1000 = 76000;
    rec.position = 'l';
    ReferenceCurvesData curves;
    CalculateIndicators(rec, curves, kReferenceGrowthStandard, ReferenceTable);
    for (const double z : {rec.z[Indicator::Waz], rec.z[Indicator::Haz], rec.z[Indicator::Whz],
                           rec.z[Indicator::Baz]})
      EXPECT_EQ(z, 99.0);
    // A percentile that was not computed is 0, not 99.
    EXPECT_EQ(rec.pct[Indicator::Waz], 0.0);
  }
  ReferenceTable = ReferenceTableData{};
}

// The warning is the language file's line, not a text of the program's own.
TEST(Startup, DamagedReferenceWarningReadsTheLanguageFile) {
  ProgramFolder folder(true, true);
  const QString languagePath = folder.dir.path() + "/language.dat";
  QFile language(languagePath);
  ASSERT_TRUE(language.open(QIODevice::ReadOnly));
  QByteArray lines = language.readAll();
  language.close();
  // The line break before the number makes sure that it starts a line; the same digits inside a
  // text do not match.
  const qsizetype at = lines.indexOf("\r\n1143 ");
  ASSERT_GE(at, 0);
  const qsizetype end = lines.indexOf("\r\n", at + 2);
  // The search for the end starts after the first line break, or it would find that one again.
  // With `at` 100 and `end` 160, the 58 bytes from 102 on are replaced and both line breaks stay.
  lines.replace(at + 2, end - at - 2, "1143 Referenzdatei %1 defekt: %2.");
  ASSERT_TRUE(language.open(QIODevice::WriteOnly | QIODevice::Truncate));
  language.write(lines);
  language.close();

  const QString file = folder.dir.path() + "/mensor_qor2005.dat";
  FlipLowestBit(file, 24 * 4999 + 8);
  ReferenceTable = ReferenceTableData{};
  Dialogs::ScriptedDialogs dialogs;
  // The path stands for %1. The expected text stops before %2, so the wording of the reason is
  // left open.
  dialogs.expectInform("Referenzdatei " + QDir::toNativeSeparators(file) + " defekt: ");
  std::string err;
  ASSERT_NO_FATAL_FAILURE(StartCapturingStderr(dialogs, err));
  EXPECT_NE(err.find("Referenzdatei"), std::string::npos) << err;
  EXPECT_EQ(err.find("is damaged"), std::string::npos) << err;
  ReferenceTable = ReferenceTableData{};
}

// The second file, after the first: loaded when there, nothing said when
// missing, refused with a message naming it when damaged; the first table
// is used in every case.
TEST(Startup, TheFurtherIndicatorsFileLoadsAfterTheFirst) {
  const struct {
    const char* what;
    bool present;
    bool damaged;
  } cases[] = {{"present", true, false}, {"missing", false, false}, {"damaged", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder(true, true, true);
    const QString file = folder.dir.path() + "/mensor_qor2005_more.dat";
    if (c.present) {
      ASSERT_TRUE(QFile::copy(MENSOR_ADDITIONAL_FILE, file));
      ASSERT_TRUE(QFile::copy(MENSOR_ADDITIONAL_FILE ".sha256", file + ".sha256"));
    }
    // This is M of record 4001. Record 3715, read below, is intact, so its 0 shows that the whole
    // file was refused.
    if (c.damaged) FlipLowestBit(file, 24 * 4000 + 8);
    ReferenceTable = ReferenceTableData{};
    AdditionalReferenceTable = AdditionalReferenceTableData{};
    Dialogs::ScriptedDialogs dialogs;
    if (c.damaged) dialogs.expectInform(QDir::toNativeSeparators(file));
    std::string err;
    ASSERT_NO_FATAL_FAILURE(StartCapturingStderr(dialogs, err));
    // Only the damaged file may cause output; a missing one passes in silence.
    EXPECT_EQ(err.empty(), !c.damaged) << err;
    EXPECT_EQ(ReferenceTable[1].M, 3.3464);
    EXPECT_EQ(AdditionalReferenceTable[3715].M, c.present && !c.damaged ? 13.4779 : 0.0);

    CalcRecordData rec;
    rec.sex = 'm';
    rec.age_days = 91;
    rec.weight_g = 6000;
    // Read in thousandths this is 13.478, next to the M of 13.4779 checked above.
    rec.measured[BodyMeasurement::Muac] = 13478;
    ReferenceCurvesData curves;
    CalculateIndicators(rec, curves, kReferenceGrowthStandard, ReferenceTable,
                        AdditionalReferenceTable);
    EXPECT_NE(rec.z[Indicator::Waz], ZScoreNotComputed);
    // Both sides are truth values: the score must be missing exactly when the file is missing or
    // damaged, while the weight score above comes from the first table in every case.
    EXPECT_EQ(rec.z[Indicator::Muacz] == ZScoreNotComputed, !c.present || c.damaged);
  }
  ReferenceTable = ReferenceTableData{};
  AdditionalReferenceTable = AdditionalReferenceTableData{};
}

// The program itself: the two ways it refuses to start.
struct ProgramRun {
  int exitCode;
  QString err;
  QString out;
};

ProgramRun RunProgram(const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(MENSOR_BIN_DIR "/mensor2005", {});
  // Waits at most 30 seconds, in case the program does start and stays open; the destructor of
  // QProcess then ends it.
  process.waitForFinished(30000);
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()),
          QString::fromLocal8Bit(process.readAllStandardOutput())};
}

TEST(Startup, ProgramWithoutLanguageFileExitsWithAMessage) {
  QTemporaryDir empty;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MENSOR_HOME", empty.path());
  // Needs no display, so the missing language file is what is left to stop the program.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const ProgramRun r = RunProgram(env);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains("language.dat")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(empty.path())) << r.err.toStdString();
}

TEST(Startup, ProgramWithoutDisplaySaysSoInOneLine) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes as well, since a value such as "offscreen" would let the program start
  // without a display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  const ProgramRun r = RunProgram(env);
  EXPECT_NE(r.exitCode, 0);
  // Trimming takes off the final line break, so no break left means one line. Empty output would
  // pass here too, which is why the next check looks for a word.
  EXPECT_EQ(r.err.trimmed().count('\n'), 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("display")) << r.err.toStdString();
}

}  // namespace
