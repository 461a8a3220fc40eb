/*
 * Pins down the byte layout of mensor.ini and the rules by which it is read, written and replaced
 * by defaults. The EncodeSettings and DecodeSettings tests work on a single 1106-byte record in
 * memory, while the fixture's tests go through LoadSettings and SaveSettings, which move the
 * global Settings to and from a file holding that record twice. The search for a word processor
 * shows up in the defaults and is also tested alone. SetUp replaces Settings, the program folder,
 * the current folder and PATH, and TearDown restores them, so a test may change these four freely.
 */
#include "common/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/files.h"
#include "engine/indicators.h"
#include "qstring_print.h"

namespace {

// An unreadable file gives an empty array, which the size checks in the tests then catch.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves this helper but not the test that called it, which goes on with its next
// statement.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The script is never run; the search just needs a regular file with the execute bit.
void MakeExecutable(const QString& path) {
  WriteAll(path, "#!/bin/sh\n");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Reads four bytes with the lowest first: 3C 00 00 00 gives 60, FF FF FF FF gives -1. Going
// through unsigned char keeps bytes from 80 upwards from being sign-extended into the higher ones.
// The caller must make sure that offset + 3 lies within the array.
int32_t Int32At(const QByteArray& bytes, int offset) {
  uint32_t u = 0;
  for (int k = 0; k < 4; ++k)
    u |= uint32_t{static_cast<unsigned char>(bytes[offset + k])} << (8 * k);
  return static_cast<int32_t>(u);
}

// A fresh program folder as the current directory, a PATH holding only
// what the test puts there, and empty in-memory settings.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(bin_.isValid());
    savedCurrent_ = QDir::currentPath();
    savedProgramDirectory_ = ProgramDirectory;
    savedPath_ = qgetenv("PATH");
    savedSettings_ = Settings;
    ProgramDirectory = home_.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir::setCurrent(home_.path()));
    qputenv("PATH", bin_.path().toLocal8Bit());
    Settings = SettingsData{};
  }
  void TearDown() override {
    // Has to come before the temporary folders are deleted with the members, as the process would
    // otherwise be left in a folder that no longer exists.
    QDir::setCurrent(savedCurrent_);
    ProgramDirectory = savedProgramDirectory_;
    qputenv("PATH", savedPath_);
    Settings = savedSettings_;
  }
  QString iniPath() const { return home_.filePath(QStringLiteral("mensor.ini")); }

  QTemporaryDir home_;
  QTemporaryDir bin_;

 private:
  QString savedCurrent_;
  QString savedProgramDirectory_;
  QByteArray savedPath_;
  SettingsData savedSettings_;
};

TEST_F(SettingsTest, DefaultsAreWrittenTwiceWithTheStoredLayout) {
  MakeExecutable(bin_.filePath(QStringLiteral("soffice")));
  // These values differ from the defaults, so the test can tell what LoadSettings resets (the
  // reference and the editors) from what it leaves alone (the survey folder).
  ReferenceSelector = kReferenceNchs;
  Settings.survey_directory = QStringLiteral("/kept/in/memory");
  Settings.pull_down_editors = true;
  LoadSettings();  // no file yet

  const QByteArray file = ReadAll(iniPath());
  ASSERT_EQ(file.size(), 2212);
  const QByteArray record = file.left(1106);
  EXPECT_EQ(file.mid(1106), record);

  const QByteArray wordProcessor = bin_.filePath(QStringLiteral("soffice")).toLocal8Bit();
  // A text is stored as a length byte followed by its characters. This field runs from 885 to 965,
  // room for 80 characters, so the comparison holds for a temporary path up to that length.
  EXPECT_EQ(record.mid(885, 1 + wordProcessor.size()),
            static_cast<char>(wordProcessor.size()) + wordProcessor);
  EXPECT_EQ(record.mid(1047, 3), QByteArray("\x02ww"));
  EXPECT_EQ(record.mid(1050, 5), QByteArray("\x01\x01\x01\x01\x01"));
  // Twelve four-byte numbers fill 1055 to 1102, as lower and upper bounds in turn: 0 to 5, 6 to 11
  // and so on. The three flags from 1103 complete the 1106 bytes.
  const int32_t bounds[] = {0, 5, 6, 11, 12, 23, 24, 35, 36, 47, 48, 60};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Int32At(record, 1055 + 4 * k), bounds[k]) << k;
  // The length must be given, because the literal begins with a zero byte and would otherwise be
  // taken as empty.
  EXPECT_EQ(record.mid(1103, 3), QByteArray("\x00\x01\x00", 3));
  EXPECT_EQ(record.mid(966, 81), QByteArray(81, '\0'));  // reserved
  // Fields CreateDefaultSettings does not touch keep their memory values.
  EXPECT_EQ(record.mid(0, 16), QByteArray("\x0F/kept/in/memory"));

  // The defaults must reach memory as well as the file, so that the program can go on without
  // loading again.
  EXPECT_EQ(Settings.report_viewer_mode, QStringLiteral("ww"));
  EXPECT_FALSE(Settings.pull_down_editors);
  EXPECT_TRUE(Settings.automatic_child_id);
  EXPECT_FALSE(Settings.geographic_location_page);
  EXPECT_EQ(ReferenceSelector, kReferenceGrowthStandard);
}

