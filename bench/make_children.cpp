// make_children [ROWS]: a deterministic survey-like table for timing
// mensor-zscores. Same rows on every machine (own generator, fixed seed):
// both sexes and their other codes, ages over the growth standard's range
// and a little beyond, plausible weights and heights with scatter, both
// positions, oedema, "," decimals, and some cells missing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// splitmix64: small, fast, and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
  bool Chance(double p) { return Uniform() < p; }
  double Normal() {
    const double u = 1.0 - Uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * Uniform());
  }

 private:
  uint64_t state_;
};

// "12.345" or, for some rows, "12,345".
void AppendNumber(std::string& out, double v, int decimals, bool comma) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  if (comma) {
    for (int i = 0; i < n; ++i) {
      if (buffer[i] == '.') buffer[i] = ',';
    }
  }
  out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  Random random(20050101);
  std::string out = "id\tcluster\tsex\tage_days\tweight_kg\theight_cm\tposition\toedema\n";
  out.reserve(1 << 22);
  static const char* const kSexes[] = {"m", "f", "1", "2", "M", "w"};
  for (long id = 1; id <= rows; ++id) {
    out += std::to_string(id);
    out += '\t';
    out += std::to_string(1 + random.Next() % 30);
    out += '\t';
    out += random.Chance(0.01) ? "x" : kSexes[random.Next() % 6];
    out += '\t';

    const double age = random.Uniform() * 1900;
    if (random.Chance(0.03)) {
      // date of birth unknown
    } else if (random.Chance(0.01)) {
      out += "-1";
    } else {
      AppendNumber(out, age, random.Chance(0.5) ? 0 : 1, false);
    }
    out += '\t';

    const bool comma = random.Chance(0.1);
    const double cm =
        (49.5 + 27 * (1 - std::exp(-age / 300)) + 0.0095 * age) * (1 + 0.04 * random.Normal());
    const double kg =
        (3.3 + 9 * (1 - std::exp(-age / 350)) + 0.0028 * age) * (1 + 0.12 * random.Normal());
    if (!random.Chance(0.02)) AppendNumber(out, kg, random.Chance(0.5) ? 1 : 2, comma);
    out += '\t';
    if (!random.Chance(0.02)) AppendNumber(out, cm, 1, comma);
    out += '\t';

    const bool lying = age < 731;
    if (!random.Chance(0.05)) out += (random.Chance(0.1) ? !lying : lying) ? 'l' : 'h';
    out += '\t';
    const double o = random.Uniform();
    out += o < 0.01 ? "y" : o < 0.91 ? "n" : "";
    out += '\n';

    if (out.size() > (1u << 22) - 256) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
