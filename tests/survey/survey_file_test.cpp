// The survey file: reading, writing, round trips in every date order and
// under the regional formats, files other programs re-saved, and what is
// reported instead of dropped.
#include "survey/survey_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <climits>
#include <clocale>

#include "common/cp1252.h"
#include "survey/survey_columns.h"
#include "survey/survey_editing.h"
#include "survey_file_support.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

// StandardHeader ends each of the 33 names with a TAB and adds one more TAB, so a line splits into
// 33 columns and one empty field. Data lines must have the same number of fields as the header, so
// extra user columns are added to this number.
constexpr int kFields = 34;  // 33 standard columns and the empty last field

// The file is closed, and so flushed, when f goes out of scope at the return; the caller can read
// the path at once. It disappears with the caller's dir, which must therefore outlive the read.
// The check is EXPECT because ASSERT cannot be used in a function that returns a value.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// A survey as read and recomputed from bytes.
Survey Read(const QByteArray& bytes, SurveyReadResult* out = nullptr,
            const QString& name = QStringLiteral("survey.qns")) {
  // The directory is deleted when this function returns. The survey holds its contents in memory
  // by then, so nothing may keep the path for later.
  QTemporaryDir dir;
  // Reading starts from a survey as New leaves it, not from a blank object, just as when a user
  // opens a file over a new one.
  Survey survey = NewEmptySurvey();
  const SurveyReadResult result = ReadSurvey(Write(dir, name, bytes), survey, Standard());
  // A failed read is recorded as a test failure but does not stop the caller, which still gets the
  // survey and, if asked for, the result with its error.
  EXPECT_TRUE(result.ok) << result.error.toStdString();
  if (out != nullptr) *out = result;
  return survey;
}

// Three children, dates written in `order`, a user variable holding a date
// and one holding text with letters beyond ASCII.
QByteArray ThreeChildren(const char* order) {
  const QString o = QString::fromLatin1(order);
  // Day and month are padded to two digits. 15 March 2005 becomes 15.03.2005 for "dmy", 03/15/2005
  // for "mdy" and 2005-03-15 for anything else, so the separator changes together with the order.
  auto date = [&](int y, int m, int d) {
    const QString dd = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    const QString yy = QString::number(y);
    if (o == QLatin1String("dmy")) return dd + '.' + mm + '.' + yy;
    if (o == QLatin1String("mdy")) return mm + '/' + dd + '/' + yy;
    return yy + '-' + mm + '-' + dd;
  };
  // 36 fields: 33 standard columns, Visit2, Village and the empty last one. This matches the 36
  // TABs StandardHeader writes when given two extra names.
  const int fields = kFields + 2;
  QStringList lines = {o, StandardHeader({QStringLiteral("Visit2"), QStringLiteral("Village")})};
  QStringList a = {date(2005, 3, 15), "1", "1",    "1", "1", "m",
                   date(2003, 1, 1),  "",  "12.5", "n", "h", "88.0"};
  // This child has no birth date but has its months given, the reverse of the other two. Its
  // weight has a decimal comma where theirs have a point, so one file tests both marks under every
  // regional format.
  QStringList b = {date(2005, 3, 15), "1", "2", "2", "1", "f", "", "30", "11,2", "y", "l", "85"};
  QStringList c = {date(2005, 3, 16), "7", "1",   "3", "2", "m",
                   date(2004, 2, 29), "",  "9.1", "n", "l", "74.5"};
  // The three lists hold 12 values each, so one counter serves them all. Padding to 33 puts the
  // next two values in columns 34 and 35, the user's; a list of another length would shift them.
  for (int i = a.size(); i < 33; ++i) a << QString(), b << QString(), c << QString();
  a << date(2005, 4, 1) << QString::fromUtf8("Müller");
  // The code page has no Ł or ź, so ToCp1252 at the end of this function already turns the name
  // into "?ódz". That is the text the tests expect to read back.
  b << "" << QString::fromUtf8("Łódź");
  c << date(2005, 4, 2) << "Kibera";
  lines << DataLine(a, fields) << DataLine(b, fields) << DataLine(c, fields);
  lines << DataLine({date(2005, 3, 17)}, fields);  // a date only: not a survey row
  // In this UTF-16 literal \xA5 is the character ¥, which ToCp1252 turns into the single marker
  // byte. Five yes/no lines follow, of which the second is auto_household and the fourth
  // auto_team, then seven age bounds.
  lines << QStringLiteral("\xA5Options") << "yes"
        << "no"
        << "yes"
        << "no"
        << "yes"
        << "0"
        << "6"
        << "12"
        << "24"
        << "36"
        << "48"
        << "60";
  lines << QStringLiteral("\xA5Variables");
  // All standard columns are declared numeric here, the survey date too. The program keeps its own
  // type for them: a save writes "Surveydate", then "date".
  for (int col = 1; col <= 33; ++col)
    lines << DataLine({QString::fromLatin1(Header(col)), "numeric", "label", "", "", ""}, 11);
  lines << DataLine({"Visit2", "date", "second visit", "x", "", ""}, 11);
  lines << DataLine({"Village", "character", "", "", "", ""}, 11);
  QByteArray bytes;
  for (const QString& l : lines) bytes += ToCp1252(l) + "\r\n";
  return bytes;
}

