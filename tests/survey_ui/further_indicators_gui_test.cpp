// The four further indicators (arm and head circumference, skinfolds) in the
// survey window: computed for typed and opened rows when their table was
// loaded, left as read when it was not.
#include <QRadioButton>
#include <QTimer>

#include "survey/companions/survey_options_window.h"
#include "survey/import_ui/import_mapping_window.h"
#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

class SurveyWindowFurtherIndicators : public SurveyWindowTest {
 protected:
  void SetUp() override {
    SurveyWindowTest::SetUp();
    ASSERT_EQ(LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, AdditionalReferenceTable),
              kAdditionalRecordCount);
  }
  void TearDown() override {
    SurveyWindowTest::TearDown();
    AdditionalReferenceTable = AdditionalReferenceTableData{};
  }

  // A boy born 31.12.2004, measured on 1.4.2005 (the first day of the arm
  // and skinfold rows), and a girl of five, both with their measurements.
  QString writeSurvey() {
    const QString path = folder.file("further.qns");
    WriteBytes(path,
               "ymd\r\n"
               "Surveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\tWeight "
               "(kg)\tOedema\tMeasure\tHeight "
               "(cm)\tWHZ\tHAZ\tWAZ\tBAZ\tFLAG\tMUAC (cm)\tHC (cm)\tTSF (mm)\tSSF "
               "(mm)\tMUACZ\tHCZ\tTSFZ\tSSFZ\r\n"
               "2005-04-01\t1\t1\t1\t1\tm\t2004-12-31\t\t6\tn\tl\t62\t\t\t\t\t\t14.2\t\t20\t6\t"
               "\t\t\t\r\n"
               "2005-04-01\t1\t1\t2\t2\tf\t2000-03-02\t\t18\tn\th\t110\t\t\t\t\t\t9\t44\t\t\t"
               "\t7,77\t\t\r\n");
    return path;
  }
};

// Values worked out from the published rows outside the program.
TEST_F(SurveyWindowFurtherIndicators, OpenComputesTheFourLikeTheFirstFour) {
  open();
  dialogs.expectOpenFile(writeSurvey());
  window->files().openSurvey();
  Settle();
  EXPECT_EQ(cell(MuacZ, 1), " 0,71");
  EXPECT_EQ(cell(HcZ, 1), "");
  EXPECT_EQ(cell(TsfZ, 1), " 4,60");
  EXPECT_EQ(cell(SsfZ, 1), "-1,52");
  EXPECT_EQ(cell(MuacZ, 2), "-6,17");
  EXPECT_EQ(cell(HcZ, 2), "-4,19");  // the file's 7,77 is recomputed
  EXPECT_EQ(cell(Flag, 1), "0");
  EXPECT_FALSE(cell(Whz, 1).isEmpty());
  SaveScreenshot(window, "survey_further_indicators_opened");
}

TEST_F(SurveyWindowFurtherIndicators, TypingAMeasurementComputesItsZScore) {
  open();
  dialogs.expectOpenFile(writeSurvey());
  window->files().openSurvey();
  Settle();
  enter(Muac, 1, "13");
  EXPECT_EQ(cell(Muac, 1), "13");
  EXPECT_NE(cell(MuacZ, 1), " 0,71");
  EXPECT_FALSE(cell(MuacZ, 1).isEmpty());
  enter(Muac, 1, "");
  go(Muac, 1);
  type("14.2");
  press(Qt::Key_Return);
  EXPECT_EQ(cell(MuacZ, 1), " 0,71");
}

TEST_F(SurveyWindowFurtherIndicators, TheOptionsSwitchAndTheImportComputeThemToo) {
  open();
  dialogs.expectOpenFile(writeSurvey());
  window->files().openSurvey();
  Settle();
  action("actionOptions")->trigger();
  Settle();
  auto* options = window->findChild<SurveyOptionsWindow*>();
  ASSERT_NE(options, nullptr);
  FindChild<QRadioButton>(options, "NchsReference")->click();
  Settle();
  EXPECT_EQ(cell(MuacZ, 1), "");  // not under NCHS
  FindChild<QRadioButton>(options, "QorStandards")->click();
  Settle();
  EXPECT_EQ(cell(MuacZ, 1), " 0,71");
  EXPECT_EQ(cell(HcZ, 2), "-4,19");
  options->close();
  Settle();

  // The imported children have their arm circumference: the typed file of
  // the same children gives the same z-scores.
  dialogs.expectAsk("The data have been changed", Dialogs::Answer::No)
      .expectOpenFile(QStringLiteral(MENSOR_FIXTURES_DIR "/import/children_typed.qns"));
  window->files().openSurvey();
  Settle();
  QStringList typed;
  for (int r = 1; r <= 6; ++r) typed << cell(MuacZ, r);
  EXPECT_FALSE(typed.join("").trimmed().isEmpty());
  dialogs.expectOpenFile(QStringLiteral(MENSOR_FIXTURES_DIR "/import/calc_children.dbf"))
      .expectInform("6 records read.");
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(WaitUntil([] { return VisibleTopLevel<ImportMappingWindow>() != nullptr; }));
    QTest::mouseClick(FindChild<QPushButton>(VisibleTopLevel<ImportMappingWindow>(), "BitBtn1"),
                      Qt::LeftButton);
  });
  action("actionImport")->trigger();
  Settle();
  QStringList imported;
  for (int r = 1; r <= 6; ++r) imported << cell(MuacZ, r);
  EXPECT_EQ(imported, typed);
}

TEST_F(SurveyWindowFurtherIndicators, WithoutTheirTableTheCellsStayAsRead) {
  AdditionalReferenceTable = AdditionalReferenceTableData{};
  EXPECT_FALSE(AdditionalReferenceTableLoaded());
  open();
  dialogs.expectOpenFile(writeSurvey());
  window->files().openSurvey();
  Settle();
  EXPECT_EQ(cell(MuacZ, 1), "");
  EXPECT_EQ(cell(HcZ, 2), "7,77");
  EXPECT_FALSE(cell(Whz, 1).isEmpty());
}

}  // namespace
}  // namespace survey_ui_test
