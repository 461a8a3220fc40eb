/*
 * Keeps the "y" and "n" cells of the milestone columns consistent from visit to visit and derives
 * the chart's colours from them. ListVisits fixes which rows count; StoreVisit writes one of them
 * and lets ForwardFill carry achievements down. For the chart, EarlierVisits collects the rows
 * above a visit and ColourOf weighs them against the shown boxes. The table is the only lasting
 * state, so a list must be made anew when rows or dates change.
 */
#include "milestones/milestone_visits.h"

#include <QStringList>

#include "common/regional.h"

namespace {

const QString kYes = QStringLiteral("y");
const QString kNo = QStringLiteral("n");

// Equal text is not written again, so the result tells callers whether the cell really changed.
bool Write(TextTable& visits, int column, int row, const QString& text) {
  if (visits.textView(column, row) == text) return false;
  visits.setText(column, row, text);
  return true;
}

}  // namespace

std::optional<int> ListedVisits::entryOf(int row) const {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == row) return static_cast<int>(i);
  return std::nullopt;
}

// Only an empty date ends the list; an unreadable one is still listed. With dates in rows 1, 2 and
// 4, the list is 1, 2.
ListedVisits ListVisits(const TextTable& visits) {
  ListedVisits listed;
  for (int r = 1; r < visits.rowCount(); ++r) {
    const QString date = visits.text(kMilestoneDateColumn, r);
    if (date.isEmpty()) break;
    listed.rows.push_back(r);
    listed.dates.push_back(date);
  }
  return listed;
}

std::optional<double> VisitAgeDays(const TextTable& visits, int row, const QDate& birth) {
  if (!birth.isValid()) return std::nullopt;
  const std::optional<QDate> date = ReadVisitDate(visits.text(kMilestoneDateColumn, row));
  if (!date) return std::nullopt;
  return static_cast<double>(birth.daysTo(*date));
}

// One pass from the top is enough, since each row is filled before it is read as the source for
// the next: a "y" in row 2 of 5 reaches rows 3, 4 and 5, replacing any "n".
bool ForwardFill(TextTable& visits, const ListedVisits& listed) {
  bool changed = false;
  // The listed rows are contiguous from row 1, so "the next visit" is the
  // next listed row; nothing below the list is touched.
  for (size_t i = 0; i + 1 < listed.rows.size(); ++i) {
    for (int k = 1; k <= kMilestoneCount; ++k) {
      if (visits.textView(ObservedColumn(k), listed.rows[i]) == kYes)
        changed |= Write(visits, ObservedColumn(k), listed.rows[i + 1], kYes);
    }
  }
  return changed;
}

MilestoneStates StatesOfRow(const TextTable& visits, int row) {
  MilestoneStates states;
  for (int k = 1; k <= kMilestoneCount; ++k) {
    states[k - 1].assessed = visits.textView(AssessedColumn(k), row) == kYes;
    states[k - 1].observed = visits.textView(ObservedColumn(k), row) == kYes;
  }
  return states;
}

bool StoreVisit(TextTable& visits, const ListedVisits& listed, int row,
                const MilestoneStates& states) {
  if (!listed.entryOf(row)) return false;
  // Compared as a whole: the fill may put back what the row's boxes took
  // away, which is no change.
  auto milestoneCells = [&] {
    // Columns 20 to 31 of all listed rows, because the fill can change rows below the stored one.
    // An empty cell that becomes "n" counts as a change.
    QStringList cells;
    for (const int r : listed.rows)
      for (int c = AssessedColumn(1); c <= ObservedColumn(kMilestoneCount); ++c)
        cells << visits.text(c, r);
    return cells;
  };
  const QStringList before = milestoneCells();
  for (int k = 1; k <= kMilestoneCount; ++k) {
    Write(visits, AssessedColumn(k), row, states[k - 1].assessed ? kYes : kNo);
    Write(visits, ObservedColumn(k), row, states[k - 1].observed ? kYes : kNo);
  }
  ForwardFill(visits, listed);
  return milestoneCells() != before;
}

// The rows above must be cleared too, or the next ForwardFill would bring an earlier "y" back
// down. Rows below keep their values.
bool ResetMilestone(TextTable& visits, int k, int row) {
  bool changed = false;
  for (int r = row; r >= 1; --r) changed |= Write(visits, ObservedColumn(k), r, kNo);
  return changed;
}

MilestoneColour ColourOf(double windowEnd, double months, const MilestoneState& shown,
                         const std::vector<EarlierVisit>& earlier) {
  const double e = windowEnd;
  if (shown.observed) {
    // At exactly the window end an observed milestone is still Green, while an assessed,
    // unobserved one is already Red. With end 9.4, observed at 10 months is Lime after an "n" at
    // 9.8, but Green if the only "n" was at 9.0.
    if (months > e) {
      for (const EarlierVisit& v : earlier)
        if (v.observed == kNo && v.months > e) return MilestoneColour::Lime;
    }
    return MilestoneColour::Green;
  }
  if (shown.assessed) return months >= e ? MilestoneColour::Red : MilestoneColour::Blue;
  // Every matching earlier visit overrides the one before it in this order,
  // so the oldest matching visit decides.
  MilestoneColour colour = MilestoneColour::Grey;
  for (const EarlierVisit& v : earlier) {
    if (v.observed == kNo && v.assessed == kYes && v.months > e) colour = MilestoneColour::Rose;
    if (v.observed == kYes && v.assessed == kYes && v.months <= e) colour = MilestoneColour::Green;
  }
  return colour;
}

std::vector<EarlierVisit> EarlierVisits(const TextTable& visits, int k, int row,
                                        const QDate& birth) {
  std::vector<EarlierVisit> earlier;
  // "Earlier" goes by row position; dates are not compared. For row 1, or without a valid birth
  // date, the result is empty.
  for (int r = row - 1; r >= 1; --r) {
    const std::optional<double> days = VisitAgeDays(visits, r, birth);
    if (!days) continue;
    earlier.push_back({*days / kDaysPerMonth, visits.text(ObservedColumn(k), r),
                       visits.text(AssessedColumn(k), r)});
  }
  return earlier;
}