TEST(EncodeSettings, EveryFieldAtItsOffset) {
  SettingsData s;
  s.survey_directory = QStringLiteral("S");
  s.recent_survey_1 = QStringLiteral("one");
  s.recent_survey_2 = QStringLiteral("two");
  s.recent_survey_3 = QStringLiteral("three");
  s.recent_survey_4 = QStringLiteral("four");
  s.word_processor_path = QStringLiteral("/usr/bin/soffice");
  s.report_viewer_mode = QStringLiteral("no");
  // Neighbouring flags alternate, so two that were stored in each other's place would show up.
  s.auto_id = true;
  s.auto_household = false;
  s.auto_cluster = true;
  s.auto_team = false;
  s.auto_survey_date = true;
  // The first and last bounds are -1 and the largest 32-bit value, which checks the sign and all
  // four bytes at both ends of the array.
  s.age_group_bounds = {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x7FFFFFFF};
  s.pull_down_editors = true;
  s.automatic_child_id = false;
  s.geographic_location_page = true;

  const QByteArray r = EncodeSettings(s);
  ASSERT_EQ(r.size(), 1106);
  struct Text {
    int offset;
    QByteArray stored;
  };
  // The offsets follow from the capacities: 1 + 80 bytes for the survey folder, then four times 1
  // + 200, so 81, 282, 483, 684 and 885. "four" is a separate literal because its f is a hex digit
  // and would be read as part of the \x04 escape.
  const Text texts[] = {
      {0, "\x01S"},
      {81, "\x03one"},
      {282, "\x03two"},
      {483, "\x05three"},
      {684,
       "\x04"
       "four"},
      {885, "\x10/usr/bin/soffice"},
      {1047, "\x02no"},
  };
  for (const Text& t : texts) EXPECT_EQ(r.mid(t.offset, t.stored.size()), t.stored) << t.offset;
  EXPECT_EQ(r.mid(1050, 5), QByteArray("\x01\x00\x01\x00\x01", 5));
  EXPECT_EQ(r.mid(1055, 4), QByteArray("\xFF\xFF\xFF\xFF"));
  EXPECT_EQ(r.mid(1059, 4), QByteArray("\x01\x00\x00\x00", 4));
  EXPECT_EQ(r.mid(1099, 4), QByteArray("\xFF\xFF\xFF\x7F"));
  EXPECT_EQ(r.mid(1103, 3), QByteArray("\x01\x00\x01", 3));
  // Bytes after a text's length are zero.
  EXPECT_EQ(r.mid(2, 79), QByteArray(79, '\0'));
  EXPECT_EQ(DecodeSettings(r), s);
}

