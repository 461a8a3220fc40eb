// The two documents the assessment window hands to other programs, built
// as plain text: the export of children for the spreadsheet (Mensor_Ind.txt)
// and the printed record of one child for the word processor (print.rtf).
// Language texts come from the language table, the reference name from
// ReferenceSelector. No widgets here.
#pragma once

#include <QString>
#include <vector>

#include "common/text_table.h"
#include "individual/child_record.h"
#include "individual/visit_table.h"

inline constexpr const char* kChildExportFileName = "Mensor_Ind.txt";
inline constexpr const char* kChildPrintFileName = "print.rtf";

// Entry 895, a blank and the name of the reference in use.
QString ReferenceLine();

struct ChildExport {
  bool ok = false;
  QString text;   // ReportBuffer's text: lines ending in LF
  QString error;  // names the child whose date cannot be read
};

// Mensor_Ind.txt for the children in the given order (as the child list
// shows them): a "." line, the header, one line per visit (each child's
// visits sorted by date, rows repeating a date dropped, indicators
// computed), the reference line. A TAB, CR or LF inside a text becomes a
// blank, so that every line keeps its columns. A visit date or birth date
// that cannot be read stops the export: nothing is built and the error
// names the child. The engine's shared record is left as it was.
ChildExport BuildChildExport(const std::vector<ChildRecord>& children);

// The visit table as the print shows it: a sorted copy (duplicate dates and
// rows without a date dropped, columns 11 to 15 computed); the window's own
// tables are not touched.
struct SortedVisits {
  bool sorted = false;
  QString unreadable;  // the visit date that stopped the sort
  TextTable visits;
};
SortedVisits SortedCopyOfVisits(const TextTable& visits, const TextTable& notes,
                                const VisitContext& context);

// What the print takes from the window: the labels' captions and the values
// as shown.
struct ChildPrintInput {
  QString firstNameLabel;
  QString firstName;
  QString familyNameLabel;
  QString familyName;
  QString birthLabel;  // the date-of-birth group's caption
  QString birthDate;   // regional short date
  QString sexCaption;  // of the checked radio button
};

// print.rtf without its closing brace (OpenInWordProcessor adds it): A4
// landscape, the child's data, the visit table from its header row down to
// the last row before the first one without a visit date (never past the
// table's end), the reference line. Every inserted text is RTF-escaped.
QString BuildChildPrint(const ChildPrintInput& input, const TextTable& visits);
