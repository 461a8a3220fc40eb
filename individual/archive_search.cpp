/*
 * Turns the child database into short summaries, tests a summary against search criteria, and
 * sorts chosen keys into those to restore and those already stored. ScanChildren reads the file
 * and hands its bytes to SummariesOf, which also resets the global FileDateOrder. MatchesSearch
 * and PlanRestore work only on what they are passed and read no file.
 */
#include "individual/archive_search.h"

#include <QSet>

#include "common/cp1252.h"
#include "common/files.h"
#include "common/regional.h"
#include "common/text.h"
#include "individual/child_database.h"
#include "individual/child_file.h"

// A failed read and a file without children both return an empty list; only a non-empty *error
// tells them apart.
std::vector<ChildSummary> ScanChildren(QString* error) {
  if (error) error->clear();
  QByteArray bytes;
  try {
    bytes = ReadWholeFile(ChildDatabase::DataPath());
  } catch (const IoError& e) {
    if (error) {
      *error = QStringLiteral("The children could not be searched in %1.\n\n%2")
                   .arg(ChildDatabase::DataPath(), QString::fromStdString(e.what()));
    }
    return {};
  }
  return SummariesOf(bytes);
}

std::vector<ChildSummary> SummariesOf(const QByteArray& fileBytes) {
  // Record spans are offsets into this converted copy, so they must not be applied to fileBytes.
  const QByteArray bytes = ChildFile::OwnForm(fileBytes).bytes;
  const ChildFile::Layout layout = ChildFile::Scan(bytes, ChildFile::Kind::Data);
  // Cleared when the file has no order line, so that the order of a file read earlier does not
  // carry over.
  FileDateOrder = layout.hasOrderLine ? layout.orderLine : QString();
  std::vector<ChildSummary> children;
  children.reserve(layout.records.size());
  for (const ChildFile::RecordSpan& record : layout.records) {
    const ChildFile::KeyFields key = ChildFile::ReadKey(bytes, record);
    ChildSummary child;
    child.family_name = FromCp1252(key.family_name);
    child.first_name = FromCp1252(key.first_name);
    child.id = FromCp1252(key.id);
    qsizetype pos = record.begin;
    ChildFile::NextLine(bytes, &pos, record.end);  // separator
    ChildFile::NextLine(bytes, &pos, record.end);  // key
    child.sex = FromCp1252(ChildFile::NextLine(bytes, &pos, record.end));
    const QByteArray birth = ChildFile::NextLine(bytes, &pos, record.end);
    const qsizetype tab = birth.indexOf('\t');
    child.birth_date = ChildFile::ConvertStoredDate(FromCp1252(tab < 0 ? birth : birth.left(tab)));
    children.push_back(std::move(child));
  }
  return children;
}

bool MatchesSearch(const SearchCriteria& criteria, const ChildSummary& record) {
  if (criteria.restrict_birth) {
    // Both limits are inclusive, and a birth date that cannot be read never matches.
    const std::optional<QDate> birth = ReadVisitDate(record.birth_date);
    if (!birth || *birth < criteria.birth_from || *birth > criteria.birth_to) return false;
  }
  switch (criteria.sex) {
    case SearchCriteria::Sex::Girl:
      if (record.sex != QLatin1String("f")) return false;
      break;
    case SearchCriteria::Sex::Boy:
      if (record.sex != QLatin1String("m")) return false;
      break;
    case SearchCriteria::Sex::Either:
      break;
  }
  if (!criteria.family_name.isEmpty() && !record.family_name.startsWith(criteria.family_name))
    return false;
  if (!criteria.first_name.isEmpty() && !record.first_name.startsWith(criteria.first_name))
    return false;
  if (!criteria.id_from.isEmpty() || !criteria.id_to.isEmpty()) {
    // Compared as numbers: 10 lies between 9 and 11, which it would not as text.
    const int id = StrToIntOrZero(record.id);
    if (id < StrToIntOrZero(criteria.id_from) || id > StrToIntOrZero(criteria.id_to)) return false;
  }
  return true;
}

RestorePlan PlanRestore(const QStringList& chosen, const QStringList& storedKeys) {
  QSet<QString> taken(storedKeys.begin(), storedKeys.end());
  RestorePlan plan;
  for (const QString& key : chosen) {
    if (taken.contains(key)) {
      plan.kept.append(key);
    } else {
      plan.restore.append(key);
      // A key chosen twice is restored once: with A stored, choosing A, B, B restores B and keeps
      // A and B.
      taken.insert(key);
    }
  }
  return plan;
}