// The flag exclusion and the interval design of the survey options live in
// the first two bytes of the reserved field, so that a file written before
// them reads as the defaults, and the defaults write the same bytes.
TEST_F(SettingsTest, TheTwoSurveyChoicesAreStoredAndReadBack) {
  // A null locale just queries the current one. The result is copied because later setlocale calls
  // may overwrite the string it points to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const struct {
    bool smart, simpleRandom;
    QByteArray stored;
  } cases[] = {{false, false, QByteArray(2, '\0')},
               {true, false, QByteArray("\x01\x00", 2)},
               {false, true, QByteArray("\x00\x01", 2)},
               {true, true, QByteArray("\x01\x01", 2)}};
  for (const char* locale : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
    // If a locale is not installed, setlocale changes nothing and the cases run again under the
    // one already in force.
    std::setlocale(LC_ALL, locale);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << locale << " " << c.smart << c.simpleRandom);
      Settings = SettingsData{};
      // Sets the byte at 1103 to 1, so the check below would notice if the two new choices had
      // shifted the fields behind them.
      Settings.pull_down_editors = true;
      Settings.smart_flag_exclusion = c.smart;
      Settings.simple_random_intervals = c.simpleRandom;
      SaveSettings();
      const QByteArray file = ReadAll(iniPath());
      ASSERT_EQ(file.size(), 2212);
      EXPECT_EQ(file.mid(966, 2), c.stored);
      EXPECT_EQ(file.mid(968, 79), QByteArray(79, '\0'));
      // The second copy starts at 1106, so the same two bytes are found at 2072.
      EXPECT_EQ(file.mid(1106 + 966, 2), c.stored);
      EXPECT_EQ(file[1103], '\x01');  // the survey group's own fields where they were

      const SettingsData saved = Settings;
      // Memory is emptied before loading, so that equality with the saved values can come from the
      // file alone.
      Settings = SettingsData{};
      LoadSettings();
      EXPECT_EQ(Settings, saved);
      ResetSurveyOptions();
      EXPECT_FALSE(Settings.smart_flag_exclusion);
      EXPECT_FALSE(Settings.simple_random_intervals);
    }
  }
  std::setlocale(LC_ALL, previous.c_str());
}

TEST(EncodeSettings, TextsAreCutToTheirCapacity) {
  SettingsData s;
  // Each text is longer than its field: 100 characters against 80, 250 against 200, and three
  // against two. The surplus must be dropped without running into the next field.
  s.survey_directory = QString(100, QLatin1Char('d'));
  s.recent_survey_4 = QString(250, QLatin1Char('r'));
  s.report_viewer_mode = QStringLiteral("wwx");
  const QByteArray r = EncodeSettings(s);
  ASSERT_EQ(r.size(), 1106);
  // Compared as unsigned, since a length of 200 would be negative where char is signed.
  EXPECT_EQ(static_cast<unsigned char>(r[0]), 80);
  EXPECT_EQ(static_cast<unsigned char>(r[684]), 200);
  EXPECT_EQ(r[885], '\0');  // the next field is untouched

  const SettingsData back = DecodeSettings(r);
  EXPECT_EQ(back.survey_directory, QString(80, QLatin1Char('d')));
  EXPECT_EQ(back.recent_survey_4, QString(200, QLatin1Char('r')));
  EXPECT_EQ(back.report_viewer_mode, QStringLiteral("ww"));
}

TEST(DecodeSettings, ClampsLengthBytesBeyondTheCapacity) {
  // Filling the record with 'x' makes a read past a field visible as extra characters. The other
  // text fields get a length of 120 this way, which for the 80-character word processor path is
  // too large as well.
  QByteArray r(1106, 'x');
  r[0] = static_cast<char>(255);
  r[1047] = static_cast<char>(200);
  const SettingsData s = DecodeSettings(r);
  EXPECT_EQ(s.survey_directory, QString(80, QLatin1Char('x')));
  EXPECT_EQ(s.report_viewer_mode, QStringLiteral("xx"));
  EXPECT_TRUE(s.auto_id);  // any non-zero byte is true
}

TEST_F(SettingsTest, FileSizeDecidesBetweenReadingAndDefaults) {
  struct Case {
    int size;
    bool read;
  };
  // The file is read when it holds exactly two whole records; a partial third is ignored. So 3317
  // bytes (2212 + 1105) are still read, but 3318 make three records and lead to defaults.
  const Case cases[] = {{0, false},   {1106, false}, {2211, false}, {2212, true},
                        {3317, true}, {3318, false}, {4424, false}};
  SettingsData marked;
  marked.survey_directory = QStringLiteral("marked");
  marked.report_viewer_mode = QStringLiteral("no");
  const QByteArray record = EncodeSettings(marked);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Four records make 4424 bytes, the largest case, so resize only ever cuts and adds no bytes
    // of its own.
    QByteArray contents = record + record + record + record;
    contents.resize(c.size);
    WriteAll(iniPath(), contents);
    Settings = SettingsData{};
    LoadSettings();
    if (c.read) {
      EXPECT_EQ(Settings, marked);
      EXPECT_EQ(ReadAll(iniPath()), contents);  // left as it was
    } else {
      // The defaults leave the survey folder as it is in memory, which was emptied just before.
      // "marked" here would mean that the file had been read after all.
      EXPECT_EQ(Settings.survey_directory, QString());
      EXPECT_EQ(Settings.report_viewer_mode, QStringLiteral("ww"));
      const QByteArray written = ReadAll(iniPath());
      EXPECT_EQ(written.size(), 2212);
      EXPECT_EQ(written.left(1106), EncodeSettings(Settings));
    }
  }
}

