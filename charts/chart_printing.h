// Putting a chart window's picture on paper: the default printer, or, on a
// machine without one, a PDF page in the program folder. Shared by the
// growth chart and the motor-milestone chart.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QPaintDevice;

struct ChartPrintResult {
  enum class Outcome {
    Printed,     // drawn on the printer (or the test's device)
    PdfWritten,  // no printer: drawn into pdfPath
    PdfFailed,   // no printer, and pdfPath could not be written
  };
  Outcome outcome = Outcome::Printed;
  QString pdfPath;
};

// Draws the page through `draw` on `device` when one is given (tests: a
// device of their own, or nullptr for "no printer"), else on the default
// printer at high resolution, else into ProgramDirectory + pdfName (A4,
// 600 dpi, 5 mm margins). `docName` names the print job and the PDF. The
// caller tells the user what became of it.
ChartPrintResult PrintChartPage(const QString& docName, const QString& pdfName,
                                std::optional<QPaintDevice*> device,
                                const std::function<bool(QPaintDevice*)>& draw);
