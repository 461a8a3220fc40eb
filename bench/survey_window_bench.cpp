// The survey window with a survey of 10,000 children: opening the file into
// the window, one keystroke in a cell (the row, its flag and the panel
// recomputed), and the standard report from the click to the file written;
// and a keystroke's cost in a small and a large survey.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/regional.h"
#include "common/settings.h"
#include "engine/reference_table.h"
#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "survey/ui/survey_grid.h"
#include "survey/ui/survey_window.h"

namespace {

using namespace SurveyColumn;

constexpr int kChildren = 10000;
const QDate kToday(2006, 2, 17);

// Always gives the same file to an open dialog; refuses everything else.
class OpenDialog : public Dialogs::Provider {
 public:
  QString file;
  Dialogs::Answer ask(const QString&, Dialogs::Buttons buttons, Dialogs::Icon,
                      const QString&) override {
    return Dialogs::RefusingAnswer(buttons);
  }
  void inform(const QString&, Dialogs::Icon, const QString&) override {}
  std::optional<QString> askText(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> askOpenFileName(const QString&, const QString&, const QString&) override {
    return file;
  }
  std::optional<QString> askSaveFileName(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
};

struct Setup {
  QTemporaryDir folder;
  OpenDialog dialogs;
  QString survey;
};

QString WriteSurvey(int children, const QString& name);

// The program folder with a survey file of 10,000 children, written once.
Setup& Prepare() {
  static Setup* setup = [] {
    auto* s = new Setup;
    SetTodayForTesting(kToday);
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    LoadReferenceTableFrom(MENSOR_BIN_DIR "/mensor_qor2005.dat", ReferenceTable);
    ProgramDirectory = s->folder.path() + "/";
    // The spreadsheet program: a script that ends at once.
    const QString soffice = ProgramDirectory + "soffice";
    QFile script(soffice);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    Settings.word_processor_path = soffice;

    s->survey = WriteSurvey(kChildren, "survey.qns");
    s->dialogs.file = s->survey;
    Dialogs::SetProvider(&s->dialogs);
    return s;
  }();
  return *setup;
}

// A survey file of `children` children in 40 clusters in the program folder.
QString WriteSurvey(int children, const QString& name) {
  {
    SurveyDocument doc;
    NewSurvey(doc, kToday);
    TextTable& t = doc.survey.table;
    t.resize(t.columnCount(), children + 21);
    uint32_t random = 2005;
    auto next = [&random] { return random = random * 1103515245u + 12345u; };
    for (int r = 1; r <= children; ++r) {
      const QDate born = kToday.addDays(-static_cast<int>(next() % 1800) - 30);
      t.setText(SurveyDate, r, "17.02.2006");
      t.setText(Cluster, r, QString::number(1 + next() % 40));
      t.setText(Team, r, QString::number(1 + next() % 5));
      t.setText(Id, r, QString::number(r));
      t.setText(Household, r, QString::number(r / 3));
      t.setText(Sex, r, next() % 2 ? "m" : "f");
      t.setText(BirthDate, r, born.toString("dd.MM.yyyy"));
      const double months = born.daysTo(kToday) / 30.4375;
      t.setText(Weight, r, QString::number(3.5 + months * 0.22 + (next() % 100) / 100.0, 'f', 1));
      t.setText(Oedema, r, "n");
      t.setText(Measure, r, months < 24 ? "l" : "h");
      t.setText(Height, r, QString::number(52 + months * 1.1 + (next() % 50) / 10.0, 'f', 1));
      t.setText(Muac, r, "14.5");
    }
    doc.fileName = ProgramDirectory + name;
    QString error;
    SaveSurvey(doc, &error);
    return doc.fileName;
  }
}

// A window with the survey open.
std::unique_ptr<SurveyWindow> OpenWindow() {
  auto window = std::make_unique<SurveyWindow>();
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  QApplication::processEvents();
  window->files().openSurvey();
  QApplication::processEvents();
  return window;
}

void BM_Open10000Rows(benchmark::State& state) {
  Prepare();
  auto window = std::make_unique<SurveyWindow>();
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  QApplication::processEvents();
  for (auto _ : state) {
    window->files().openSurvey();
    QApplication::processEvents();  // the grid shows the table
  }
  if (window->table().text(Id, kChildren) != QString::number(kChildren))
    state.SkipWithError("the survey was not opened");
}
BENCHMARK(BM_Open10000Rows)->Unit(benchmark::kMillisecond);

void BM_KeystrokeIn10000Rows(benchmark::State& state) {
  Prepare();
  auto window = OpenWindow();
  SurveyGrid* grid = window->grid();
  grid->setFocus();
  grid->setCurrentCell(Weight, kChildren / 2);
  grid->edit(grid->currentIndex());
  QApplication::processEvents();
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (editor == nullptr) {
    state.SkipWithError("no cell editor");
    return;
  }
  editor->end(false);
  bool digit = true;
  for (auto _ : state) {
    // A digit typed, then taken back: every key recomputes the row.
    QKeyEvent press(QEvent::KeyPress, digit ? Qt::Key_5 : Qt::Key_Backspace, Qt::NoModifier,
                    digit ? QStringLiteral("5") : QString());
    QApplication::sendEvent(editor, &press);
    digit = !digit;
  }
  if (window->table().text(Whz, kChildren / 2).isEmpty())
    state.SkipWithError("the row was not recomputed");
}
BENCHMARK(BM_KeystrokeIn10000Rows)->Unit(benchmark::kMillisecond);

// The time of one keystroke in the weight of the middle row, everything it
// sets off included (the row recomputed, the grid told, the columns fitted
// again), in microseconds: the median of `keys` keys.
double KeystrokeMicroseconds(const QString& file, int rows, int keys) {
  Setup& setup = Prepare();
  setup.dialogs.file = file;
  auto window = OpenWindow();
  setup.dialogs.file = setup.survey;
  SurveyGrid* grid = window->grid();
  grid->setFocus();
  grid->setCurrentCell(Weight, rows / 2);
  grid->edit(grid->currentIndex());
  QApplication::processEvents();
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (editor == nullptr || window->table().rowCount() < rows) return -1;
  editor->end(false);
  std::vector<double> times;
  bool digit = true;
  for (int k = 0; k < keys; ++k) {
    QKeyEvent press(QEvent::KeyPress, digit ? Qt::Key_5 : Qt::Key_Backspace, Qt::NoModifier,
                    digit ? QStringLiteral("5") : QString());
    const auto start = std::chrono::steady_clock::now();
    QApplication::sendEvent(editor, &press);
    QApplication::processEvents();
    times.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    digit = !digit;
  }
  if (window->table().text(Whz, rows / 2).isEmpty()) return -1;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A keystroke in a survey of 1,000 and of 100,000 children, in one run:
// "ratio" (large against small) stays near 1 when a key's cost does not
// grow with the table.
void BM_KeystrokeCostAgainstTableSize(benchmark::State& state) {
  Prepare();
  static const QString small = WriteSurvey(1000, "small.qns");
  static const QString large = WriteSurvey(100000, "large.qns");
  double smallUs = 0, largeUs = 0;
  for (auto _ : state) {
    smallUs = KeystrokeMicroseconds(small, 1000, 201);
    largeUs = KeystrokeMicroseconds(large, 100000, 201);
  }
  if (smallUs <= 0 || largeUs <= 0) {
    state.SkipWithError("no cell editor, or the row was not recomputed");
    return;
  }
  state.counters["key_us_1000_rows"] = smallUs;
  state.counters["key_us_100000_rows"] = largeUs;
  state.counters["ratio"] = largeUs / smallUs;
}
BENCHMARK(BM_KeystrokeCostAgainstTableSize)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StandardReportOf10000Rows(benchmark::State& state) {
  Prepare();
  auto window = OpenWindow();
  for (auto _ : state) window->writeReport(false);
  if (QFile(ProgramDirectory + "Mensor_db.txt").size() < 1000)
    state.SkipWithError("no report written");
}
BENCHMARK(BM_StandardReportOf10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Dialogs::SetProvider(nullptr);
  return 0;
}