TEST_F(SettingsTest, SaveAndLoadRoundTripWindows1252Texts) {
  Settings.survey_directory = QStringLiteral("/daten/M\u00fcller");
  Settings.recent_survey_1 = QStringLiteral("/daten/M\u00fcller/\u00e9t\u00e9 2005.qns");
  Settings.word_processor_path = QStringLiteral("/opt/office/soffice");
  Settings.report_viewer_mode = QStringLiteral("ww");
  Settings.auto_team = true;
  Settings.age_group_bounds = {0, 2, 3, 5, 6, 11, 12, 23, 24, 47, 48, 59};
  Settings.geographic_location_page = true;
  const SettingsData saved = Settings;

  // Starting from another folder shows that SaveSettings goes by ProgramDirectory and not by where
  // the process happens to be.
  QDir::setCurrent(QDir::rootPath());
  SaveSettings();
  EXPECT_EQ(QDir(QDir::currentPath()), QDir(home_.path()));  // SaveSettings moved there

  const QByteArray file = ReadAll(iniPath());
  // The length 0D counts 13 stored bytes with ü as the single byte FC; in UTF-8 it would take two
  // and the length would be 14.
  EXPECT_EQ(file.mid(0, 14), QByteArray("\x0D/daten/M\xFCller"));
  Settings = SettingsData{};
  LoadSettings();
  EXPECT_EQ(Settings, saved);
}

TEST_F(SettingsTest, SaveFailuresReachTheCaller) {
  ProgramDirectory = home_.filePath(QStringLiteral("missing")) + QLatin1Char('/');
  try {
    SaveSettings();
    // Reached only if SaveSettings returns normally, so a swallowed error fails the test instead
    // of passing unnoticed.
    ADD_FAILURE() << "no error for a missing program folder";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("mensor.ini"), std::string::npos) << e.what();
  }

  ProgramDirectory = home_.path() + QLatin1Char('/');
  // The program folder exists this time, but a folder occupies the file's name, so the failure
  // comes from creating the file and must be reported in the same way.
  ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("mensor.ini")));  // cannot be a file now
  try {
    SaveSettings();
    ADD_FAILURE() << "no error when mensor.ini cannot be created";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("mensor.ini"), std::string::npos) << e.what();
  }
}

TEST_F(SettingsTest, FindWordProcessorSearchesPathInOrderOfPreference) {
  QTemporaryDir second;
  ASSERT_TRUE(second.isValid());
  // The two colons leave an empty entry between the folders, which must not keep the search from
  // reaching the second one.
  qputenv("PATH", (bin_.path() + QLatin1String("::") + second.path()).toLocal8Bit());
  const QString first = bin_.path() + QLatin1Char('/');
  const QString later = second.path() + QLatin1Char('/');

  // With no candidate on PATH the result is an empty string, not an error.
  EXPECT_EQ(FindWordProcessor(), QString());

  MakeExecutable(later + QLatin1String("xdg-open"));
  EXPECT_EQ(FindWordProcessor(), later + QLatin1String("xdg-open"));

  MakeExecutable(first + QLatin1String("abiword"));
  EXPECT_EQ(FindWordProcessor(), first + QLatin1String("abiword"));

  // Not executable, or not a file: passed over.
  WriteAll(first + QLatin1String("soffice"), "plain file");
  ASSERT_TRUE(QDir(first).mkdir(QStringLiteral("libreoffice")));
  EXPECT_EQ(FindWordProcessor(), first + QLatin1String("abiword"));

  // A preferred name wins over an earlier PATH entry.
  MakeExecutable(first + QLatin1String("lowriter"));
  // The search takes one name at a time through all folders: soffice is passed over in the first
  // folder, where it is a plain file, and found in the second before lowriter is considered.
  MakeExecutable(later + QLatin1String("soffice"));
  EXPECT_EQ(FindWordProcessor(), later + QLatin1String("soffice"));
}

}  // namespace
