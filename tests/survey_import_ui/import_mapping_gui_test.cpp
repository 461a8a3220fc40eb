// The mapping window of the survey import: the proposals shown beside the
// survey's columns, a changed row, OK, and closing without OK.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui_support.h"
#include "survey/import_ui/import_mapping_window.h"
#include "survey/survey_import.h"

namespace {

// An Epi Info file's fields, with two weights (the later is proposed) and
// fields no survey column takes.
std::vector<ImportField> EpiFields() {
  // Positions in this list matter: the mapping refers to a field by its zero-based place, so
  // SURVDATE is 0, WEIGHT1 is 4, WEIGHT2 is 5 and REGION is 10. Reordering the names changes the
  // numbers expected of the changed mapping below.
  std::vector<ImportField> fields;
  int start = 1;
  for (const char* name : {"SURVDATE", "CLUSTER", "SEX", "BIRTHDAT", "WEIGHT1", "WEIGHT2", "HEIGHT",
                           "MEASURE", "OEDEMA", "WAZ", "REGION"}) {
    // The starts run on by 6 without gaps: 1, 7, 13 and so on to 61 for the eleventh field.
    fields.push_back({QString::fromLatin1(name), start, 6});
    start += 6;
  }
  return fields;
}

// Finds a row's combo box by its object name; rows count from 1, so row 9 is "fieldName9".
QComboBox* Row(const QWidget& window, int row) {
  return FindChild<QComboBox>(&window,
                              QStringLiteral("fieldName%1").arg(row).toLatin1().constData());
}

TEST(ImportMappingWindow, ShowsTheProposalsAndGivesTheChangedMapping) {
  TestProgramFolder folder;
  ImportMappingWindow window(EpiFields(), QStringLiteral("/data/KIDS.REC"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(FindChild<QLabel>(&window, "fileCaption")->text(), QStringLiteral(".rec file"));
  EXPECT_EQ(FindChild<QLabel>(&window, "surveyCaption")->text(), QStringLiteral("Mensor2005"));
  EXPECT_FALSE(FindChild<QLabel>(&window, "headline")->text().isEmpty());
  // One entry for each survey column, in the window's order. An empty `proposed` means that the
  // row starts on the empty entry. WAZ and REGION appear nowhere here, although the boxes still
  // offer them.
  const struct {
    const char* shown;
    const char* proposed;
  } rows[] = {{"Surveydate", "SURVDATE"},
              {"Cluster", "CLUSTER"},
              {"Team", ""},
              {"ID", ""},
              {"Household", ""},
              {"Sex", "SEX"},
              {"Birthdate", "BIRTHDAT"},
              {"Months", ""},
              {"Weight (kg)", "WEIGHT2"},
              {"Oedema", "OEDEMA"},
              {"Measure", "MEASURE"},
              {"Height (cm)", "HEIGHT"},
              {"MUAC (cm)", ""},
              {"Wt factor", ""}};
  for (int row = 1; row <= 14; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(
        FindChild<QLabel>(&window, QStringLiteral("surveyName%1").arg(row).toLatin1())->text(),
        QString::fromLatin1(rows[row - 1].shown));
    QComboBox* box = Row(window, row);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QString::fromLatin1(rows[row - 1].proposed));
    // Eleven fields plus the empty entry make 12.
    EXPECT_EQ(box->count(), 12);  // the empty entry and every field
  }
  SaveScreenshot(&window, QStringLiteral("import_mapping_window"));

  // The user takes the first weight, clears Measure and gives WAZ to MUAC.
  Row(window, 9)->setCurrentText(QStringLiteral("WEIGHT1"));
  // Index 0 is the empty entry, so this row ends up as -1 in the mapping.
  Row(window, 11)->setCurrentIndex(0);
  Row(window, 13)->setCurrentText(QStringLiteral("WAZ"));
  // OK hides the window but does not destroy it, as it lives on the test's stack; result() and
  // mapping() can therefore still be read afterwards.
  QTest::mouseClick(FindChild<QPushButton>(&window, "BitBtn1"), Qt::LeftButton);
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_FALSE(window.isVisible());
  // One value for each survey column, holding the field's place in EpiFields() or -1 for none. The
  // three changes show at row 9 (4 for WEIGHT1 instead of 5), row 11 (-1 instead of 7 for MEASURE)
  // and row 13 (9 for WAZ instead of -1).
  const ImportMapping expected = {0, 1, -1, -1, -1, 2, 3, -1, 4, 8, -1, 6, 9, -1};
  EXPECT_EQ(window.mapping(), expected);
}

TEST(ImportMappingWindow, OnlyOkGivesAMapping) {
  TestProgramFolder folder;
  const std::vector<ImportField> fields = EpiFields();
  // Closed by the window's close button, and by Escape: no mapping.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    // AskImportMapping() returns only once its window is closed, so the closing step is queued
    // beforehand and runs from the event loop while the call is waiting.
    QTimer::singleShot(0, [escape] {
      ASSERT_TRUE(WaitUntil([] { return VisibleTopLevel<ImportMappingWindow>() != nullptr; }));
      ImportMappingWindow* w = VisibleTopLevel<ImportMappingWindow>();
      if (escape) {
        QTest::keyClick(w, Qt::Key_Escape);
      } else {
        w->close();
      }
    });
    EXPECT_EQ(AskImportMapping(fields, QStringLiteral("kids.dbf")), std::nullopt);
  }

  // The same queued step, now ending with OK on untouched rows.
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(WaitUntil([] { return VisibleTopLevel<ImportMappingWindow>() != nullptr; }));
    ImportMappingWindow* w = VisibleTopLevel<ImportMappingWindow>();
    EXPECT_EQ(FindChild<QLabel>(w, "fileCaption")->text(), QStringLiteral(".dbf file"));
    QTest::mouseClick(FindChild<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
  });
  const std::optional<ImportMapping> ok = AskImportMapping(fields, QStringLiteral("kids.dbf"));
  ASSERT_TRUE(ok.has_value());
  // With no row changed, OK must hand back exactly the proposals computed from the fields alone.
  EXPECT_EQ(*ok, ProposeImportMapping(fields));
}

