// Saving: the previous version kept as .bak, and a failed save that leaves
// both files as they were; the file logic of New, Open, Save and Save as.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "survey_file_support.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

QByteArray Bytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

const char* g_failingStep = nullptr;
bool FailStep(const char* step) { return std::strcmp(step, g_failingStep) != 0; }

class SurveySave : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override { SetSurveySaveFaultForTesting(nullptr); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir_;
};

TEST_F(SurveySave, ThePreviousVersionBecomesTheBackup) {
  const QString path = Path("survey.qns");
  QString error;
  ASSERT_TRUE(ReplaceSurveyFile(path, "first", &error)) << error.toStdString();
  EXPECT_EQ(Files(), QStringList({"survey.qns"}));
  ASSERT_TRUE(ReplaceSurveyFile(path, "second", &error));
  EXPECT_EQ(Bytes(path), "second");
  EXPECT_EQ(Bytes(Path("survey.bak")), "first");
  ASSERT_TRUE(ReplaceSurveyFile(path, "third", &error));
  EXPECT_EQ(Bytes(path), "third");
  EXPECT_EQ(Bytes(Path("survey.bak")), "second");
  EXPECT_EQ(Files(), QStringList({"survey.bak", "survey.qns"}));
}

TEST_F(SurveySave, TheNewFileKeepsThePermissionsOfTheOldOne) {
  const QString path = Path("survey.qns");
  Put(path, "old");
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  QString error;
  ASSERT_TRUE(ReplaceSurveyFile(path, "new", &error)) << error.toStdString();
  // Created anew, it would be readable by the group and others.
  const QFileDevice::Permissions p = QFile::permissions(path);
  EXPECT_TRUE(p.testFlag(QFileDevice::ReadOwner) && p.testFlag(QFileDevice::WriteOwner));
  EXPECT_FALSE(p.testFlag(QFileDevice::ReadGroup) || p.testFlag(QFileDevice::ReadOther));
}

TEST_F(SurveySave, AFailedStepLeavesTheFileAndItsBackupAsTheyWere) {
  const QString path = Path("survey.qns");
  for (const char* step : {"write", "backup", "rename"}) {
    for (bool withBackup : {false, true}) {
      SCOPED_TRACE(std::string(step) + (withBackup ? " with backup" : ""));
      QFile::remove(Path("survey.bak"));
      Put(path, "old");
      if (withBackup) Put(Path("survey.bak"), "older");
      g_failingStep = step;
      SetSurveySaveFaultForTesting(&FailStep);
      QString error;
      EXPECT_FALSE(ReplaceSurveyFile(path, "new", &error));
      EXPECT_TRUE(error.contains(QLatin1String("survey."))) << error.toStdString();
      SetSurveySaveFaultForTesting(nullptr);
      EXPECT_EQ(Bytes(path), "old");
      EXPECT_EQ(Bytes(Path("survey.bak")), withBackup ? "older" : "<missing>");
      EXPECT_EQ(Files(), withBackup ? QStringList({"survey.bak", "survey.qns"})
                                    : QStringList({"survey.qns"}));
    }
  }
}

TEST_F(SurveySave, AFolderThatCannotBeWrittenIsAnError) {
  QString error;
  EXPECT_FALSE(ReplaceSurveyFile(Path("missing/survey.qns"), "x", &error));
  EXPECT_TRUE(error.contains(QLatin1String("missing/survey.qns"))) << error.toStdString();
}

