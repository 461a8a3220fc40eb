// The six motor milestones and what is done to their columns of a child's
// visit table: which rows the milestones window lists, storing a visit,
// carrying an achievement forward, Reset, and the colour a milestone gets
// on the windows-of-achievement chart. No widgets here.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "common/text_table.h"

inline constexpr int kMilestoneCount = 6;
inline constexpr int kMilestoneCriteria = 19;
// Visit-table columns: the date, and milestone k's (1..6) pair.
inline constexpr int kMilestoneDateColumn = 1;
inline constexpr int AssessedColumn(int k) { return 18 + 2 * k; }  // 20, 22 .. 30
inline constexpr int ObservedColumn(int k) { return 19 + 2 * k; }  // 21, 23 .. 31

// Days per month of every age in months the milestones use.
inline constexpr double kDaysPerMonth = 30.4375000001;
// Milestones are recorded up to this age.
inline constexpr double kMilestoneMonthsLimit = 24;

struct MilestoneInfo {
  int criteria;        // criterion boxes
  int firstCriterion;  // 1-based number of its first box (mc01 ..)
  double windowEnd;    // months; the colour rule's E
};
inline constexpr std::array<MilestoneInfo, kMilestoneCount> kMilestones{{
    {2, 1, 9.4},
    {3, 3, 11.7},
    {3, 6, 13.9},
    {4, 9, 14.1},
    {4, 13, 17.4},
    {3, 17, 18.0},
}};

// The rows the milestones window lists, in order: rows 1, 2, ... up to the
// first row with an empty date. Entry i of the list is row rows[i].
struct ListedVisits {
  std::vector<int> rows;
  std::vector<QString> dates;
  // The list entry of a table row, or nullopt when the row is not listed.
  std::optional<int> entryOf(int row) const;
};
ListedVisits ListVisits(const TextTable& visits);

// Age in days of a visit row from its date, or nullopt when the date does
// not read (or the birth is unknown, an invalid date).
std::optional<double> VisitAgeDays(const TextTable& visits, int row, const QDate& birth);

// An observed "y" spreads to every later listed row; only listed rows are
// written, and assessed columns are never filled forward. True when a cell
// changed.
bool ForwardFill(TextTable& visits, const ListedVisits& listed);

// The boxes of one milestone as the window shows them.
struct MilestoneState {
  bool assessed = false;
  bool observed = false;
};
using MilestoneStates = std::array<MilestoneState, kMilestoneCount>;

// What a listed row stores: "y"/"n" from each milestone's boxes.
MilestoneStates StatesOfRow(const TextTable& visits, int row);
// Writes the states into the row, then fills forward. True when a cell
// changed.
bool StoreVisit(TextTable& visits, const ListedVisits& listed, int row,
                const MilestoneStates& states);
// Milestone k (1..6) not observed at `row` and every row above it. True
// when a cell changed.
bool ResetMilestone(TextTable& visits, int k, int row);

// --- The chart's colour rule ----------------------------------------------------

enum class MilestoneColour { Grey, Blue, Red, Green, Lime, Rose };

// A visit before the shown one, as its row stores it.
struct EarlierVisit {
  double months = 0;
  QString observed;
  QString assessed;
};

// The colour of a milestone with window end `windowEnd` at a visit of
// `months`, from the shown boxes and the earlier visits, the most recent
// first (row − 1 down to row 1).
MilestoneColour ColourOf(double windowEnd, double months, const MilestoneState& shown,
                         const std::vector<EarlierVisit>& earlier);

// The earlier visits of milestone k from the table: rows row − 1 down to 1;
// a row whose date does not read is skipped.
std::vector<EarlierVisit> EarlierVisits(const TextTable& visits, int k, int row,
                                        const QDate& birth);