TEST(SurveyFile, ReadWriteReadGivesTheSameBytesInEveryDateOrderAndRegion) {
  // One region with a decimal point and one with a comma, each with three date orders, give six
  // combinations. In most of them the file's order differs from the region's, so the dates have to
  // be converted.
  for (const Regional& regional : {kIso, kGerman}) {
    for (const char* order : {"dmy", "mdy", "ymd"}) {
      SCOPED_TRACE(std::string(regional.name) + " " + order);
      // The formats must be set before the read, because cells are converted to the regional form
      // as the file comes in.
      Use(regional);
      Survey first = Read(ThreeChildren(order));
      MarkRepeatedHeaders(first);
      const QByteArray written = EncodeSurveyFile(first);
      Survey second = Read(written);
      MarkRepeatedHeaders(second);
      // The comparison is between the first and the second save, not with the hand-made input.
      // That input differs from any save: its months are partly blank and it has a row that a save
      // leaves out.
      EXPECT_EQ(EncodeSurveyFile(second), written);

      // What the file held arrives in the regional form.
      const bool german = regional.decimal == ',';
      // Row 0 holds the headers, so the first child is row 1. Parsing the cell instead of
      // comparing its text lets one check serve both regions.
      EXPECT_EQ(ParseRegionalDate(second.table.text(SurveyDate, 1)), QDate(2005, 3, 15));
      EXPECT_EQ(second.table.text(Weight, 1), german ? "12,5" : "12.5");
      EXPECT_EQ(second.table.text(Weight, 2), german ? "11,2" : "11.2");
      // The file left these months blank; they come from the two dates. From 1 January 2003 to 15
      // March 2005 is 365 + 366 + 73 = 804 days, and 804 / 30.4375 gives 26.41. The leading blank
      // is part of the stored text.
      EXPECT_EQ(second.table.text(Months, 1), german ? " 26,41" : " 26.41");
      EXPECT_EQ(second.table.text(kFirstUserColumn, 0), "Visit2");
      // A date in a user column is not a number: its dots stay.
      const QString visit2 = second.table.text(kFirstUserColumn, 1);
      EXPECT_TRUE(visit2.contains(QLatin1Char('.')) || visit2.contains(QLatin1Char('/')) ||
                  visit2.contains(QLatin1Char('-')))
          << visit2.toStdString();
      EXPECT_EQ(second.table.text(kFirstUserColumn + 1, 1), QString::fromUtf8("Müller"));
      EXPECT_EQ(second.table.text(kFirstUserColumn + 1, 2), QString::fromUtf8("?ódz"));
      EXPECT_EQ(second.table.text(kFirstUserColumn + 1, 3), "Kibera");
      // Row 4 would be the line with a survey date alone. It is not a survey row, so the save has
      // left it out; the next check looks for its date in all three spellings.
      EXPECT_FALSE(IsSurveyRow(second.table, 4));
      EXPECT_FALSE(written.contains("2005-03-17") || written.contains("17.03.2005") ||
                   written.contains("03/17/2005"));
      EXPECT_EQ(second.variables[kFirstUserColumn].label, "second visit");
      EXPECT_EQ(second.variables[kFirstUserColumn].note, "x");
      // The options block reads yes, no, yes, no, yes; the two "no" lines belong to household and
      // team.
      EXPECT_FALSE(second.options.auto_household);
      EXPECT_FALSE(second.options.auto_team);
      EXPECT_TRUE(second.options.auto_id);
    }
  }
}

// Here the file's date order and the region's are the same, so the exact bytes of a save can be
// spelled out: order line, header, rows, options, variables.
TEST(SurveyFile, AFileInTheRegionalFormReadsAndWritesBackUnchanged) {
  Use(kGerman);
  const Survey survey = Read(ThreeChildren("dmy"));
  const QByteArray once = EncodeSurveyFile(survey);
  Survey again = Read(once);
  EXPECT_EQ(EncodeSurveyFile(again), once);
  EXPECT_TRUE(once.startsWith("dmy\r\nSurveydate\tCluster\t"));
  // Two TABs follow the last name: one ends Village, the other stands for the empty last field.
  EXPECT_TRUE(once.contains("\tVisit2\tVillage\t\t\r\n"));
  // A header that reads as a number is a name all the same.
  Survey named = survey;
  // In a data cell under German formats a number is written with a comma, as 12,5 below. The
  // header has to keep its point, or the column would come back under another name.
  named.table.setText(kFirstUserColumn, 0, QStringLiteral("2.5"));
  EXPECT_TRUE(EncodeSurveyFile(named).contains("\tEDOB\t2.5\tVillage\t\t\r\n"));
  // The input had 12.5 and 88.0. Both are written with the German comma, and 88,0 keeps its final
  // zero, so the text is converted without being rounded or shortened.
  EXPECT_TRUE(
      once.contains("\r\n15.03.2005\t1\t1\t1\t1\tm\t01.01.2003\t 26,41\t12,5\tn\th\t88,0\t"));
  EXPECT_TRUE(
      once.contains("\r\n\xA5Options\r\nyes\r\nno\r\nyes\r\nno\r\nyes\r\n0\r\n6\r\n12\r\n24\r\n"
                    "36\r\n48\r\n60\r\n\xA5Variables\r\nSurveydate\tdate\t"));
  // A variable line has 11 fields, each ended by a TAB: name, type and nine more, all empty for
  // Village.
  EXPECT_TRUE(once.endsWith("Village\tcharacter\t\t\t\t\t\t\t\t\t\t\r\n"));
  EXPECT_TRUE(once.contains("M\xFCller"));
}

// The regional formats of C, en_US, en_GB and de_DE.
constexpr Regional kLocales[] = {{"C", '.', "%Y-%m-%d"},
                                 {"en_US", '.', "%m/%d/%Y"},
                                 {"en_GB", '.', "%d/%m/%y"},
                                 {"de_DE", ',', "%d.%m.%Y"}};

// The ASSERTs on size come first so that the loops compare tables of equal shape. They leave this
// helper, not the calling test, which goes on after a mismatch. Row 0 is compared too, so headers
// count as content.
void ExpectSameSurvey(const Survey& got, const Survey& want) {
  ASSERT_EQ(LastHeaderColumn(got.table), LastHeaderColumn(want.table));
  ASSERT_EQ(got.table.rowCount(), want.table.rowCount());
  for (int r = 0; r < want.table.rowCount(); ++r)
    for (int c = 0; c <= LastHeaderColumn(want.table); ++c)
      EXPECT_EQ(got.table.text(c, r), want.table.text(c, r)) << "column " << c << " row " << r;
  EXPECT_EQ(got.variables, want.variables);
  EXPECT_EQ(got.options, want.options);
}

