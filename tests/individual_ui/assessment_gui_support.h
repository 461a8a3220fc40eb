// The assessment window under test: a fresh program folder with the
// language file, fixed regional formats, a fixed today and random day, a
// dialog script, and helpers that work the window as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <map>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/engine_defaults.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/settings.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "gui_support.h"
#include "individual/child_database.h"
#include "individual/ui/assessment_window.h"
#include "individual/ui/visit_grid.h"
#include "individual/visit_table.h"
#include "widgets/decimal_spin.h"
#include "widgets/indicator_display.h"

namespace assessment_test {

inline const QDate kToday(2006, 2, 17);

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Every file of the program folder with its content.
inline std::map<QString, QByteArray> FolderContents(const QString& folder) {
  std::map<QString, QByteArray> result;
  for (const QString& name : QDir(folder).entryList(QDir::Files))
    if (!name.endsWith(QLatin1String(".lock"))) result[name] = ReadBytes(folder + name);
  return result;
}

class AssessmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder = ProgramDirectory;
    ProgramDirectory = folder.path();
    SetTodayForTesting(kToday);
    SetRandomForTesting([this](int low, int high) {
      randomCalls.emplace_back(low, high);
      return randomAnswer < 0 ? high : randomAnswer;
    });
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), kReferenceRecordCount);
    ASSERT_TRUE(LoadLanguageTable(folder.file("language.dat")));
    Settings = SettingsData{};
    SetDefaultEngineInputs();
    ActiveModule.clear();
  }

  void TearDown() override {
    delete window.data();
    Settle();
    EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.remaining().isEmpty()) << dialogs.remaining().join(u'\n').toStdString();
    ProgramDirectory = savedFolder;
    SetTodayForTesting(std::nullopt);
    SetRandomForTesting(nullptr);
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d");
    for (QString& entry : LanguageTable) entry.clear();
    Settings = SettingsData{};
  }

  // A new window, shown and active, as the main menu opens it.
  void open() {
    window = new AssessmentWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    Settle();
  }

  template <typename T = QWidget>
  T* get(const char* name) const {
    return FindChild<T>(window.data(), name);
  }
  QLabel* label(const char* name) const { return get<QLabel>(name); }
  QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
  DecimalSpinField* spin(const char* name) const { return get<DecimalSpinField>(name); }
  QAction* action(const char* name) const { return get<QAction>(name); }
  VisitGrid* grid() const { return get<VisitGrid>("VisitTable"); }
  QListWidget* list() const { return get<QListWidget>("ListBox1"); }
  bool saveEnabled() const { return action("SaveSubject")->isEnabled(); }

  QString cell(int column, int row) const { return window->visitTable().text(column, row); }
  // What an editor hands to the table when the user finishes it.
  void commitCell(int column, int row, const QString& text) {
    TextTableModel* model = grid()->textModel();
    ASSERT_TRUE(model->setData(model->cellIndex(column, row), text, Qt::EditRole));
  }
  // A click on a cell of the visit table.
  void clickCell(int column, int row) {
    VisitGrid* g = grid();
    const QModelIndex index = g->textModel()->cellIndex(column, row);
    g->scrollTo(index);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
    Settle();
  }
  // Keys to whatever has the focus, one at a time, as a user types them.
  static void typeKeys(const QString& text) {
    for (const QChar c : text) {
      QWidget* target = QApplication::focusWidget();
      ASSERT_NE(target, nullptr);
      QTest::keyClick(target, c.toLatin1());
    }
  }
  static void pressKey(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
  }
  // Replaces the text of a box as a user does: select all, type.
  static void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
  }
  static void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
    Settle();
  }
  void setBirth(const QDate& date) {
    get<QDateEdit>("birthdate")->setDate(date);
    Settle();
  }
  // The child saved with the key, read back from the file.
  std::optional<ChildRecord> stored(const QString& key) {
    ChildDatabase db;
    return db.LoadChild(key);
  }

  TestProgramFolder folder;
  QString savedFolder;
  Dialogs::ScriptedDialogs dialogs;
  QPointer<AssessmentWindow> window;
  std::vector<std::pair<int, int>> randomCalls;
  int randomAnswer = -1;  // -1: the highest value asked for
};

}  // namespace assessment_test
