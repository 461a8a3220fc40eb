// The logic behind the archive and search windows of the individual
// assessment: what the search reads of the child database, the search
// criteria and their test, and which archived children a restore may move
// back without hiding one child behind another.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "individual/child_record.h"

// What the search reads of one record of the data file.
struct ChildSummary {
  QString family_name;  // the key line's fields as stored
  QString first_name;
  QString id;
  QString sex;         // the sex line as it stands
  QString birth_date;  // the birth line's first field, in the regional order

  ChildKey key() const { return MakeChildKey(family_name, first_name, id); }
};

// Every record of mensor_data_qor.dat in file order. Sets FileDateOrder from
// the file's first line. Reads only. On failure `error` (may be null) gets a
// text naming the file and the result is empty.
std::vector<ChildSummary> ScanChildren(QString* error);
// The same on the bytes of a data file.
std::vector<ChildSummary> SummariesOf(const QByteArray& bytes);

struct SearchCriteria {
  enum class Sex { Girl, Boy, Either };

  QString family_name;  // a prefix, case-sensitive; empty: not in use
  QString first_name;
  Sex sex = Sex::Either;
  QString id_from;  // read as whole numbers; both empty: not in use
  QString id_to;
  bool restrict_birth = false;
  QDate birth_from;  // whole days, both included
  QDate birth_to;
};

// True when the child passes every criterion in use. A birth date that
// cannot be read does not pass a birth-date restriction.
bool MatchesSearch(const SearchCriteria& criteria, const ChildSummary& record);

// Of the archived children chosen for a restore (their keys in list order),
// those that may go back and those that stay in the archive because the
// data file already lists their key, or an earlier one of the chosen
// already takes it: a second record of a key could never be loaded.
struct RestorePlan {
  QStringList restore;
  QStringList kept;
};
RestorePlan PlanRestore(const QStringList& chosen, const QStringList& storedKeys);