// The same text as another program saves it: UTF-8, with or without a
// byte-order mark, lines ended by CR LF, LF or CR.
QByteArray Resaved(const QByteArray& cp1252, bool utf8, bool mark, const char* lineEnd) {
  // The bytes are decoded before they are encoded again, so the marker byte A5 becomes the two
  // bytes C2 A5 in UTF-8. The reader has to recognise the blocks in both forms.
  QByteArray bytes = utf8 ? FromCp1252(cp1252).toUtf8() : cp1252;
  // Line ends are replaced after the conversion, throughout the file, so the order line and both
  // blocks get the new ending as well as the rows.
  bytes.replace("\r\n", lineEnd);
  return mark ? "\xEF\xBB\xBF" + bytes : bytes;
}

TEST(SurveyFile, FilesReSavedByOtherProgramsReadAsTheProgramsOwn) {
  struct Case {
    const char* name;
    bool utf8, mark;
    const char* lineEnd;
  };
  const Case cases[] = {
      {"UTF-8", true, false, "\r\n"},
      {"UTF-8 with a byte-order mark", true, true, "\r\n"},
      {"UTF-8, LF", true, false, "\n"},
      {"UTF-8 with a mark, CR alone", true, true, "\r"},
      {"CR alone", false, false, "\r"},
      {"LF", false, false, "\n"},
      {"a mark, then ASCII", true, true, "\r\n"},
  };
  for (const Regional& regional : kLocales) {
    Use(regional);
    // Month-day-year dates: read in another order they would change.
    const QByteArray own = ThreeChildren("mdy");
    // Without letters beyond ASCII but for the marker.
    QByteArray ascii = own;
    // These two replacements remove the remaining letters beyond ASCII: "Müller" becomes "Muller"
    // and "?ódz" becomes "Lodz". The marker stays, so the UTF-8 case still has one character that
    // needs two bytes.
    ascii.replace("M\xFC", "Mu").replace("?\xF3", "Lo");
    SurveyReadResult ownResult;
    const Survey expected = Read(own, &ownResult);
    // The plain file is the yardstick for all the cases below, so the test stops here if it does
    // not read without problems.
    ASSERT_TRUE(ownResult.problems.empty());
    EXPECT_FALSE(ownResult.utf8);
    EXPECT_TRUE(SurveyReadNotes(ownResult).isEmpty());
    const Survey expectedAscii = Read(ascii);
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(regional.name) + ", " + k.name);
      // The last case needs its own expected survey, since its village names differ from those of
      // the other files.
      const bool onlyAscii = std::string(k.name) == "a mark, then ASCII";
      SurveyReadResult result;
      const Survey s = Read(Resaved(onlyAscii ? ascii : own, k.utf8, k.mark, k.lineEnd), &result);
      // FileDateOrder is shared state set by the last read. It shows that a byte-order mark did
      // not stick to the first line and hide "mdy". Read as "dmy", 04/01/2005 would turn from 1
      // April into 4 January without any error.
      EXPECT_EQ(FileDateOrder, "mdy");
      // The message after << is evaluated only when the check fails, that is when problems has an
      // entry, so front() is not called on an empty list.
      EXPECT_TRUE(result.problems.empty()) << result.problems.front().text.toStdString();
      EXPECT_EQ(result.utf8, k.utf8);
      const QStringList notes = SurveyReadNotes(result);
      // Reading UTF-8 gives the user one note, since a save will change the file's encoding. The
      // program's own encoding gives none.
      EXPECT_EQ(notes.size(), k.utf8 ? 1 : 0);
      EXPECT_EQ(notes.join(QLatin1Char(' ')).contains(QLatin1String("UTF-8")), k.utf8);
      ExpectSameSurvey(s, onlyAscii ? expectedAscii : expected);
      // Saving writes the program's own form.
      EXPECT_EQ(EncodeSurveyFile(s), EncodeSurveyFile(onlyAscii ? expectedAscii : expected));
    }
  }
}

