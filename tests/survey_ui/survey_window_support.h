// The survey window under test: a fresh program folder with the language
// file and the growth standard, a comma-decimal regional format, a fixed
// today, a dialog script, the stand-in word processor and spreadsheet, and
// helpers that work the window as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/settings.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "fixtures/standin.h"
#include "gui_support.h"
#include "survey/survey_columns.h"
#include "survey/ui/survey_grid.h"
#include "survey/ui/survey_window.h"

namespace survey_ui_test {

using namespace SurveyColumn;

inline const QDate kToday(2006, 2, 17);

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class SurveyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder = ProgramDirectory;
    ProgramDirectory = folder.path();
    SetTodayForTesting(kToday);
    DetectRegionalFormatsFrom(QLatin1Char(','), "%d.%m.%Y");
    ASSERT_EQ(LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, ReferenceTable), kReferenceRecordCount);
    ASSERT_TRUE(LoadLanguageTable(folder.file("language.dat")));
    Settings = SettingsData{};
    Settings.report_viewer_mode = "ww";
    ActiveModule.clear();
    // The word processor and the spreadsheet are the stand-in.
    const QString standin = folder.file("soffice");
    ASSERT_TRUE(QFile::copy(standin::ScriptPath(), standin));
    QFile::setPermissions(standin, QFile::permissions(standin) | QFile::ExeOwner);
    Settings.word_processor_path = standin;
  }

  void TearDown() override {
    for (QPointer<SurveyWindow>& w : windows) delete w.data();
    Settle();
    EXPECT_TRUE(dialogs.failures().isEmpty()) << dialogs.failures().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.remaining().isEmpty()) << dialogs.remaining().join(u'\n').toStdString();
    ProgramDirectory = savedFolder;
    SetTodayForTesting(std::nullopt);
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d");
    for (QString& entry : LanguageTable) entry.clear();
    Settings = SettingsData{};
  }

  // A new window, shown and active, as the main menu opens it.
  SurveyWindow* open() {
    auto* w = new SurveyWindow();
    windows.emplace_back(w);
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    Settle();
    window = w;
    return w;
  }

  template <typename T = QWidget>
  T* get(const char* name) const {
    return FindChild<T>(window.data(), name);
  }
  QAction* action(const char* name) const { return get<QAction>(name); }
  // A button or a menu command used as the user does, returning when its
  // work is done.
  void push(const char* button) { get<QPushButton>(button)->click(); }
  void trigger(const char* name) { action(name)->trigger(); }
  void click(const char* button) {
    QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton);
    Settle();
  }
  SurveyGrid* grid() const { return window->grid(); }
  QString cell(int column, int row) const { return window->table().text(column, row); }

  // Makes a cell current as a click does, then types keys into the grid.
  void go(int column, int row) {
    grid()->setFocus();
    grid()->commitEditing();
    grid()->setCurrentCell(column, row);
    Settle();
  }
  static void type(const QString& text) {
    for (const QChar c : text) {
      QWidget* target = QApplication::focusWidget();
      ASSERT_NE(target, nullptr);
      QTest::keyClick(target, c.toLatin1());
    }
  }
  static void press(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
    Settle();
  }
  // Types a cell's text and finishes it with Enter.
  void enter(int column, int row, const QString& text) {
    go(column, row);
    type(text);
    press(Qt::Key_Return);
  }

  TestProgramFolder folder;
  QString savedFolder;
  Dialogs::ScriptedDialogs dialogs;
  QPointer<SurveyWindow> window;
  std::vector<QPointer<SurveyWindow>> windows;
};

// LibreOffice, when installed, converts a document headlessly; the text of
// the converted file, or nullopt when it could not.
inline std::optional<QString> Convert(const QString& file, const QString& to,
                                      const QStringList& extra = {}) {
  const QString soffice = QStandardPaths::findExecutable("soffice");
  if (soffice.isEmpty()) return std::nullopt;
  QTemporaryDir profile;
  QTemporaryDir out;
  QProcess process;
  QStringList arguments = {"-env:UserInstallation=file://" + profile.path(), "--headless"};
  arguments << extra << "--convert-to" << to << "--outdir" << out.path() << file;
  process.start(soffice, arguments);
  if (!process.waitForFinished(90000) || process.exitCode() != 0) return std::nullopt;
  const QStringList made = QDir(out.path()).entryList(QDir::Files);
  if (made.isEmpty()) return std::nullopt;
  return QString::fromUtf8(ReadBytes(out.path() + "/" + made.front()));
}

}  // namespace survey_ui_test
