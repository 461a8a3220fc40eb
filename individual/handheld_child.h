// child.tmp, the one child the hand-held program returns: an XML data set
// read line by line without an XML parser.
//
// A value is found by its opening tag (<ChildID>) somewhere in a line: it is
// the text after the tag up to the first "</" after it, or the rest of the
// line when there is none (notes, <Info>, may go on over the following lines
// up to their "</"). Entities (&amp; and the others, &#n;) are decoded.
// The child's own elements are looked up outside the visit blocks, each
// from the top: <ChildID>, <FirstName>, <LastName>, <BirthDate>, <Sex>,
// <Info>, <mHeight>, <mWeight>, <fHeight>, <fWeight>. A visit block starts
// at a line holding <GrowthData> and takes the lines after it up to the one
// holding </GrowthData>; its elements are looked up in its first 100 lines.
// A line holding </NewDataSet> outside a block ends the data set. A missing
// element gives an empty value.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "individual/child_record.h"

struct HandheldChild {
  // Sex "m" when <Sex> is "TRUE" in any case, else "f". The birth date and
  // the visit dates are the first 10 characters of the value (year, month,
  // day) converted to the regional order, as text. Parental values that are
  // missing, unreadable or not positive are 0. Visits in file order, as
  // many as there are blocks: fields 1, 3 to 10 and 20 to 31 filled
  // (<Recumbent> "TRUE" gives "l", else "h"; the milestones "y" or "n").
  ChildRecord child;
  struct Problem {
    int line = 0;  // from 1
    QString text;
  };
  // What the user should check: dates that do not read as dates, a file
  // that is not UTF-8 or ends before the data set does, a block too long.
  std::vector<Problem> problems;
  // The file held at least one of the child's elements or a visit block.
  bool holdsChild = false;
};

// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise (a problem
// says so). Uses and restores FileDateOrder.
HandheldChild ReadHandheldChild(const QByteArray& bytes);