// If the file cannot be opened, the failure is recorded and empty bytes come back. The read that
// follows then fails too, as an empty file is no survey.
QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(MENSOR_FIXTURES_DIR "/survey/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

// The fixtures of tests/fixtures/survey: LibreOffice Calc's and an editor's
// UTF-8 of the program's own file.
TEST(SurveyFile, WhatLibreOfficeAndAnEditorReSaveReadsAsTheOriginal) {
  for (const Regional& regional : kLocales) {
    SCOPED_TRACE(regional.name);
    Use(regional);
    SurveyReadResult result;
    const Survey own = Read(Fixture("program_form.qns"), &result);
    ASSERT_TRUE(result.problems.empty());
    // This fixture has the marker's character inside a date cell, a user cell and a label. These
    // checks make sure it does before the re-saved files are compared with it.
    EXPECT_TRUE(own.table.text(SurveyDate, 2).contains("¥ 15"));
    EXPECT_EQ(own.table.text(kFirstUserColumn, 2), "¥Options");
    EXPECT_EQ(own.variables[kFirstUserColumn].label, "Dorf ¥");
    EXPECT_FALSE(own.options.auto_id);

    const Survey editor = Read(Fixture("editor_utf8_bom_cr.qns"), &result);
    EXPECT_TRUE(result.utf8);
    EXPECT_TRUE(result.problems.empty());
    ExpectSameSurvey(editor, own);

    // Calc pads every line with TABs and writes 88.0 as 88.
    const Survey calc = Read(Fixture("calc_utf8.qns"), &result);
    EXPECT_TRUE(result.utf8);
    EXPECT_TRUE(result.problems.empty()) << result.problems.front().text.toStdString();
    Survey expected = own;
    // This is the one difference allowed between Calc's file and the original. The expected survey
    // is changed instead of skipping the cell, so every other cell is still compared exactly.
    expected.table.setText(Height, 1, QStringLiteral("88"));
    ExpectSameSurvey(calc, expected);
    EXPECT_EQ(FromCp1252(EncodeSurveyFile(calc)), FromCp1252(EncodeSurveyFile(expected)));
  }
}

TEST(SurveyFile, TheCodeOfAFileIsToldByItsBytes) {
  Use(kIso);
  // order is what FileDateOrder should be after the read. Files without an order line are read as
  // "dmy", so a case sets it only if its first line says otherwise.
  struct Case {
    const char* name;
    QByteArray bytes;
    bool utf8;
    QString village;  // as read
    const char* order = "dmy";
  };
  const QByteArray header = "Sex\tWeight (kg)\tVillage\t";
  // One byte sequence that is not valid UTF-8 decides for the whole file. FC and a lone A5 cannot
  // occur there; C0 AF is a longer form than needed and ED A0 80 encodes a surrogate, both
  // forbidden by strict UTF-8. A decoder that let them pass would get these cases wrong.
  const Case cases[] = {
      {"Windows-1252 letters", FileOf({header, "m\t12\tM\xFCller\t"}), false, "Müller"},
      {"UTF-8 letters", FileOf({header, "m\t12\tM\xC3\xBCller\t"}), true, "Müller"},
      {"UTF-8 beyond the code page",
       FileOf({header,
               "m\t12\t\xC5\x81\xC3\xB3"
               "d\xC5\xBA\t"}),
       true, "Łódź"},
      // Looks like UTF-8 up to a byte that cannot be: the code page it is.
      {"mixed", FileOf({header, "m\t12\tM\xC3\xBCller\t", "f\t11\tM\xFCller\t"}), false, "MÃ¼ller"},
      {"overlong form", FileOf({header, "m\t12\t\xC0\xAF\t"}), false, "À¯"},
      {"the program's own marker", FileOf({header, "m\t12\tx\t", "\xA5Options"}), false, "x"},
      // A byte-order mark before text that is not UTF-8: only the mark is
      // dropped, and the date order after it is read.
      {"a mark, then Windows-1252", FileOf({"\xEF\xBB\xBFmdy", header, "m\t12\tM\xFCller\t"}),
       false, "Müller", "mdy"},
      {"a surrogate", FileOf({header, "m\t12\t\xED\xA0\x80\t"}), false, "í\u00A0€"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SurveyReadResult result;
    const Survey s = Read(k.bytes, &result);
    EXPECT_EQ(result.utf8, k.utf8);
    // Village is not a standard name, so it goes to the first user column although it stands third
    // in the file.
    EXPECT_EQ(s.table.text(kFirstUserColumn, 1), k.village);
    EXPECT_EQ(FileDateOrder, k.order);
  }
  // What the code page cannot hold is said before a save, as for a typed
  // text.
  const Survey polish = Read(cases[2].bytes);
  // Łódź loses two letters, Ł and ź; ó is in the code page and is not listed. The case is picked
  // by its index, so a new case has to go after it.
  const std::vector<UnstorableCharacter> lost = SurveyUnstorableCharacters(polish);
  ASSERT_EQ(lost.size(), 2u);
  EXPECT_EQ(lost[0].character, "Ł");
  // The literal is split after \xF3 because a hex escape takes in all hex digits that follow, and
  // "d" is one.
  EXPECT_TRUE(
      EncodeSurveyFile(polish).contains("\t?\xF3"
                                        "dz\t"));
}

// Cells holding the marker's character "¥", a line break, and the names of
// the blocks.
TEST(SurveyFile, TheMarkerCharacterInACellComesBackAsTyped) {
  // The marker byte is also an ordinary character a user can type. The test puts it where a reader
  // could mistake a cell for the start of a block: at the start of a line, in a header, and in a
  // variable's name and label.
  const QString yen = QString(QChar(0xA5));
  for (const Regional& regional : kLocales) {
    SCOPED_TRACE(regional.name);
    Use(regional);
    Survey s = NewEmptySurvey();
    s.options.auto_id = false;
    s.options.auto_team = false;
    // The file stores seven numbers, not twelve: here 0, 3, 12, 24, 36, 48 and 59. The ends 2, 11,
    // 23, 35 and 47 come back as the next start less one, so the array survives only if each group
    // begins right after the one before.
    s.options.age_group_bounds = {0, 2, 3, 11, 12, 23, 24, 35, 36, 47, 48, 59};
    s.table.setText(kFirstUserColumn, 0, yen + QStringLiteral("Variables"));
    s.table.setText(kFirstUserColumn + 1, 0, QStringLiteral("Note"));
    ApplyColumnDefinition(s);
    // The name begins this variable's line in the variables block, so that line starts with the
    // very text that opens the block.
    s.variables[kFirstUserColumn] = {yen + QStringLiteral("Variables"),
                                     QStringLiteral("character"),
                                     yen + QStringLiteral("Options"),
                                     yen,
                                     {},
                                     {}};
    s.variables[kFirstUserColumn + 1].name = QStringLiteral("Note");
    // A cell beginning a line with the marker's character, the block names
    // in cells of every kind, and rows after them.
    const struct {
      int column;
      QString text;
    } cells[] = {
        {SurveyDate, yen},
        {SurveyDate, yen + QStringLiteral("Options")},
        {Id, yen + QStringLiteral("Options")},
        {kFirstUserColumn, yen + QStringLiteral("Options")},
        {kFirstUserColumn + 1, yen + QStringLiteral("Variables")},
        {kFirstUserColumn, QStringLiteral("5 ") + yen},
        {kFirstUserColumn + 1, QStringLiteral("after them")},
    };
    // The seven cells take rows 1 to 7; the spare rows leave an empty one after them for the check
    // on row 8.
    s.table.resize(s.table.columnCount(), 30);
    int row = 1;
    for (const auto& cell : cells) {
      // A sex and an ID make each row a survey row, which a save keeps. The tested cell is set
      // last because one case replaces the ID itself.
      s.table.setText(Sex, row, QStringLiteral("f"));
      s.table.setText(Id, row, QString::number(row));
      s.table.setText(cell.column, row, cell.text);
      ++row;
    }
    const QByteArray written = EncodeSurveyFile(s);
    SurveyReadResult result;
    const Survey back = Read(written, &result);
    EXPECT_TRUE(result.problems.empty()) << result.problems.front().text.toStdString();
    row = 1;
    for (const auto& cell : cells) {
      EXPECT_EQ(back.table.text(cell.column, row), cell.text) << "row " << row;
      EXPECT_EQ(back.table.text(Sex, row), "f") << "row " << row;
      ++row;
    }
    // row is now 8. A survey row here would mean that a line of a block had been read as data.
    EXPECT_FALSE(IsSurveyRow(back.table, row));
    EXPECT_EQ(back.options, s.options);
    EXPECT_EQ(back.variables[kFirstUserColumn], s.variables[kFirstUserColumn]);
    EXPECT_EQ(back.variables[kFirstUserColumn + 1].name, "Note");
    EXPECT_EQ(EncodeSurveyFile(back), written);

    // The spreadsheet gets every row.
    const QStringList lines = SpreadsheetExport(back, QStringLiteral("Reference")).split('\n');
    // Ten lines: the header, seven rows, the reference name at index 8 and one more after it. The
    // size is asserted first because the checks below use fixed indexes.
    ASSERT_EQ(lines.size(), 1 + static_cast<qsizetype>(std::size(cells)) + 2);
    EXPECT_TRUE(lines[1].startsWith(yen + QLatin1Char('\t')));
    EXPECT_TRUE(lines[7].contains(QLatin1String("\tafter them\t")));
    EXPECT_EQ(lines[8], "Reference");
  }
}

TEST(SurveyFile, ALineBreakInACellIsWrittenAsABlank) {
  Use(kIso);
  Survey s = NewEmptySurvey();
  s.table.setText(kFirstUserColumn, 0, QStringLiteral("Note"));
  s.table.setText(Sex, 1, QStringLiteral("m"));
  // Each CR, LF and TAB becomes one blank, so CR LF leaves two. Written as they are, a line break
  // would split the row and a TAB would push the rest into the next column.
  s.table.setText(kFirstUserColumn, 1, QStringLiteral("two\r\nlines\rand\nmore\tfields"));
  s.table.setText(Sex, 2, QStringLiteral("f"));
  SurveyReadResult result;
  const Survey back = Read(EncodeSurveyFile(s), &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(back.table.text(kFirstUserColumn, 1), "two  lines and more fields");
  // The following child is still in row 2, so the breaks have not added a row.
  EXPECT_EQ(back.table.text(Sex, 2), "f");
}

TEST(SurveyFile, RowsWithoutAnEntryColumnAreNamed) {
  for (const Regional& regional : kLocales) {
    SCOPED_TRACE(regional.name);
    Use(regional);
    // The dates are written in the region's own form and the file's first line gives its order, so
    // they are readable in every region, including en_GB with its two-digit year.
    const QString today = FormatRegionalDate(2005, 3, 15);
    const QString born = FormatRegionalDate(2003, 1, 1);
    struct Case {
      const char* name;
      QByteArray bytes;
      int rows;
    };
    const QByteArray date = ToCp1252(today);
    // In the "dates" case "weight" without its unit is a user column. Row 1 has a sex and row 3
    // two dates, so both are children; row 2 has nothing but a date. Row 4 has a date and a 12 in
    // the user column: data that a save would lose, so the count is 1.
    const Case cases[] = {
        // Headers that are not the entry columns' names: every row is the
        // user's, and none can be saved.
        {"misspelt headers",
         FileOf({"sex \tweight\theight\t", "m\t12\t88\t", "f\t10,5\t80\t", "m\t9\t75\t"}), 3},
        // A row that holds only a survey date is no child; a row whose two
        // dates give its months is one.
        {"dates",
         FileOf({ToCp1252(RegionalDateOrder), "Surveydate\tBirthdate\tSex\tweight\t",
                 date + "\t\tm\t12\t", date + "\t\t\t\t", date + "\t" + ToCp1252(born) + "\t\t12\t",
                 date + "\t\t\t12\t"}),
         1},
        {"entry columns", FileOf({"Sex\tWeight (kg)\tVillage\t", "m\t12\tKibera\t"}), 0},
        // The computed columns hold nothing of the user's.
        {"computed", FileOf({"Sex\tWHZ\tFLAG\tMUACZ\tVillage\t", "\t1.5\t0\t2\t\t", "m\t\t\t\t\t"}),
         0},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      SurveyReadResult result;
      const Survey s = Read(k.bytes, &result);
      EXPECT_EQ(result.rowsWithoutEntryColumn, k.rows);
      // The count made during the read must agree with one taken from the finished table.
      EXPECT_EQ(CountRowsWithoutEntryColumn(s.table), k.rows);
      const QStringList notes = SurveyReadNotes(result);
      // The files are plain ASCII, so there is no UTF-8 note, and a single note can only be the
      // one about rows.
      EXPECT_EQ(notes.size(), k.rows > 0 ? 1 : 0);
      if (k.rows > 0 && !notes.isEmpty()) {
        EXPECT_TRUE(notes.front().startsWith(
            k.rows == 1
                ? QStringLiteral("1 row holds no entry column and cannot be saved")
                : QStringLiteral("%1 rows hold no entry column and cannot be saved").arg(k.rows)));
      }
    }
    // Why they are named: the file a save writes holds none of them.
    const Survey misspelt = Read(cases[0].bytes);
    // The blank at the end of "sex " is kept, which is why the name does not match the standard
    // column.
    EXPECT_EQ(misspelt.table.text(kFirstUserColumn, 0), "sex ");
    EXPECT_EQ(misspelt.table.text(kFirstUserColumn + 1, 2),
              regional.decimal == ',' ? "10,5" : "10.5");
    SurveyReadResult again;
    // Saving and reading again shows the loss: the weight is gone, and no rows are left to warn
    // about.
    const Survey saved = Read(EncodeSurveyFile(misspelt), &again);
    EXPECT_EQ(saved.table.text(kFirstUserColumn + 1, 1), "");
    EXPECT_EQ(again.rowsWithoutEntryColumn, 0);
  }
}

TEST(SurveyFile, StandardNamesFindTheirColumnWhereverTheyStand) {
  Use(kIso);
  // A foreign file: MUAC first, the entry columns in another order and case.
  const QByteArray bytes = FileOf({
      "MUAC (cm)\tWEIGHT (KG)\tsex\tid\tHeight (cm)\tmeasure\tmonths\tdistrict",
      "13.5\t12\tM\t7\t88\th\t30\tNorth",
      "12.9\t10.5\t0\t8\t80\tl\t20\tSouth",
  });
  // The header has neither an order line before it nor a TAB at its end. Columns are found by name
  // without regard to case, and only "district", which matches none, becomes a user column.
  SurveyReadResult result;
  const Survey s = Read(bytes, &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(s.table.text(Muac, 1), "13.5");
  EXPECT_EQ(s.table.text(Weight, 1), "12");
  EXPECT_EQ(s.table.text(Sex, 1), "m");
  // The second child's sex is coded 0, which is stored as "f".
  EXPECT_EQ(s.table.text(Sex, 2), "f");
  EXPECT_EQ(s.table.text(Id, 2), "8");
  EXPECT_EQ(s.table.text(kFirstUserColumn, 0), "district");
  EXPECT_EQ(s.table.text(kFirstUserColumn, 2), "South");
  EXPECT_EQ(s.table.text(Muac, 0), "MUAC (cm)");
  // The z-scores are the program's own, not the MUAC.
  EXPECT_FALSE(s.table.text(Whz, 1).isEmpty());
  EXPECT_NE(s.table.text(Whz, 1), "13.5");
}

TEST(SurveyFile, SexCodesAndShortLinesAndTheFirstLineAsHeader) {
  Use(kIso);
  // No date-order line: the first line is the first candidate header.
  const QByteArray bytes = FileOf({"ID\tSex\tWeight (kg)\tMonths", "1\t1\t12\t30", "2\t2\t11\t30",
                                   "3\t0", "4\tM", "5\tF\t9", "6\t 1 \t12\t30", "7\tx\t12\t30"});
  const Survey s = Read(bytes);
  EXPECT_EQ(FileDateOrder, "dmy");
  // 1 and M are stored as "m"; 2, 0 and F as "f". Blanks around a code are ignored, and an unknown
  // code such as x is kept for the user to see.
  const char* expected[] = {"m", "f", "f", "m", "f", "m", "x"};
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(s.table.text(Sex, r), expected[r - 1]) << r;
  // A code with blanks around it computes as the code it is stored as.
  EXPECT_EQ(s.table.text(Waz, 6), s.table.text(Waz, 1));
  EXPECT_FALSE(s.table.text(Waz, 1).isEmpty());
  EXPECT_TRUE(s.table.text(Weight, 3).isEmpty());
  EXPECT_TRUE(s.table.text(Months, 4).isEmpty());
}

TEST(SurveyFile, WhatCannotBeTakenIntoTheSurveyIsReported) {
  Use(kIso);
  const QByteArray bytes = FileOf({
      "ymd",                             // 1
      "Regional nutrition survey 2005",  // 2
      "ID\tSex\tWeight (kg)\t",          // 3
      "1\tm\t12\t",                      // 4
      "2\tf\t11\textra\t",               // 5
      "",                                // 6
      "3\tm\t10\t",                      // 7
      "\xA5Options",                     // 8
      "yes",
      "ja",
      "yes",
      "yes",
      "yes",  // 9..13
      "0",
      "6",
      "zw\xF6lf",
      "24",
      "36",
      "48",
      "60",  // 14..20
  });
  SurveyReadResult result;
  const Survey s = Read(bytes, &result);
  std::vector<int> lines;
  for (const SurveyProblem& p : result.problems) lines.push_back(p.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 5, 7, 10, 16})) << [&] {
    std::string all;
    for (const SurveyProblem& p : result.problems) all += p.text.toStdString() + "\n";
    return all;
  }();
  // The row with the extra value is still read. Child 3 is not, because the blank line ended the
  // rows.
  EXPECT_EQ(s.table.text(Id, 2), "2");
  EXPECT_TRUE(s.table.text(Id, 3).isEmpty());
  EXPECT_FALSE(s.options.auto_household);
  // The unreadable bound counts as 0, and the end of the group before it follows as 0 - 1 = -1.
  // The next bound, 24, still gives 23 as this group's end.
  EXPECT_EQ(s.options.age_group_bounds[4], 0);
  EXPECT_EQ(s.options.age_group_bounds[3], -1);
  EXPECT_EQ(s.options.age_group_bounds[5], 23);
}

// The bounds a file can hold, to the ends of their range: each group ends
// below the next one's start, the lowest start included, and the file
// writes back what it read.
TEST(SurveyFile, AgeGroupBoundsToTheEndsOfTheirRange) {
  Use(kIso);
  const QByteArray bytes =
      FileOf({"ymd", "ID\tSex\t", "1\tm\t", "\xA5Options", "yes", "yes", "yes", "yes", "yes", "0",
              "-2147483648", "2147483647", "24", "-2147483647", "48", "60"});
  // Starts stand at even indexes and ends at odd ones, each end being the next start less one:
  // 2147483647 gives 2147483646, 24 gives 23. For the lowest start that subtraction would
  // overflow, so the end stays at INT_MIN. The last number, 60, is itself an end and is taken as
  // it is.
  const std::array<int, 12> expected = {0,  INT_MIN, INT_MIN,     2147483646, 2147483647, 23,
                                        24, INT_MIN, -2147483647, 47,         48,         60};
  // The name is copied because later setlocale calls may overwrite the string the pointer refers
  // to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    // If a locale is not installed, setlocale changes nothing and the pass runs under the one
    // already set.
    std::setlocale(LC_ALL, locale);
    SurveyReadResult result;
    Survey s = Read(bytes, &result);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(s.options.age_group_bounds, expected);
    const QByteArray written = EncodeSurveyFile(s);
    // The seven starts and ends come back as they were read, so the derived ends have not altered
    // them.
    EXPECT_TRUE(
        written.contains("\r\n0\r\n-2147483648\r\n2147483647\r\n24\r\n-2147483647\r\n48\r\n60\r\n"))
        << written.toStdString();
  }
  std::setlocale(LC_ALL, previous.c_str());
}

// The flag exclusion and the interval design are the settings', not the
// file's: a survey begun or opened takes them from there, and they change
// no byte the file writes.
TEST(SurveyFile, TheEvaluationChoicesComeFromTheSettingsAndStayOutOfTheFile) {
  // Settings is global and the loops below overwrite it, so it is put back at the end, as is the
  // locale. The checks here are EXPECTs, so a failure does not skip that.
  const SettingsData saved = Settings;
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
    std::setlocale(LC_ALL, locale);
    for (const Regional& regional : {kIso, kGerman}) {
      SCOPED_TRACE(std::string(locale) + " " + regional.name);
      Use(regional);
      Settings = SettingsData{};
      // The yardstick is written under default settings. Each combination below has to give the
      // same bytes.
      const QByteArray plain = EncodeSurveyFile(Read(ThreeChildren("dmy")));
      const struct {
        bool smart, simpleRandom;
        FlagExclusion exclusion;
        IntervalDesign design;
      } cases[] = {
          {false, false, FlagExclusion::FixedLimits, IntervalDesign::Cluster},
          {true, false, FlagExclusion::Smart, IntervalDesign::Cluster},
          {false, true, FlagExclusion::FixedLimits, IntervalDesign::SimpleRandom},
          {true, true, FlagExclusion::Smart, IntervalDesign::SimpleRandom},
      };
      for (const auto& c : cases) {
        // The settings are changed before the file is read, since a survey takes these two choices
        // when it is begun or opened.
        Settings.smart_flag_exclusion = c.smart;
        Settings.simple_random_intervals = c.simpleRandom;
        const Survey opened = Read(ThreeChildren("dmy"));
        EXPECT_EQ(opened.options.flagExclusion, c.exclusion);
        EXPECT_EQ(opened.options.intervals, c.design);
        EXPECT_FALSE(opened.options.auto_household);  // the file's own options still read
        EXPECT_EQ(NewEmptySurvey().options.flagExclusion, c.exclusion);
        EXPECT_EQ(EncodeSurveyFile(opened), plain);

        // A fresh object is filled instead of the global, so the values checked must come from the
        // survey's options.
        SettingsData other;
        StoreSurveyOptions(opened.options, other);
        EXPECT_EQ(other.smart_flag_exclusion, c.smart);
        EXPECT_EQ(other.simple_random_intervals, c.simpleRandom);
        EXPECT_EQ(SurveyOptionsFrom(other).flagExclusion, c.exclusion);
        EXPECT_EQ(SurveyOptionsFrom(other).intervals, c.design);
      }
    }
  }
  std::setlocale(LC_ALL, previous.c_str());
  Settings = saved;
}

