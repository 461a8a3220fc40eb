// Shared pieces of the child database tests: a fresh program folder with
// fixed regional formats, the dialog script, file helpers and a sample child.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "common/dialogs.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/text.h"
#include "individual/child_database.h"
#include "individual/child_record.h"

namespace childdb_test {

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray Fixture(const char* name) {
  const QByteArray bytes = ReadBytes(QStringLiteral(MENSOR_FIXTURES_DIR "/childdb/") + name);
  EXPECT_FALSE(bytes.isEmpty()) << "fixture " << name;
  return bytes;
}

// Every file of a folder with its content; not the lock that says who has
// the database open.
inline std::map<QString, QByteArray> Contents(const QString& folder) {
  std::map<QString, QByteArray> result;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    if (name.endsWith(QLatin1String(".lock"))) continue;
    result[name] = ReadBytes(folder + QLatin1Char('/') + name);
  }
  return result;
}

// A visit line of 32 fields, each followed by a TAB.
inline QByteArray VisitLine(std::initializer_list<const char*> fields) {
  QByteArray line;
  int n = 0;
  for (const char* f : fields) {
    line += f;
    line += '\t';
    ++n;
  }
  for (; n < VisitRecord::kFieldCount; ++n) line += '\t';
  return line;
}

// A minimal sound record in the file's bytes.
inline QByteArray RecordBytes(const QByteArray& family, const QByteArray& first,
                              const QByteArray& id, const QByteArray& birth = "01.02.2003",
                              const QByteArray& visitDate = "05.06.2004") {
  return "\xA5\r\n" + family + '\t' + first + '\t' + id + "\r\nf\r\n" + birth +
         "\tn\tn\r\nAI: \r\nPB:  0.0\t  0.0\t  0.0\t  0.0\r\n"
         "PA: \t\t 0.00000000000000E+0000\t\t\t 0.00000000000000E+0000\r\n"
         "AD: \t\t\t\t\t\t\t\t\r\n" +
         VisitLine({visitDate.constData(), "", "7,5"}) + "\r\n";
}

inline VisitRecord Visit(std::initializer_list<std::pair<VisitField, const char*>> fields) {
  VisitRecord v;
  for (const auto& [f, text] : fields) v[f] = QString::fromUtf8(text);
  return v;
}

// Every field filled, names outside ASCII, a two-line note; the visit table
// has rows 1 and 4 filled and rows 2 and 3 empty.
inline ChildRecord SampleChild() {
  ChildRecord c;
  c.family_name = QStringLiteral("Müller");
  c.first_name = QStringLiteral("Anna");
  c.id = QStringLiteral("12");
  c.sex = QStringLiteral("f");
  c.birth_date = QStringLiteral("13.05.2004");
  c.birth_date_estimated = true;
  c.notes = QStringLiteral("born early\r\nsecond line");
  c.mother_weight_kg = 60;
  c.mother_height_cm = 165;
  c.father_height_cm = 180.5;
  c.mother_first_name = QStringLiteral("Maria");
  c.mother_family_name = QStringLiteral("Müller");
  c.mother_birth_date = 38491;
  c.father_first_name = QStringLiteral("Hans");
  c.father_family_name = QStringLiteral("Peña");
  c.street = QStringLiteral("Hauptstraße 1");
  c.place = QStringLiteral("Köln");
  c.postal_code = QStringLiteral("50667");
  c.state = QStringLiteral("NRW");
  c.country = QStringLiteral("Deutschland");
  c.visits.push_back(Visit({{VisitField::visit_date, "14.05.2004"},
                            {VisitField::observer_id, "obs"},
                            {VisitField::weight_kg, "3,5"},
                            {VisitField::oedema, "n"},
                            {VisitField::measure, "l"},
                            {VisitField::length_height_cm, "50.5"},
                            {VisitField::m1_assessed, "y"},
                            {VisitField::m1_observed, "n"},
                            {VisitField::clinical_note, "first visit"}}));
  c.visits.emplace_back();
  c.visits.push_back(Visit({{VisitField::clinical_note, "a note alone is no visit"}}));
  c.visits.push_back(Visit({{VisitField::visit_date, "14.08.2004"},
                            {VisitField::observer_id, "obs"},
                            {VisitField::weight_kg, "6.1"},
                            {VisitField::length_height_cm, "61"}}));
  return c;
}

// What loading the saved SampleChild gives: only real visits, the note's
// lines joined.
inline ChildRecord SampleChildAsLoaded() {
  ChildRecord c = SampleChild();
  c.notes = QStringLiteral("born early\nsecond line");  // CR LF in memory reads back as a break
  c.visits.erase(c.visits.begin() + 1, c.visits.begin() + 3);
  return c;
}

// A fresh program folder, day.month.year with "." and a decimal point, and
// a dialog script that fails the test on any dialog it did not expect.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saved_folder_ = ProgramDirectory;
    ProgramDirectory = dir_.path() + QLatin1Char('/');
    UseRegional(QLatin1Char('.'), QStringLiteral("%d.%m.%Y"));
  }
  void TearDown() override {
    EXPECT_TRUE(dialogs_.failures().isEmpty()) << dialogs_.failures().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs_.remaining().isEmpty()) << dialogs_.remaining().join(u'\n').toStdString();
    ProgramDirectory = saved_folder_;
    DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%Y-%m-%d"));
  }
  static void UseRegional(QChar decimal, const QString& format) {
    DetectRegionalFormatsFrom(decimal, format);
  }
  QString path(const QString& name) const { return ProgramDirectory + name; }
  QString dataPath() const { return path(QStringLiteral("mensor_data_qor.dat")); }
  QString archivePath() const { return path(QStringLiteral("mensor_archive.dat")); }

  QTemporaryDir dir_;
  QString saved_folder_;
  Dialogs::ScriptedDialogs dialogs_;
};

// A database in the test's program folder, the bytes of its files, and no
// save fault left behind.
class ChildDatabaseTest : public ProgramFolderTest {
 protected:
  void TearDown() override {
    SetReplacementFaultForTesting({});
    ProgramFolderTest::TearDown();
  }
  QByteArray data() const { return ReadBytes(dataPath()); }
  QByteArray archive() const { return ReadBytes(archivePath()); }
  std::map<QString, QByteArray> folder() const { return Contents(dir_.path()); }

  ChildDatabase db_;
};

}  // namespace childdb_test
