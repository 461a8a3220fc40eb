// The growth standard's tables as the build generated them, loaded once for
// the tests that compare with the engine.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <cstring>
#include <vector>

#include "engine/reference_table.h"

inline const ReferenceTableData& RealTable() {
  static ReferenceTableData table;
  static const int loaded = LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, table);
  (void)loaded;
  return table;
}

// The second file: head circumference, arm circumference and skinfolds.
inline const AdditionalReferenceTableData& RealAdditionalTable() {
  static AdditionalReferenceTableData table;
  static const int loaded = LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, table);
  (void)loaded;
  return table;
}

// Growth standard files that are not the one the build made, each with
// the checksum file beside it (null: none). Every one must be refused by
// the program and every tool, whatever the checksum file says.
struct TamperedReference {
  const char* what;
  QByteArray image;
  QByteArray checksum;
};

inline std::vector<TamperedReference> TamperedReferences() {
  QFile built(MENSOR_REFERENCE_FILE);
  if (!built.open(QIODevice::ReadOnly)) return {};
  const QByteArray image = built.readAll();
  QFile sum(MENSOR_REFERENCE_FILE ".sha256");
  if (!sum.open(QIODevice::ReadOnly)) return {};
  const QByteArray checksum = sum.readAll();
  // The doubles are little-endian, as on the machines the tests run on.
  const auto changeM = [](QByteArray bytes, int record, double factor) {
    double m;
    std::memcpy(&m, bytes.constData() + 24 * (record - 1) + 8, sizeof m);
    m *= factor;
    std::memcpy(bytes.data() + 24 * (record - 1) + 8, &m, sizeof m);
    return bytes;
  };
  QByteArray everyM = image;
  for (int n = 1; n <= kReferenceRecordCount; ++n) everyM = changeM(everyM, n, 1.1);
  // Boys' weight-for-age at day 1000: no record the known-record check knows.
  const QByteArray oneRecord = changeM(image, 1001, 1.5);
  const QByteArray matching =
      QCryptographicHash::hash(oneRecord, QCryptographicHash::Sha256).toHex() +
      "  mensor_qor2005.dat\n";
  return {
      {"every M times 1.1, the checksum file as built", everyM, checksum},
      {"one record changed, no checksum file", oneRecord, QByteArray()},
      {"one record changed, the checksum file made to match", oneRecord, matching},
      {"cut short, no checksum file", image.left(24 * 1000), QByteArray()},
  };
}
