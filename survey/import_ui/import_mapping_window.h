// The mapping window of the survey import: the file's fields beside the
// survey's standard columns, each with the automatic proposal, for the
// user to change. OK gives the mapping; closing the window otherwise
// cancels the import.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "survey/survey_import.h"

class QComboBox;

namespace Ui {
class ImportMappingWindow;
}

class ImportMappingWindow : public QDialog {
  Q_OBJECT

 public:
  // `sourcePath` gives the caption of the file's side (".rec file").
  ImportMappingWindow(const std::vector<ImportField>& fields, const QString& sourcePath,
                      QWidget* parent = nullptr);
  ~ImportMappingWindow() override;

  // The rows as they stand: per row, the field chosen, or -1.
  ImportMapping mapping() const;

  // The OK button.
  void BitBtn1Click();

 private:
  void FormCreate(const std::vector<ImportField>& fields, const QString& sourcePath);

  std::unique_ptr<Ui::ImportMappingWindow> ui_;
  std::vector<QComboBox*> fieldBoxes_;
};

// Shows the mapping window until it is closed: the mapping when OK was
// pressed, nothing when it was closed otherwise.
std::optional<ImportMapping> AskImportMapping(const std::vector<ImportField>& fields,
                                              const QString& sourcePath, QWidget* parent = nullptr);
