// The forms' captions come from the language file: each row of the caption
// table is the caption its .ui file designs, the shipped language file
// gives that caption, and a window shows what the file's line says.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QXmlStreamReader>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "calculator/calculator_window.h"
#include "charts/growth_chart_window.h"
#include "common/cp1252.h"
#include "common/dialogs.h"
#include "common/handover.h"
#include "common/help_texts.h"
#include "common/language_entries.h"
#include "common/qstring_print.h"
#include "common/survey_texts.h"
#include "common/tool_texts.h"
#include "common/ui/form_captions.h"
#include "common/ui/handheld_user_window.h"
#include "engine/indicators.h"
#include "gui_support.h"
#include "individual/ui/assessment_window.h"
#include "language_file.h"
#include "survey/import_ui/import_mapping_window.h"
#include "survey/ui/survey_window.h"

namespace {

// Checks the kFormCaptions table from two sides. ReadForms parses the .ui files into a map, which
// the first test compares with the table and with the shipped language file. The fixture then
// replaces the captions' lines in the test folder's language file with marks made from the entry
// numbers and starts the program; the second test opens the windows and has Expect look for the
// marks. KindName serves both halves: the same property name finds a caption in the XML and on the
// live object, except for tab titles, which Shown reads from the tab widget.
const char* KindName(FormCaption::Kind kind) {
  switch (kind) {
    case FormCaption::Text:
      return "text";
    case FormCaption::Title:
      return "title";
    case FormCaption::TabTitle:
      return "title";
    case FormCaption::WindowTitle:
      break;
  }
  return "windowTitle";
}

// The designed captions of every form: form class -> object -> property ->
// text, read from the .ui files of the sources.
using Designed = std::map<QString, std::map<QString, std::map<QString, QString>>>;

// Walks each .ui file as a stream of tags and keeps two pieces of context, the open widgets and
// the open property, so that a string element can be filed under both. A string outside a property
// or outside the widgets is ignored.
Designed ReadForms() {
  Designed forms;
  QDirIterator it(QStringLiteral(MENSOR_SOURCE_DIR), {QStringLiteral("*.ui")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // A path with "/build" in it is passed over, so that a copy of a form in a build directory
    // cannot replace the one from the sources. A form kept under such a path would be missing from
    // the map.
    if (path.contains(QLatin1String("/build"))) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    QXmlStreamReader xml(&file);
    QString form;
    std::map<QString, std::map<QString, QString>> objects;
    QStringList widgets;  // the enclosing widgets, innermost last
    QString property;     // the property or attribute being read
    while (!xml.atEnd()) {
      xml.readNext();
      const QStringView tag = xml.name();
      if (xml.isStartElement()) {
        // Only the first class element outside the widgets names the form; a custom widget's entry
        // further down the file has a class element too and must not replace it.
        if (tag == u"class" && widgets.isEmpty() && form.isEmpty()) {
          form = xml.readElementText();
        } else if (tag == u"widget") {
          widgets << xml.attributes().value(QStringLiteral("name")).toString();
        } else if (tag == u"property" || tag == u"attribute") {
          property = xml.attributes().value(QStringLiteral("name")).toString();
        } else if (tag == u"string" && !property.isEmpty() && !widgets.isEmpty()) {
          objects[widgets.back()][property] = xml.readElementText();
        }
      } else if (xml.isEndElement()) {
        if (tag == u"widget") widgets.removeLast();
        if (tag == u"property" || tag == u"attribute") property.clear();
      }
    }
    forms[form] = objects;
  }
  return forms;
}

TEST(FormCaptions, EachRowIsTheDesignedCaptionAndTheShippedFilesLine) {
  const Designed forms = ReadForms();
  ASSERT_TRUE(LoadLanguageTable(QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat")));
  std::set<int> others;
  for (const auto& row : kLanguageEntryTable) others.insert(row.entry);
  for (const auto& row : kSurveyTextTable) others.insert(row.entry);
  for (const auto& row : kHelpTextTable) others.insert(row.entry);
  for (const auto& row : kToolTextTable) others.insert(row.entry);
  std::map<int, QString> byEntry;
  for (const FormCaption& c : kFormCaptions) {
    SCOPED_TRACE(std::string(c.form) + "." + c.object);
    const QString builtIn = QString::fromUtf8(c.builtIn);
    const auto form = forms.find(QString::fromLatin1(c.form));
    // ASSERT rather than EXPECT, because the iterator is dereferenced next and an end iterator
    // does not allow that. The first row without its form, object or property therefore ends the
    // test, while differing texts are reported for each row reached.
    ASSERT_NE(form, forms.end()) << "no form of this class";
    const auto object = form->second.find(QString::fromLatin1(c.object));
    ASSERT_NE(object, form->second.end()) << "the form has no such object";
    const auto designed = object->second.find(QString::fromLatin1(KindName(c.kind)));
    ASSERT_NE(designed, object->second.end());
    EXPECT_EQ(designed->second, builtIn);
    EXPECT_EQ(Lang(c.entry), builtIn) << "entry " << c.entry;
    EXPECT_EQ(others.count(c.entry), 0u) << "entry " << c.entry << " is read for another text";
    // Objects showing one text share an entry; another text has another.
    const auto [at, fresh] = byEntry.emplace(c.entry, builtIn);
    // emplace leaves an existing entry alone, so at holds the text of the first row with this
    // number, and a later row must agree with it.
    if (!fresh) {
      EXPECT_EQ(at->second, builtIn) << "entry " << c.entry;
    }
  }
  // The reverse direction: were entries 10 and 11 both "Close", the second insert would fail and
  // be reported. Together with the check above, entries and texts pair off one to one.
  std::set<QString> texts;
  for (const auto& [entry, text] : byEntry)
    EXPECT_TRUE(texts.insert(text).second) << "\"" << text.toStdString() << "\" has two entries";
}

// The caption an object shows, as the row says where it stands.
QString Shown(QObject* object, FormCaption::Kind kind) {
  if (kind != FormCaption::TabTitle) return object->property(KindName(kind)).toString();
  auto* page = qobject_cast<QWidget*>(object);
  // The page is not a direct child of the QTabWidget, which keeps its pages in a stack of its own,
  // so the search climbs the parents until a tab widget turns up. An object that is no widget
  // starts with null and skips the loop.
  for (QWidget* holder = page ? page->parentWidget() : nullptr; holder != nullptr;
       holder = holder->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(holder)) return tabs->tabText(tabs->indexOf(page));
  return QStringLiteral("(not a tab page)");
}

// The entry's own mark, "[1345]", in place of every caption's text.
QString Mark(int entry) { return QStringLiteral("[%1]").arg(entry); }

class FormCaptionsShown : public ::testing::Test {
 protected:
  // A fatal failure in here skips the test body, so no window is opened on a half-written file.
  void SetUp() override {
    QFile file(folder.file("language.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    for (const FormCaption& c : kFormCaptions) {
      bytes = WithEntryLine(bytes, c.entry, ToCp1252(Mark(c.entry)));
      ASSERT_FALSE(bytes.isEmpty()) << c.entry;
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // Started only once the marked file is written and closed, so that the texts the program loads
    // can be the marks.
    ASSERT_TRUE(StartProgram("/nonexistent").ok);
  }
  void TearDown() override { CloseAllWindows(); }

  // Every row of `form` against what `window` shows.
  void Expect(QWidget* window, const char* form) {
    ASSERT_NE(window, nullptr) << form;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << form;
    for (const FormCaption& c : kFormCaptions) {
      if (std::string_view(c.form) != form) continue;
      // findChild looks at descendants only, so a row for the window's own title needs the name
      // test first.
      QObject* object = window->objectName() == QLatin1String(c.object)
                            ? window
                            : window->findChild<QObject*>(QLatin1String(c.object));
      ASSERT_NE(object, nullptr) << form << "." << c.object;
      EXPECT_EQ(Shown(object, c.kind), Mark(c.entry)) << form << "." << c.object;
    }
    SaveScreenshot(window, QStringLiteral("form_captions_") + QLatin1String(form));
    seen.insert(form);
  }

  TestProgramFolder folder;
  std::set<std::string> seen;
};

TEST_F(FormCaptionsShown, EveryWindowShowsItsCaptionsFromTheLanguageFile) {
  Expect(new MainMenu, "MainMenu");
  Expect(new CalculatorWindow, "CalculatorWindow");
  Expect(new HandheldUserWindow, "HandheldUserWindow");
  ChartRequest request;
  request.reference = kReferenceGrowthStandard;
  request.record = CalcRecord;
  request.activeModule = ActiveModule;
  request.code = QStringLiteral("WA");
  request.mode = QStringLiteral("calc");
  Expect(new GrowthChartWindow(request), "GrowthChartWindow");

  auto* assessment = new AssessmentWindow;
  Expect(assessment, "AssessmentWindow");
  // Returns a step to be run later, so the inner lambda copies both pointers; the names passed are
  // literals and stay valid. When no action has the name, the step does nothing.
  auto trigger = [assessment](const char* name) {
    return [assessment, name] {
      if (auto* a = assessment->findChild<QAction*>(QLatin1String(name))) a->trigger();
    };
  };
  Expect(OpenedWindow("ArchiveWindow", trigger("RestoreFromArchive")), "ArchiveWindow");
  Expect(OpenedWindow("SearchWindow",
                      [assessment] { FindChild<QPushButton>(assessment, "Search")->click(); }),
         "SearchWindow");
  Expect(OpenedWindow("AssessmentOptionsWindow", trigger("Options1")), "AssessmentOptionsWindow");
  QWidget* milestones = OpenedWindow("MilestonesWindow", trigger("MotorMilestones1"));
  Expect(milestones, "MilestonesWindow");
  // The null check in Expect ends only Expect itself, so the pointer must be tested again before a
  // button is looked up in it.
  if (milestones)
    Expect(OpenedWindow("MilestoneChartWindow",
                        [milestones] { FindChild<QPushButton>(milestones, "BitBtn2")->click(); }),
           "MilestoneChartWindow");

  Dialogs::ScriptedDialogs dialogs;
  // The results page of an empty survey says that there is nothing to draw.
  dialogs.expectInform(QStringLiteral("Too few children"));
  auto* survey = new SurveyWindow;
  Expect(survey, "SurveyWindow");
  Expect(OpenedWindow("SurveyFilterWindow",
                      [survey] { FindChild<QPushButton>(survey, "buttonFilter")->click(); }),
         "SurveyFilterWindow");
  Expect(OpenedWindow("SurveyOptionsWindow",
                      [survey] { FindChild<QAction>(survey, "actionOptions")->trigger(); }),
         "SurveyOptionsWindow");
  std::vector<ImportField> fields;
  for (const char* name : {"SURVDATE", "CLUSTER", "SEX", "BIRTHDAT", "WEIGHT"})
    fields.push_back({QString::fromLatin1(name), 1, 6});
  Expect(new ImportMappingWindow(fields, QStringLiteral("KIDS.REC")), "ImportMappingWindow");

  // No form of the table is left unopened.
  for (const FormCaption& c : kFormCaptions) EXPECT_EQ(seen.count(c.form), 1u) << c.form;
}

}  // namespace