TEST(SurveyFile, FilesThatAreNotSurveys) {
  Use(kIso);
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // 222 user columns starting at column 34 would reach column 255, one more than the 254 a survey
  // can have.
  QString tooWide = QStringLiteral("Sex");
  for (int i = 0; i < 222; ++i) tooWide += QStringLiteral("\tV%1").arg(i);
  const Case cases[] = {
      {"empty.qns", QByteArray()},
      {"letter.qns", "Dear colleague,\r\nplease find the data attached.\r\n"},
      {"wide.qns", "dmy\r\n" + tooWide.toLatin1() + "\r\n"},
  };
  for (const Case& c : cases) {
    Survey survey = NewEmptySurvey();
    const Survey before = survey;
    // ReadSurvey is called directly because the Read helper expects success.
    const SurveyReadResult r =
        ReadSurvey(Write(dir, QString::fromLatin1(c.name), c.bytes), survey, Standard());
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.error.isEmpty()) << c.name;
    // A refused file must leave the open survey alone; the date New put in its first row stands
    // for that.
    EXPECT_EQ(survey.table.text(SurveyDate, 1), before.table.text(SurveyDate, 1)) << c.name;
  }
  Survey survey = NewEmptySurvey();
  const SurveyReadResult missing =
      ReadSurvey(dir.filePath(QStringLiteral("absent.qns")), survey, Standard());
  // This file was never written. The message has to name it, so that the user can tell which path
  // was wrong.
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains(QLatin1String("absent.qns")));
}

