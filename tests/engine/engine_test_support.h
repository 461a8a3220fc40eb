// Shared helpers of the engine tests: the real reference table, and an
// independent LMS oracle that reads the published TSV tables directly.
#pragma once

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "reference_fixture.h"

struct Lms3 {
  double L = 0, M = 0, S = 0;
};

// Rows of one TSV keyed by (sex, key x 10 rounded).
inline std::map<std::pair<int, long>, Lms3> ReadTsv(const std::string& name) {
  std::map<std::pair<int, long>, Lms3> rows;
  std::ifstream in(std::string(MENSOR_REFERENCE_TSV_DIR) + "/" + name);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int sex;
    double key;
    Lms3 p;
    fields >> sex >> key >> p.L >> p.M >> p.S;
    rows[{sex, std::lround(key * 10)}] = p;
  }
  return rows;
}

inline Lms3 TsvRow(const std::string& name, int sex, double key) {
  static std::map<std::string, std::map<std::pair<int, long>, Lms3>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, ReadTsv(name)).first;
  return it->second.at({sex, std::lround(key * 10)});
}

// Textbook LMS z-score with the +-3 SD rule, written from the formulas.
inline double OracleZ(const Lms3& p, double y) {
  auto value = [&](double z) { return p.M * std::pow(1 + p.L * p.S * z, 1 / p.L); };
  double z = (std::pow(y / p.M, p.L) - 1) / (p.L * p.S);
  if (z < -3) z = -3 - (value(-3) - y) / (value(-2) - value(-3));
  if (z > 3) z = 3 + (y - value(3)) / (value(3) - value(2));
  return z;
}

inline double OracleRawZ(const Lms3& p, double y) {
  return (std::pow(y / p.M, p.L) - 1) / (p.L * p.S);
}

inline CalcRecordData Child(char sex, double age_days, double kg, double cm, char position,
                            char oedema = 'n') {
  CalcRecordData r;
  r.sex = sex;
  r.age_days = age_days;
  r.weight_g = static_cast<int32_t>(RoundHalfEven(kg * 1000));
  r.height_x1000 = static_cast<int32_t>(RoundHalfEven(cm * 1000));
  r.position = position;
  r.oedema = oedema;
  return r;
}
