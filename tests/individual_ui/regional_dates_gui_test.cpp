// A child saved under one regional format and opened, shown and saved
// under another: the dates stay the same days and the file the same bytes
// (the reader's date separator and decimal sign aside).
#include <QPlainTextEdit>

#include "assessment_gui_support.h"

namespace assessment_test {
namespace {

// The decimal sign and short date format of a machine's locale, as the C
// library gives them (C is taken as ISO dates).
struct Regional {
  const char* name;
  char decimal;
  const char* dateFormat;
  const char* today;  // how 21 December 2026 is shown
};
constexpr Regional kC = {"C", '.', "%Y-%m-%d", "2026-12-21"};
constexpr Regional kUs = {"en_US", '.', "%m/%d/%Y", "12/21/2026"};
constexpr Regional kGb = {"en_GB", '.', "%d/%m/%y", "21/12/2026"};
constexpr Regional kDe = {"de_DE", ',', "%d.%m.%Y", "21.12.2026"};

void Use(const Regional& r) {
  DetectRegionalFormatsFrom(QLatin1Char(r.decimal), QString::fromLatin1(r.dateFormat));
}

// The data file as the reader takes its dates: birth and visit dates with
// the regional date separator (ConvertDateOrder, the file's order being the
// regional one after opening).
QByteArray WithRegionalDateSeparators(const QByteArray& file) {
  const QString savedOrder = FileDateOrder;
  FileDateOrder = RegionalDateOrder;
  QList<QByteArray> lines = file.split('\n');
  int sinceSeparator = -1;
  bool visits = false;
  for (QByteArray& line : lines) {
    if (line == "\xA5\r") {
      sinceSeparator = 0;
      visits = false;
      continue;
    }
    if (sinceSeparator >= 0) ++sinceSeparator;
    const bool birthLine = sinceSeparator == 3;
    if (line.startsWith("AD: ")) {
      visits = true;
      continue;
    }
    if (!birthLine && !(visits && line.contains('\t'))) continue;
    const qsizetype tab = line.indexOf('\t');
    line = ConvertDateOrder(QString::fromLatin1(line.left(tab))).toLatin1() + line.mid(tab);
  }
  FileDateOrder = savedOrder;
  return lines.join('\n');
}

const QDate kBirth(2025, 3, 10);
const QDate kVisits[] = {QDate(2025, 9, 10), QDate(2026, 3, 10)};

class RegionalDatesTest : public AssessmentTest {
 protected:
  void SetUp() override {
    AssessmentTest::SetUp();
    SetTodayForTesting(QDate(2026, 12, 21));
  }

  // The child typed and saved through the window.
  void storeChild(const Regional& regional) {
    open();
    // A new child's examination day is today, with its four-digit year.
    EXPECT_EQ(cell(VisitColumn::kDate, 1), regional.today);
    typeInto(edit("FamilyName"), "Okafor");
    typeInto(edit("FirstName"), "Ada");
    typeInto(edit("IdNo"), "12");
    setBirth(kBirth);
    const char* weights[] = {"7.5", "9.0"};
    const char* lengths[] = {"66.0", "72.5"};
    for (int r = 1; r <= 2; ++r) {
      const QDate& d = kVisits[r - 1];
      commitCell(VisitColumn::kDate, r, FormatRegionalDate(d.year(), d.month(), d.day()));
      commitCell(VisitColumn::kWeight, r, weights[r - 1]);
      commitCell(VisitColumn::kOedema, r, "n");
      commitCell(VisitColumn::kMeasure, r, "l");
      commitCell(VisitColumn::kLength, r, lengths[r - 1]);
    }
    ASSERT_TRUE(window->saveChild());
    delete window.data();
    Settle();
  }
};

TEST_F(RegionalDatesTest, AChildSavedUnderOneFormatOpensShowsAndSavesTheSameUnderAnother) {
  const struct {
    Regional writer;
    Regional reader;
  } cases[] = {
      {kC, kGb}, {kDe, kGb}, {kUs, kGb}, {kGb, kGb}, {kGb, kC}, {kGb, kDe}, {kGb, kUs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.writer.name) + " -> " + c.reader.name);
    QFile::remove(ChildDatabase::DataPath());
    Use(c.writer);
    storeChild(c.writer);

    Use(c.reader);
    open();  // converts the file's date order where the two differ
    const QByteArray opened = ReadBytes(ChildDatabase::DataPath());
    ASSERT_EQ(list()->count(), 1);
    list()->setCurrentRow(0);
    window->loadSelectedChild();
    Settle();

    // Shown as the same days, every visit with its age and z-scores.
    EXPECT_EQ(get<QDateEdit>("birthdate")->date(), kBirth);
    EXPECT_TRUE(get<QDateEdit>("birthdate")->text().contains("2025"));
    for (int r = 1; r <= 2; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(ReadVisitDate(cell(VisitColumn::kDate, r)), kVisits[r - 1]);
      EXPECT_FALSE(cell(VisitColumn::kWaz, r).isEmpty());
      EXPECT_FALSE(cell(VisitColumn::kHaz, r).isEmpty());
      EXPECT_FALSE(cell(VisitColumn::kWhz, r).isEmpty());
    }
    EXPECT_EQ(label("AgeText")->text(), "Age: 0 yr, 6 mo (6 mo)");
    if (c.writer.name == kC.name && c.reader.name == kGb.name)
      SaveScreenshot(window, "assessment_en_GB_child_saved_under_C");

    // An ordinary save: a letter typed into the notes and taken back.
    auto* notes = get<QPlainTextEdit>("Notes");
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_X);
    QTest::keyClick(notes, Qt::Key_Backspace);
    Settle();
    ASSERT_TRUE(window->saveChild());
    QByteArray saved = ReadBytes(ChildDatabase::DataPath());
    QByteArray expected = WithRegionalDateSeparators(opened);
    // The numbers the window computes (z-scores, parents' values) follow
    // the reader's decimal sign; the child holds no other comma.
    if (c.writer.decimal != c.reader.decimal) {
      expected.replace(',', '.');
      saved.replace(',', '.');
    }
    EXPECT_EQ(saved, expected);
    delete window.data();
    Settle();
  }
}

}  // namespace
}  // namespace assessment_test
