// The filter and options windows opened from the survey window: the window
// keeps one filter, its button tells the state, Save refuses while it is
// active, New, Open and Save as settle the backup, and the options'
// reference switch recomputes the window's own survey.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "survey/companions/as_options.h"
#include "survey/companions/filter_a_qor.h"
#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

class FilterAndOptions : public SurveyWindowTest {
 protected:
  // Three girls and three boys.
  QString writeSurvey(const QString& name = "six.qns") {
    QByteArray text =
        "ymd\r\n"
        "Surveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\tWeight "
        "(kg)\tOedema\tMeasure\tHeight (cm)\r\n";
    const char* sexes[] = {"f", "m", "f", "m", "f", "m"};
    for (int k = 0; k < 6; ++k)
      text += QStringLiteral("2005-04-01\t1\t1\t%1\t%1\t%2\t2003-0%3-15\t\t%4\tn\th\t%5\r\n")
                  .arg(k + 1)
                  .arg(sexes[k])
                  .arg(k + 1)
                  .arg(10.5 + 0.2 * k)
                  .arg(82 + k)
                  .toLatin1();
    const QString path = folder.file(name);
    WriteBytes(path, text);
    return path;
  }
  void openSurvey() {
    open();
    dialogs.expectOpenFile(writeSurvey());
    window->OpenSurvey1Click();
    Settle();
  }
  TFilter_Form_qor* openFilter() {
    click("buttonFilter");
    auto* filter = window->findChild<TFilter_Form_qor*>();
    EXPECT_NE(filter, nullptr);
    return filter;
  }
  // Filters on the current column with "=" `value`.
  void filterEqual(int column, const QString& value) {
    go(column, 1);
    TFilter_Form_qor* filter = openFilter();
    ASSERT_NE(filter, nullptr);
    FindChild<QLineEdit>(filter, "Equal1")->setText(value);
    QTest::mouseClick(FindChild<QPushButton>(filter, "BitBtn1"), Qt::LeftButton);
    Settle();
  }
  void removeFilter() {
    TFilter_Form_qor* filter = openFilter();
    ASSERT_NE(filter, nullptr);
    auto* remove = FindChild<QPushButton>(filter, "Button5");
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    Settle();
  }
  QString filterButton() const { return get<QPushButton>("buttonFilter")->text(); }
};

TEST_F(FilterAndOptions, FilterSaveRefusedAndRemove) {
  openSurvey();
  EXPECT_EQ(filterButton(), "Filter");
  filterEqual(Sex, "f");
  EXPECT_TRUE(window->windowTitle().endsWith("(3 records)"));
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(cell(Sex, r), "f");
  EXPECT_EQ(filterButton(), "Filter active");
  EXPECT_FALSE(cell(Whz, 1).isEmpty());
  SaveScreenshot(window, "survey_filter_active");

  const QByteArray before = ReadBytes(folder.file("six.qns"));
  dialogs.expectInform("A filter is active");
  EXPECT_FALSE(window->SaveClick());
  EXPECT_EQ(ReadBytes(folder.file("six.qns")), before);

  removeFilter();
  EXPECT_TRUE(window->windowTitle().endsWith("(6 records)"));
  EXPECT_EQ(filterButton(), "Filter");
  EXPECT_EQ(cell(Sex, 2), "m");
  EXPECT_FALSE(window->filter().hasBackup());
}

// On a screen 1024 pixels wide every button shows its whole caption, the
// Filter button's "Filter active" too, and stays inside its group.
TEST_F(FilterAndOptions, EveryButtonShowsItsWholeCaptionAt1024PixelsWide) {
  openSurvey();
  window->showNormal();
  window->setGeometry(0, 0, 1024, 740);
  Settle();
  filterEqual(Sex, "f");
  ASSERT_EQ(filterButton(), "Filter active");
  auto* filter = get<QPushButton>("buttonFilter");
  EXPECT_GE(filter->width(), filter->sizeHint().width());
  auto* group = qobject_cast<QGroupBox*>(filter->parentWidget());
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->contentsRect().contains(filter->geometry()));
  for (const QPushButton* button : window->findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    QString caption = button->text();
    caption.remove(u'&');
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(caption) + 6)
        << caption.toStdString();
    EXPECT_LE(button->mapTo(window, QPoint(button->width(), 0)).x(), window->width())
        << caption.toStdString();
  }
  SaveScreenshot(window, "survey_filter_active_1024");
  removeFilter();
}

