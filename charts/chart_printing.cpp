/*
 * Settles on one paint target first, then calls draw exactly once, either on that device or on a
 * PDF writer. A printer or PDF writer created here lives only for the call, so draw must finish
 * painting before it returns.
 */
#include "charts/chart_printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "common/files.h"

ChartPrintResult PrintChartPage(const QString& docName, const QString& pdfName,
                                std::optional<QPaintDevice*> device,
                                const std::function<bool(QPaintDevice*)>& draw) {
  std::unique_ptr<QPrinter> printer;
  if (!device) {
    // Gives the optional a value even when no printer is found, so the dereference below holds; a
    // caller's own nullptr skips the lookup.
    device = nullptr;
    if (const QPrinterInfo info = QPrinterInfo::defaultPrinter(); !info.isNull()) {
      printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
      printer->setDocName(docName);
      device = printer.get();
    }
  }
  if (*device != nullptr) {
    draw(*device);
    return {};
  }

  ChartPrintResult result;
  result.pdfPath = ProgramDirectory + pdfName;
  QPdfWriter pdf(result.pdfPath);
  pdf.setResolution(600);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  pdf.setTitle(docName);
  // The file is opened when painting begins, so draw's result reports an unwritable path.
  result.outcome =
      draw(&pdf) ? ChartPrintResult::Outcome::PdfWritten : ChartPrintResult::Outcome::PdfFailed;
  return result;
}
