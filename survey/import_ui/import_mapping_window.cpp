/*
 * Builds a modal dialog that pairs survey columns with fields of the import file and hands back
 * the pairs the user accepted. AskImportMapping runs it: the constructor fills one combo box per
 * column, preset from ProposeImportMapping, and after OK mapping() reads the boxes back in the
 * same row order. The item data of a box entry is the field index, or -1 for no field.
 */
#include "survey/import_ui/import_mapping_window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "common/language_entries.h"
#include "common/ui/form_captions.h"
#include "ui_import_mapping_window.h"

ImportMappingWindow::ImportMappingWindow(const std::vector<ImportField>& fields,
                                         const QString& sourcePath, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ImportMappingWindow>()) {
  ui_->setupUi(this);
  ApplyFormCaptions(this, "ImportMappingWindow");
  // setupUi has to come first, because FormCreate writes into the widgets and the layout it
  // creates.
  FormCreate(fields, sourcePath);
  connect(ui_->BitBtn1, &QPushButton::clicked, this, &ImportMappingWindow::BitBtn1Click);
}

ImportMappingWindow::~ImportMappingWindow() = default;

void ImportMappingWindow::FormCreate(const std::vector<ImportField>& fields,
                                     const QString& sourcePath) {
  ui_->headline->setText(LangOr(LangText::ImportHeadline));
  const QString suffix = QFileInfo(sourcePath).suffix().toLower();
  ui_->fileCaption->setText(QLatin1Char('.') + suffix + QLatin1String(" file"));

  const ImportMapping proposed = ProposeImportMapping(fields);
  for (int row = 0; row < kImportMappingRows; ++row) {
    const ImportMappingRow& r = kImportMappingTable[static_cast<size_t>(row)];
    auto* name = new QLabel(QString::fromLatin1(r.shown), this);
    name->setObjectName(QStringLiteral("surveyName%1").arg(row + 1));
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("fieldName%1").arg(row + 1));
    box->setMinimumWidth(200);
    // The empty entry leaves the survey column without a field.
    box->addItem(QString(), -1);
    for (size_t f = 0; f < fields.size(); ++f) box->addItem(fields[f].name, static_cast<int>(f));
    // The empty entry sits at index 0, so a proposal moves up by one: -1 selects the empty entry,
    // field 3 selects index 4.
    box->setCurrentIndex(proposed[static_cast<size_t>(row)] + 1);
    name->setBuddy(box);
    ui_->rows->addWidget(name, row + 1, 0);
    ui_->rows->addWidget(box, row + 1, 1);
    // The dialog is the parent of the boxes and deletes them; this vector only points to them.
    fieldBoxes_.push_back(box);
  }
}

ImportMapping ImportMappingWindow::mapping() const {
  ImportMapping m;
  // Reading the item data rather than the shown name keeps two fields of the same name apart.
  for (size_t row = 0; row < fieldBoxes_.size(); ++row)
    m[row] = fieldBoxes_[row]->currentData().toInt();
  return m;
}

void ImportMappingWindow::BitBtn1Click() { accept(); }

std::optional<ImportMapping> AskImportMapping(const std::vector<ImportField>& fields,
                                              const QString& sourcePath, QWidget* parent) {
  ImportMappingWindow window(fields, sourcePath, parent);
  if (window.exec() != QDialog::Accepted) return std::nullopt;
  return window.mapping();
}