TEST(SurveyFile, TheWidestSurveyReadsBackWhole) {
  Use(kIso);
  // Columns 34 to 254 named: every entry of the variable list in use.
  QByteArray header = StandardHeader().toLatin1();
  // StandardHeader ends with an extra TAB for the empty last field. Left in place, it would make
  // column 34 an unnamed one and shift V34 and all after it; it is added again after the last
  // name.
  header.chop(1);
  for (int c = kFirstUserColumn; c <= kMaxSurveyColumns; ++c)
    header += "V" + QByteArray::number(c) + '\t';
  header += '\t';
  // Column n is at index n - 1. One field more than the 254 columns gives the empty last one, so
  // the line has as many TABs as the header.
  QList<QByteArray> fields(kMaxSurveyColumns + 1);
  fields[Sex - 1] = "m";
  fields[Weight - 1] = "12";
  fields[kMaxSurveyColumns - 1] = "last";
  const QByteArray line = fields.join('\t') + '\t';
  SurveyReadResult result;
  Survey s = Read("ymd\r\n" + header + "\r\n" + line + "\r\n", &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(s.table.text(kMaxSurveyColumns, 0), "V254");
  EXPECT_EQ(s.table.text(kMaxSurveyColumns, 1), "last");
  const QByteArray written = EncodeSurveyFile(s);
  // The first read covers a hand-made file; this one shows that the writer too keeps the last
  // column.
  Survey again = Read(written, &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(again.table.text(kMaxSurveyColumns, 1), "last");
}

TEST(SurveyFile, TooManyVariablesAreReportedNotDropped) {
  Use(kIso);
  QList<QByteArray> lines = {"dmy", "Sex\tWeight (kg)\t", "m\t12\t", "\xA5Variables"};
  for (int i = 1; i <= 256; ++i) lines << "V" + QByteArray::number(i) + "\tnumeric\t\t\t\t\t";
  SurveyReadResult result;
  const Survey s = Read(FileOf(lines), &result);
  ASSERT_EQ(result.problems.size(), 2u);
  EXPECT_EQ(result.problems[0].line, 4 + 255);
  EXPECT_EQ(result.problems[1].line, 4 + 256);
}

TEST(SurveyFile, RepeatedHeadersGetAnUnderscoreUntilTheyDiffer) {
  Use(kIso);
  Survey s = NewEmptySurvey();
  const QString headers[] = {"Code", "code", "CODE", "Other"};
  for (int i = 0; i < 4; ++i) {
    s.table.setText(kFirstUserColumn + i, 0, headers[i]);
    // The name is kept both in the header row and in the variable list. Both are set here so that
    // the renaming can be checked in both.
    s.variables[kFirstUserColumn + i].name = headers[i];
  }
  MarkRepeatedHeaders(s);
  EXPECT_EQ(s.table.text(kFirstUserColumn, 0), "Code");
  EXPECT_EQ(s.table.text(kFirstUserColumn + 1, 0), "_code");
  // Names are compared without regard to case. "CODE" first becomes "_CODE", which still matches
  // "_code", so it gets a second underscore.
  EXPECT_EQ(s.table.text(kFirstUserColumn + 2, 0), "__CODE");
  EXPECT_EQ(s.table.text(kFirstUserColumn + 3, 0), "Other");
  EXPECT_EQ(s.variables[kFirstUserColumn + 2].name, "__CODE");
  // Empty headers are not repeated names: the table does not grow columns.
  EXPECT_TRUE(s.table.text(kFirstUserColumn + 4, 0).isEmpty());
  EXPECT_TRUE(s.table.text(kFirstUserColumn + 5, 0).isEmpty());
}

TEST(SurveyFile, CharactersTheFileCannotHoldAreListed) {
  Survey s = NewEmptySurvey();
  s.table.setText(kFirstUserColumn, 0, QStringLiteral("Village"));
  s.table.setText(kFirstUserColumn, 1, QString::fromUtf8("Łódź"));
  s.table.setText(kFirstUserColumn, 2, QString::fromUtf8("Müller Łukasz"));
  s.variables[kFirstUserColumn].label = QString::fromUtf8("Wieś");
  // Cells and variable labels are both searched. Ł occurs in two cells but is listed once; ó and ü
  // are in the code page and are not listed.
  const std::vector<UnstorableCharacter> chars = SurveyUnstorableCharacters(s);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].character, QString::fromUtf8("Ł"));
  // Ł is stored as a question mark, while ź and ś fall back to their plain letters, so the user
  // can see what the file will hold.
  EXPECT_EQ(chars[0].storedAs, "?");
  EXPECT_EQ(chars[1].character, QString::fromUtf8("ź"));
  EXPECT_EQ(chars[1].storedAs, "z");
  EXPECT_EQ(chars[2].character, QString::fromUtf8("ś"));
  EXPECT_EQ(chars[2].storedAs, "s");
  s.table.setText(kFirstUserColumn, 1, QStringLiteral("Lodz"));
  s.table.setText(kFirstUserColumn, 2, QString::fromUtf8("Müller"));
  s.variables[kFirstUserColumn].label.clear();
  // With the three letters gone, the remaining ü is no reason for a warning.
  EXPECT_TRUE(SurveyUnstorableCharacters(s).empty());
}

TEST(SurveyFile, AnEmptyTableWritesHeaderOptionsAndVariables) {
  Use(kIso);
  Survey s = NewEmptySurvey();
  // The cells of row 1 are cleared, so that it no longer counts as a survey row and the save has
  // no row to write.
  s.table.setText(SurveyDate, 1, {});
  for (int c : {Cluster, Team, Id, Household}) s.table.setText(c, 1, {});
  const QByteArray bytes = EncodeSurveyFile(s);
  EXPECT_TRUE(bytes.startsWith("ymd\r\nSurveydate\t"));
  // The options marker comes right after the header line, with no data line or blank line between
  // them.
  EXPECT_TRUE(bytes.contains("\tEDOB\t\t\r\n\xA5Options\r\n"));
  SurveyReadResult result;
  const Survey back = Read(bytes, &result);
  EXPECT_TRUE(result.problems.empty());
  EXPECT_FALSE(IsSurveyRow(back.table, 1));
  EXPECT_EQ(back.options, SurveyOptions{});
}

}  // namespace
