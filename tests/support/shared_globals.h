// Saves every shared global of the program when made and puts it back when
// destroyed, and turns the test seams (fixed today, random numbers, URL
// opener, replacement faults, missing hard links) off again, so that no
// test sees what an earlier one left behind. The GUI test main holds one
// around every test.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <array>
#include <optional>

#include "common/clock.h"
#include "common/engine_defaults.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/handover.h"
#include "common/help.h"
#include "common/language.h"
#include "common/regional.h"
#include "common/reports.h"
#include "common/settings.h"
#include "common/sorting.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"

class SharedGlobalsGuard {
 public:
  SharedGlobalsGuard()
      : calcRecord_(CalcRecord),
        referenceSelector_(ReferenceSelector),
        referenceCurves_(ReferenceCurves),
        referenceTable_(ReferenceTable),
        additionalReferenceTable_(AdditionalReferenceTable),
        languageTable_(LanguageTable),
        settings_(Settings),
        sortTable_(SortTable),
        activeModule_(ActiveModule),
        chartCode_(ChartCode),
        chartMode_(ChartMode),
        scaleFactor_(ScaleFactor),
        handheldCommand_(HandheldCommand),
        handheldUser_(HandheldUser),
        handheldPassword_(HandheldPassword),
        programDirectory_(ProgramDirectory),
        foundFilePath_(FoundFilePath),
        foundFileCount_(FoundFileCount),
        surveyFileName_(SurveyFileName),
        decimalSeparator_(RegionalDecimalSeparator),
        dateOrder_(RegionalDateOrder),
        dateSeparator_(RegionalDateSeparator),
        shortDateFormat_(RegionalShortDateFormat),
        fileDateOrder_(FileDateOrder),
        lineBuffer_(LineBuffer),
        reportBuffer_(ReportBuffer),
        hadHome_(qEnvironmentVariableIsSet("MENSOR_HOME")),
        home_(qgetenv("MENSOR_HOME")) {}

  ~SharedGlobalsGuard() {
    CalcRecord = calcRecord_;
    ReferenceSelector = referenceSelector_;
    ReferenceCurves = referenceCurves_;
    ReferenceTable = referenceTable_;
    AdditionalReferenceTable = additionalReferenceTable_;
    LanguageTable = languageTable_;
    Settings = settings_;
    SortTable = sortTable_;
    ActiveModule = activeModule_;
    ChartCode = chartCode_;
    ChartMode = chartMode_;
    ScaleFactor = scaleFactor_;
    HandheldCommand = handheldCommand_;
    HandheldUser = handheldUser_;
    HandheldPassword = handheldPassword_;
    ProgramDirectory = programDirectory_;
    FoundFilePath = foundFilePath_;
    FoundFileCount = foundFileCount_;
    SurveyFileName = surveyFileName_;
    RegionalDecimalSeparator = decimalSeparator_;
    RegionalDateOrder = dateOrder_;
    RegionalDateSeparator = dateSeparator_;
    RegionalShortDateFormat = shortDateFormat_;
    FileDateOrder = fileDateOrder_;
    LineBuffer = lineBuffer_;
    ReportBuffer = reportBuffer_;
    if (hadHome_) {
      qputenv("MENSOR_HOME", home_);
    } else {
      qunsetenv("MENSOR_HOME");
    }
    SetTodayForTesting(std::nullopt);
    SetRandomForTesting(nullptr);
    SetUrlOpenerForTesting(nullptr);
    SetReplacementFaultForTesting({});
    SetHardLinksUnavailableForTesting(false);
  }

  SharedGlobalsGuard(const SharedGlobalsGuard&) = delete;
  SharedGlobalsGuard& operator=(const SharedGlobalsGuard&) = delete;

 private:
  CalcRecordData calcRecord_;
  char referenceSelector_;
  ReferenceCurvesData referenceCurves_;
  ReferenceTableData referenceTable_;
  AdditionalReferenceTableData additionalReferenceTable_;
  std::array<QString, kLanguageEntries + 1> languageTable_;
  SettingsData settings_;
  SortTableData sortTable_;
  QString activeModule_;
  QString chartCode_;
  QString chartMode_;
  int scaleFactor_;
  QString handheldCommand_;
  QString handheldUser_;
  QString handheldPassword_;
  QString programDirectory_;
  QString foundFilePath_;
  int foundFileCount_;
  QString surveyFileName_;
  QChar decimalSeparator_;
  QString dateOrder_;
  QString dateSeparator_;
  QString shortDateFormat_;
  QString fileDateOrder_;
  QString lineBuffer_;
  QString reportBuffer_;
  bool hadHome_;
  QByteArray home_;
};
