// Import EPI Info File in the survey window: the file dialog, the mapping
// window, the new unsaved survey with its recomputed rows, the summary
// after the import, the messages for a damaged header and many fields; and
// the same survey file from the window as from `mensor-survey import`.
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include "survey/import_ui/import_mapping_window.h"
#include "survey_window_support.h"

namespace survey_ui_test {
namespace {

const QString kImport = QStringLiteral(MENSOR_FIXTURES_DIR "/import/");

class ImportInWindow : public SurveyWindowTest {
 protected:
  // The mapping window, once it is up, closed with OK (or without);
  // `emptied`: mapping rows (1-based) whose field is taken away first.
  static void answerMapping(bool ok, std::vector<int> emptied = {}) {
    QTimer::singleShot(0, [ok, emptied] {
      ASSERT_TRUE(WaitUntil([] { return VisibleTopLevel<ImportMappingWindow>() != nullptr; }));
      ImportMappingWindow* w = VisibleTopLevel<ImportMappingWindow>();
      for (int row : emptied)
        FindChild<QComboBox>(w, QStringLiteral("fieldName%1").arg(row).toLatin1().constData())
            ->setCurrentIndex(0);
      if (ok) {
        QTest::mouseClick(FindChild<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
      } else {
        w->close();
      }
    });
  }
  // `told`: the messages expected after the import, the summary last.
  void import(const QString& path, bool ok = true,
              const QStringList& told = {QStringLiteral("records read.")},
              std::vector<int> emptied = {}) {
    dialogs.expectOpenFile(path);
    if (ok)
      for (const QString& t : told) dialogs.expectInform(t);
    answerMapping(ok, std::move(emptied));
    action("actionImport")->trigger();
    Settle();
  }
  // A copy of a fixture in the test's folder, so that nothing can change
  // the committed one.
  QString copy(const QString& name) {
    const QString path = folder.file(name);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(kImport + name, path));
    return path;
  }
  // The cells that must come out of every import as they do from the
  // children typed by hand.
  static constexpr int kCompared[] = {SurveyDate, Cluster, Team, Id,  Household, Sex, BirthDate,
                                      Oedema,     Measure, Whz,  Haz, Waz,       Baz, Flag};
  std::vector<QStringList> comparedRows() const {
    std::vector<QStringList> rows;
    for (int r = 1; r <= 6; ++r) {
      QStringList cells;
      for (int c : kCompared) {
        // A date as the day it is: the import writes "05.01.2002" where the
        // typed file reads back as "5.1.2002".
        const std::optional<QDate> date =
            c == SurveyDate || c == BirthDate ? ParseRegionalDate(cell(c, r)) : std::nullopt;
        cells << (date ? date->toString(Qt::ISODate) : cell(c, r));
      }
      rows.push_back(cells);
    }
    return rows;
  }
};

TEST_F(ImportInWindow, EveryFixtureGivesTheChildrenTypedByHand) {
  open();
  dialogs.expectOpenFile(copy("children_typed.qns"));
  window->files().openSurvey();
  Settle();
  const std::vector<QStringList> typed = comparedRows();
  ASSERT_FALSE(typed[0][9].isEmpty());  // a WHZ

  const struct {
    const char* file;
    int deleted;
  } fixtures[] = {{"children.rec", 0},          {"calc_children.dbf", 0},
                  {"shapelib_children.dbf", 1}, {"phone_comma_bom.csv", 0},
                  {"phone_groups.csv", 0},      {"desktop_semicolon_1252.csv", 0}};
  bool first = true;
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.file);
    const QString source = copy(f.file);
    const QByteArray bytes = ReadBytes(source);
    // Importing again asks about the unsaved import first.
    if (!first) dialogs.expectAsk("The data have been changed", Dialogs::Answer::No);
    first = false;
    import(source, true,
           {f.deleted > 0 ? "6 records read.\n1 records of the file are marked as deleted"
                          : "6 records read.\nEvery value was converted."});
    EXPECT_TRUE(dialogs.remaining().isEmpty());
    EXPECT_TRUE(window->windowTitle().endsWith("(6 records)"))
        << window->windowTitle().toStdString();
    EXPECT_EQ(comparedRows(), typed);
    bool region = false;
    for (int c = kFirstUserColumn; c < window->table().columnCount(); ++c)
      region = region || cell(c, 0).toUpper().endsWith("REGION");
    EXPECT_TRUE(region);
    // A new survey without a file, unsaved; the source is never written.
    EXPECT_TRUE(window->document().fileName.isEmpty());
    EXPECT_TRUE(window->unsaved());
    EXPECT_EQ(ReadBytes(source), bytes);
  }
  dialogs.expectAsk("The data have been changed", Dialogs::Answer::No).expectOpenFile(std::nullopt);
  action("actionImport")->trigger();
  Settle();
  SaveScreenshot(window, "survey_imported");
}