TEST(SurveyNames, BackupAndExportNames) {
  EXPECT_EQ(SurveyBackupName("/data/survey.qns"), "/data/survey.bak");
  EXPECT_EQ(SurveyBackupName("/data.v2/survey"), "/data.v2/survey.bak");
  EXPECT_EQ(SurveyBackupName("a.b.qns"), "a.b.bak");
  struct Case {
    const char* path;
    bool handheld;
  };
  const Case cases[] = {{"/tmp/survey.qns", false}, {"/home/u/TMP/s.qns", false},
                        {"xml_files/s.qns", false}, {"test.tmp", true},
                        {"/x/EXPORT.XML", true},    {"a.Tmp", true},
                        {"survey.tmp.qns", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsHandheldExportName(QString::fromLatin1(c.path)), c.handheld) << c.path;
}

TEST(SurveyCommands, WhatSaveDoesForTheNameItHas) {
  struct Case {
    const char* name;
    bool filter;
    SaveStep step;
    const char* proposed;
  };
  const Case cases[] = {
      {"", false, SaveStep::SaveAs, ""},
      {"/d/survey.qns", false, SaveStep::Write, "/d/survey.qns"},
      {"/d/survey.qns", true, SaveStep::Refuse, ""},
      {"/d/survey.txt", false, SaveStep::SaveAs, "/d/survey.qns"},
      {"/d/export.XML", false, SaveStep::SaveAs, "/d/export.qns"},
      {"/d/test.tmp", false, SaveStep::SaveAs, "/d/test.qns"},
  };
  for (const Case& c : cases) {
    SurveyDocument doc;
    doc.fileName = QString::fromLatin1(c.name);
    doc.filterActive = c.filter;
    const SaveDecision d = DecideSave(doc);
    EXPECT_EQ(d.step, c.step) << c.name;
    if (d.step == SaveStep::SaveAs) {
      EXPECT_EQ(d.proposedName, QString::fromLatin1(c.proposed)) << c.name;
    }
  }
  EXPECT_EQ(SaveAsName("/d/new"), "/d/new.qns");
  EXPECT_EQ(SaveAsName("/d/new.QNS"), "/d/new.QNS");
}

TEST(SurveyCommands, SaveAsNamesTheFileAndSavesTheTableAsItStands) {
  Use(kIso);
  QTemporaryDir dir;
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = dir.filePath("filtered.qns");
  doc.filterActive = true;
  QString error;
  ASSERT_TRUE(SaveSurveyAs(doc, dir.filePath("selection"), &error)) << error.toStdString();
  EXPECT_EQ(doc.fileName, dir.filePath("selection.qns"));
  EXPECT_FALSE(doc.filterActive);
  EXPECT_TRUE(Bytes(doc.fileName).startsWith("ymd\r\nSurveydate\t"));

  EXPECT_FALSE(SaveSurveyAs(doc, dir.filePath("missing/other"), &error));
  EXPECT_EQ(doc.fileName, dir.filePath("selection.qns"));
  EXPECT_FALSE(error.isEmpty());
}

TEST(SurveyCommands, RecentFilesMoveToTheFront) {
  std::array<QString, 4> recent = {"a", "b", "c", "d"};
  PushRecentFile(recent, "e");
  EXPECT_EQ(recent, (std::array<QString, 4>{"e", "a", "b", "c"}));
  PushRecentFile(recent, "b");
  EXPECT_EQ(recent, (std::array<QString, 4>{"b", "e", "a", "c"}));
  PushRecentFile(recent, "b");
  EXPECT_EQ(recent, (std::array<QString, 4>{"b", "e", "a", "c"}));
}

TEST(SurveyCommands, NewSurveyHasItsFirstRowAndTheColumnDefinition) {
  Use(kGerman);
  SurveyDocument doc;
  doc.fileName = "old.qns";
  doc.selector = kReferenceNchs;
  doc.survey.options.auto_id = false;
  NewSurvey(doc, QDate(2005, 3, 15));
  EXPECT_TRUE(doc.fileName.isEmpty());
  EXPECT_EQ(doc.selector, kReferenceGrowthStandard);
  EXPECT_TRUE(doc.survey.options.auto_id);
  EXPECT_EQ(doc.survey.table.rowCount(), 20);
  EXPECT_EQ(doc.survey.table.columnCount(), 40);
  EXPECT_EQ(doc.survey.table.text(SurveyDate, 1), "15.03.2005");
  for (int c : {Cluster, Team, Id, Household}) EXPECT_EQ(doc.survey.table.text(c, 1), "1");
  EXPECT_EQ(doc.survey.table.text(EstimatedBirthDate, 0), "EDOB");
  const VariableEntry& height = doc.survey.variables[Height];
  EXPECT_EQ(height.name, "Height (cm)");
  EXPECT_TRUE(height.min.isEmpty() && height.max.isEmpty());
  EXPECT_EQ(doc.survey.variables[Weight].min, "3");
  EXPECT_EQ(doc.survey.variables[Weight].max, "31");
  EXPECT_EQ(doc.survey.variables[Whz].min, "-5");
  EXPECT_EQ(doc.survey.variables[BirthDate].type, "date");
  EXPECT_EQ(doc.survey.variables[Measure].type, "character");
  EXPECT_EQ(doc.survey.variables[Flag].type, "numeric");
}

TEST(SurveyCommands, AFileThatFailsToReadLeavesNoFileNameToSaveOver) {
  Use(kIso);
  QTemporaryDir dir;
  const QString bad = dir.filePath("notes.qns");
  Put(bad, "shopping list\r\n");
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = dir.filePath("earlier.qns");
  const SurveyReadResult r = OpenSurvey(doc, bad, &Table(), QDate(2005, 3, 15));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(doc.fileName.isEmpty());
  EXPECT_EQ(DecideSave(doc).step, SaveStep::SaveAs);
  EXPECT_EQ(Bytes(bad), "shopping list\r\n");
}

TEST(SurveyCommands, SaveWritesKeepsTheBackupAndSpareRows) {
  Use(kIso);
  QTemporaryDir dir;
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = dir.filePath("s.qns");
  for (int r = 1; r <= 5; ++r) {
    doc.survey.table.setText(Id, r, QString::number(r));
    doc.survey.table.setText(Sex, r, "m");
  }
  QString error;
  ASSERT_TRUE(SaveSurvey(doc, &error)) << error.toStdString();
  // Five children leave 14 empty rows: 20 more are added.
  EXPECT_EQ(doc.survey.table.rowCount(), 40);
  EXPECT_EQ(doc.survey.table.text(0, 39), "39");
  ASSERT_TRUE(SaveSurvey(doc, &error));
  EXPECT_EQ(doc.survey.table.rowCount(), 40);
  EXPECT_EQ(Bytes(dir.filePath("s.bak")), Bytes(doc.fileName));

  SurveyDocument opened;
  ASSERT_TRUE(OpenSurvey(opened, doc.fileName, &Table(), QDate(2005, 3, 15)).ok);
  EXPECT_EQ(opened.fileName, doc.fileName);
  EXPECT_EQ(opened.survey.table.text(Id, 5), "5");
  EXPECT_EQ(opened.survey.table.rowCount(), 25);
}

}  // namespace