TEST(ImportMappingWindow, ProposesTheFieldsOfAPhoneExport) {
  TestProgramFolder folder;
  std::vector<ImportField> fields;
  // The names carry a group prefix before the slash, and some differ from the survey's captions:
  // "hh" stands for Household, "dob" for Birthdate and "length" for Height. "start" and "_id" must
  // stay unused; in particular ID takes "child/id", not "_id".
  for (const char* name :
       {"start", "interview/survey_date", "interview/cluster", "interview/team", "interview/hh",
        "child/id", "child/sex", "child/dob", "child/age_months", "anthro/weight", "anthro/length",
        "anthro/measure", "anthro/oedema", "anthro/muac", "_id"})
    fields.push_back({QString::fromLatin1(name), static_cast<int>(fields.size()) + 1, 10});
  ImportMappingWindow window(fields, QStringLiteral("/data/kids.csv"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(FindChild<QLabel>(&window, "fileCaption")->text(), QStringLiteral(".csv file"));
  // Listed in the order of the survey's columns, not of the export: ID comes before Household
  // here, though "interview/hh" precedes "child/id" in the fields. Only the last row, Wt factor,
  // finds no field.
  const char* proposed[] = {"interview/survey_date",
                            "interview/cluster",
                            "interview/team",
                            "child/id",
                            "interview/hh",
                            "child/sex",
                            "child/dob",
                            "child/age_months",
                            "anthro/weight",
                            "anthro/oedema",
                            "anthro/measure",
                            "anthro/length",
                            "anthro/muac",
                            ""};
  for (int row = 1; row <= 14; ++row)
    EXPECT_EQ(Row(window, row)->currentText(), QString::fromLatin1(proposed[row - 1])) << row;
  SaveScreenshot(&window, QStringLiteral("import_mapping_phone_export"));
}

}  // namespace