TEST_F(ImportInWindow, SaveAfterImportAsksForANameAndLeavesTheSourceAlone) {
  open();
  const QString source = copy("calc_children.dbf");
  const QByteArray bytes = ReadBytes(source);
  QStringList captions;
  QObject::connect(window, &QWidget::windowTitleChanged, window,
                   [&captions](const QString& title) { captions << title; });
  import(source);
  // The conversion showed its progress; the normal caption is back.
  EXPECT_TRUE(captions.contains("Importing line: 1"));
  EXPECT_EQ(window->windowTitle(), "Nutritional Survey  (6 records)");
  const QString saved = folder.file("imported.qns");
  dialogs.expectSaveFile(saved);
  ASSERT_TRUE(window->files().save());
  EXPECT_EQ(window->document().fileName, saved);
  EXPECT_FALSE(window->unsaved());
  EXPECT_EQ(ReadBytes(source), bytes);
  EXPECT_FALSE(QFileInfo::exists(folder.file("calc_children.bak")));
  Survey back;
  ASSERT_TRUE(ReadSurvey(saved, back, window->reference()).ok);
  EXPECT_EQ(back.table.text(Id, 6), "6");
}

TEST_F(ImportInWindow, NothingChangesWhenTheImportStops) {
  open();
  enter(Sex, 1, "f");
  ASSERT_TRUE(window->unsaved());
  const struct {
    const char* what;
    QByteArray bytes;  // written as damaged.dbf; empty: the mapping window is closed
    const char* message;
  } cases[] = {
      {"mapping window closed", {}, nullptr},
      {"dBase header too short", ReadBytes(kImport + "calc_children.dbf").left(20),
       "The header of this dBase file cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.expectAsk("The data have been changed", Dialogs::Answer::No);
    if (c.bytes.isEmpty()) {
      import(copy("calc_children.dbf"), false);
    } else {
      const QString damaged = folder.file("damaged.dbf");
      WriteBytes(damaged, c.bytes);
      dialogs.expectOpenFile(damaged).expectInform(c.message);
      action("actionImport")->trigger();
      Settle();
    }
    EXPECT_TRUE(dialogs.remaining().isEmpty());
    EXPECT_EQ(cell(Sex, 1), "f");
    EXPECT_TRUE(window->unsaved());
  }
}

// What the batch tool's import writes is what the window's import and Save
// as write, byte for byte, variable labels included, under every locale a
// user may run them in.
TEST_F(ImportInWindow, TheBatchToolWritesTheWindowsFile) {
  const QByteArray previous = qgetenv("LC_ALL");
  open();
  bool first = true;
  for (const char* locale : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    qputenv("LC_ALL", locale);
    DetectRegionalFormats();  // as both programs do at start
    const QString source = copy("children.rec");
    if (!first) dialogs.expectAsk("The data have been changed", Dialogs::Answer::No);
    first = false;
    import(source);
    const QString fromWindow = folder.file("window.qns");
    QFile::remove(fromWindow);
    dialogs.expectSaveFile(fromWindow);
    ASSERT_TRUE(window->files().save());
    window->markUnsaved();

    const QString fromTool = folder.file("tool.qns");
    QFile::remove(fromTool);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MENSOR_HOME", folder.path());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(MENSOR_BIN_DIR "/mensor-survey"), {"import", source, fromTool});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const QByteArray windowBytes = ReadBytes(fromWindow);
    // The labels are the language file's.
    EXPECT_TRUE(windowBytes.contains("\nWeight (kg)\tnumeric\t" + Lang(904).toLatin1() + "\t"))
        << windowBytes.toStdString();
    EXPECT_EQ(ReadBytes(fromTool), windowBytes);
  }
  if (previous.isNull())
    qunsetenv("LC_ALL");
  else
    qputenv("LC_ALL", previous);
  DetectRegionalFormatsFrom(QLatin1Char(','), "%d.%m.%Y");
}

TEST_F(ImportInWindow, ManyFieldsAreTold) {
  QStringList names, values;
  for (int i = 1; i <= 215; ++i) {
    names << QStringLiteral("V%1").arg(i);
    values << QString::number(i);
  }
  const QString csv = folder.file("wide.csv");
  WriteBytes(csv, (names.join(',') + "\n" + values.join(',') + "\n").toLatin1());
  open();
  import(csv, true, {"more than 214 fields", "1 record read."});
  EXPECT_EQ(window->table().columnCount(), 255);
  EXPECT_EQ(cell(kFirstUserColumn + 214, 0), "V215");
}

TEST_F(ImportInWindow, TheSummaryNamesWhatCouldNotBeConverted) {
  open();
  // shapelib's file of typed words: one oedema is no answer at all.
  import(copy("shapelib_words.dbf"), true,
         {"5 records read.\n1 value could not be converted and stands as the file gives it, "
          "shown as implausible:\n  Oedema: 1 (the first: \"maybe\")"});
  EXPECT_EQ(cell(Sex, 1) + cell(Sex, 2) + cell(Sex, 3) + cell(Sex, 4) + cell(Sex, 5), "mffmf");
  EXPECT_EQ(cell(Oedema, 1) + cell(Oedema, 2) + cell(Oedema, 3) + cell(Oedema, 4), "ynyn");
  EXPECT_EQ(cell(Oedema, 5), "maybe");
  const TextTableModel* model = grid()->textModel();
  EXPECT_EQ(model->data(model->cellIndex(Oedema, 5), Qt::BackgroundRole).value<QBrush>().color(),
            kImplausibleColour);
  EXPECT_EQ(cell(SurveyDate, 1), "12.03.2004");
  SaveScreenshot(window, "survey_imported_words");

  // A damaged dBase file: what was read, and what is missing.
  QByteArray cut = ReadBytes(kImport + "calc_children.dbf");
  cut.chop(30);
  const QString damaged = folder.file("cut.dbf");
  WriteBytes(damaged, cut);
  dialogs.expectAsk("The data have been changed", Dialogs::Answer::No);
  import(damaged, true,
         {"5 records read.\n1 records of the damaged file were skipped.\nThe file is damaged: "
          "the header counts 6 records, the file ends after 5."});
  EXPECT_TRUE(window->windowTitle().endsWith("(5 records)")) << window->windowTitle().toStdString();
}

// `mensor-survey import` with the same source and mapping writes the file
// the window's import writes with Save as, byte for byte.
TEST_F(ImportInWindow, TheToolWritesTheSameSurvey) {
  QTemporaryDir home;
  for (const char* file : {"mensor_qor2005.dat", "language.dat"})
    ASSERT_TRUE(QFile::copy(folder.file(file), home.filePath(file)));
  const struct {
    const char* file;
    std::vector<int> emptied;  // mapping rows taken away
    QStringList map;           // the same for the tool
  } cases[] = {
      {"children.rec", {}, {}},
      {"children.rec", {12, 13}, {"--map", "Height (cm)=", "--map", "MUAC (cm)="}},
      {"calc_children.dbf", {}, {}},
      {"shapelib_children.dbf", {}, {}},
      {"shapelib_words.dbf", {}, {}},
      {"handwritten.rec", {}, {}},
      {"phone_groups.csv", {}, {}},
      {"desktop_semicolon_1252.csv", {}, {}},
  };
  open();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.map.isEmpty() ? "" : " mapped"));
    ++n;
    const QString source = copy(c.file);
    import(source, true, {"records read."}, c.emptied);
    const QString fromWindow = folder.file(QStringLiteral("window%1.qns").arg(n));
    dialogs.expectSaveFile(fromWindow);
    ASSERT_TRUE(window->files().save());

    const QString fromTool = home.filePath(QStringLiteral("tool%1.qns").arg(n));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MENSOR_HOME", home.path());
    env.insert("LC_ALL", "de_DE.UTF-8");  // the window's "," and day.month.year
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(MENSOR_BIN_DIR "/mensor-survey"),
               QStringList{"import"} + c.map + QStringList{source, fromTool});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QByteArray windowBytes = ReadBytes(fromWindow);
    ASSERT_FALSE(windowBytes.isEmpty());
    EXPECT_EQ(ReadBytes(fromTool), windowBytes);
  }
}

}  // namespace
}  // namespace survey_ui_test
