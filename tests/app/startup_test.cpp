#include "startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "engine_defaults.h"
#include "files.h"
#include "indicators.h"
#include "language.h"
#include "reference_table.h"

namespace {

class ProgramFolder {
 public:
  explicit ProgramFolder(bool withLanguage, bool withReference) {
    if (withLanguage)
      QFile::copy(MENSOR_SOURCE_DIR "/data/language.dat", dir.path() + "/language.dat");
    if (withReference) QFile::copy(MENSOR_REFERENCE_FILE, dir.path() + "/mensor_qor2005.dat");
    qputenv("MENSOR_HOME", dir.path().toLocal8Bit());
  }
  ~ProgramFolder() {
    qunsetenv("MENSOR_HOME");
    QDir::setCurrent(previous);
  }
  QTemporaryDir dir;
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
  ReferenceTable = ReferenceTableData{};
  CalcRecord = CalcRecordData{};
  CalcRecord.weight_g = 1;
  SurveyFileName = "x.qns";

  const StartupResult r = StartProgram("/nonexistent");
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(ProgramDirectory, folder.dir.path() + "/");
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
            QFileInfo(folder.dir.path()).canonicalFilePath());
  EXPECT_FALSE(Lang(822).isEmpty());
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
  EXPECT_EQ(ReferenceTable[1].M, 0.0);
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
  process.waitForFinished(30000);
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()),
          QString::fromLocal8Bit(process.readAllStandardOutput())};
}

TEST(Startup, ProgramWithoutLanguageFileExitsWithAMessage) {
  QTemporaryDir empty;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MENSOR_HOME", empty.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const ProgramRun r = RunProgram(env);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains("language.dat")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(empty.path())) << r.err.toStdString();
}

TEST(Startup, ProgramWithoutDisplaySaysSoInOneLine) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  const ProgramRun r = RunProgram(env);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(r.err.trimmed().count('\n'), 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("display")) << r.err.toStdString();
}

}  // namespace