TEST_F(FilterAndOptions, NewAndOpenDropTheBackup) {
  const struct {
    const char* what;
    std::function<void()> step;
  } cases[] = {
      {"New", [this] { window->NewSurvey1Click(); }},
      {"Open",
       [this] {
         dialogs.expectOpenFile(writeSurvey("other.qns"));
         window->OpenSurvey1Click();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openSurvey();
    filterEqual(Sex, "m");
    ASSERT_TRUE(window->filter().hasBackup());
    c.step();
    Settle();
    EXPECT_FALSE(window->filter().hasBackup());
    EXPECT_FALSE(window->document().filterActive);
    EXPECT_EQ(filterButton(), "Filter");
    // Save is no longer refused.
    EXPECT_NE(DecideSave(window->document()).step, SaveStep::Refuse);
    TFilter_Form_qor* filter = openFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(FindChild<QPushButton>(filter, "Button5")->isEnabled());
    filter->close();
    Settle();
  }
}

TEST_F(FilterAndOptions, SaveAsStoresTheSelectedRows) {
  openSurvey();
  filterEqual(Sex, "f");
  const QString girls = folder.file("girls.qns");
  dialogs.expectSaveFile(girls);
  ASSERT_TRUE(window->Saveas1Click());
  EXPECT_EQ(filterButton(), "Filter");
  EXPECT_FALSE(window->unsaved());
  Survey saved;
  ASSERT_TRUE(ReadSurvey(girls, saved, window->reference()).ok);
  EXPECT_EQ(saved.table.text(Sex, 3), "f");
  EXPECT_TRUE(saved.table.text(Sex, 4).isEmpty());
  // The full table back, which girls.qns does not hold: unsaved.
  removeFilter();
  EXPECT_TRUE(window->windowTitle().endsWith("(6 records)"));
  EXPECT_TRUE(window->unsaved());
}

TEST_F(FilterAndOptions, OptionsReferenceSwitchRecomputesThisWindow) {
  openSurvey();
  const QString standardWhz = cell(Whz, 1);
  window->findChild<QAction*>("actionOptions")->trigger();
  Settle();
  auto* options = window->findChild<TOptions_as*>();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(window->unsaved());
  FindChild<QRadioButton>(options, "NchsReference")->click();
  Settle();
  EXPECT_EQ(window->document().selector, kReferenceNchs);
  EXPECT_EQ(window->reference().selector, kReferenceNchs);
  const QString nchsWhz = cell(Whz, 1);
  EXPECT_NE(nchsWhz, standardWhz);
  EXPECT_FALSE(nchsWhz.isEmpty());
  EXPECT_EQ(get<QLabel>("ReferenceLabel")->text(), "Results NCHS reference");
  SaveScreenshot(options, "survey_options_nchs");
  // A row typed now is computed against the window's reference.
  window->table().setText(Whz, 1, QString());
  go(Weight, 1);
  type("10.5");
  press(Qt::Key_Return);
  EXPECT_EQ(cell(Weight, 1), "10,5");
  EXPECT_EQ(cell(Whz, 1), nchsWhz);
  FindChild<QRadioButton>(options, "QorStandards")->click();
  Settle();
  EXPECT_EQ(cell(Whz, 1), standardWhz);
  QTest::mouseClick(FindChild<QPushButton>(options, "BitBtn1"), Qt::LeftButton);
  Settle();
}

}  // namespace
}  // namespace survey_ui_test
