// mensor-zscores end to end: the built program on tables written into a
// fresh program folder, its results checked against direct engine calls on
// the inputs each row stands for.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "../../tools/zscores/line_reader.h"
#include "../../tools/zscores/zscores_table.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "reference_fixture.h"

namespace {

// Tests the table tool from outside and its line reader from inside. The ZScoresTool fixture gives
// each test its own program folder with both reference files; Write puts a table there, Run starts
// the program and collects its output, and ExpectEngineResults recomputes a row with
// CalculateIndicators and compares the last 18 cells. Some tests change or remove the reference
// files between runs, so their steps depend on order. The LineReaderTest cases need no process:
// they feed LineReader from memory in tiny pieces to move the read and chunk boundaries across the
// line ends.
constexpr int kResultFields = 18;
const QByteArray kResultNames =
    "z_wa\tpct_wa\tz_ha\tpct_ha\tz_wh\tpct_wh\tz_bmi\tpct_bmi\tbmi\tposition_used\t"
    "z_hc\tpct_hc\tz_muac\tpct_muac\tz_tsf\tpct_tsf\tz_ssf\tpct_ssf";

// The exit code starts at -1 so that an unfilled result cannot pass for a successful run.
struct Result {
  int exit_code = -1;
  QByteArray out;
  QByteArray err;
};

QList<QByteArray> Lines(const QByteArray& out) {
  QList<QByteArray> lines = out.split('\n');
  // Drops just the empty piece after the final LF. Empty lines inside the output stay and count,
  // and empty output gives no lines at all, which the tests expecting zero lines rely on.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// Inputs as the engine should receive them.
CalcRecordData Input(char sex, double age_days, int32_t weight_g, int32_t height_x1000,
                     char position, char oedema = 'n') {
  // Units follow the field names: 9.5 kg is 9500 and 75 cm is 75000, thousandths of a centimetre.
  // The tests pass -1 for a missing or unreadable age, 0 for a missing measurement, and a blank
  // for an unknown sex or position.
  CalcRecordData rec;
  rec.sex = sex;
  rec.age_days = age_days;
  rec.weight_g = weight_g;
  rec.height_x1000 = height_x1000;
  rec.position = position;
  rec.oedema = oedema;
  return rec;
}

bool SixDecimals(const QByteArray& cell) {
  // Static, so the pattern is compiled once although some tests check a great many cells.
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+\\.[0-9]{6}$"));
  return number.match(QString::fromLatin1(cell)).hasMatch();
}

void ExpectNumberCell(const QByteArray& cell, double value, const char* what) {
  EXPECT_TRUE(SixDecimals(cell)) << what << ": '" << cell.constData() << "'";
  // Rounding to six decimals moves a value by at most 5e-7; the extra 0.1e-7 leaves room for
  // floating-point error in the comparison.
  EXPECT_NEAR(cell.toDouble(), value, 5.1e-7) << what;
}

// The last ten cells of an output line against a direct engine call.
void ExpectEngineResults(const QByteArray& line, CalcRecordData rec, char selector) {
  SCOPED_TRACE(line.constData());
  const QList<QByteArray> cells = line.split('\t');
  // A failed ASSERT leaves only this helper, not the test that called it. It is still needed here,
  // because the indexing below would run past the end of a short line.
  ASSERT_GE(cells.size(), kResultFields);
  // Counting from the end makes the check independent of how many input columns the table has.
  const QList<QByteArray> r = cells.mid(cells.size() - kResultFields);

  ReferenceCurvesData curves;
  // Works on this function's own copy of the record and fills in z, pct, bmi and the position
  // used, so everything compared below must be read after this call.
  CalculateIndicators(rec, curves, selector, RealTable(), RealAdditionalTable());
  const struct {
    double z, pct;
    const char* name;
    // Index of the z cell within the 18 result cells, with the percentile right after it. Cells 8
    // and 9 are missing from the list because they hold the BMI and the position, checked
    // separately below.
    int cell;
  } indicators[] = {{rec.z[Indicator::Waz], rec.pct[Indicator::Waz], "wa", 0},
                    {rec.z[Indicator::Haz], rec.pct[Indicator::Haz], "ha", 2},
                    {rec.z[Indicator::Whz], rec.pct[Indicator::Whz], "wh", 4},
                    {rec.z[Indicator::Baz], rec.pct[Indicator::Baz], "bmi", 6},
                    {rec.z[Indicator::Hcz], rec.pct[Indicator::Hcz], "hc", 10},
                    {rec.z[Indicator::Muacz], rec.pct[Indicator::Muacz], "muac", 12},
                    {rec.z[Indicator::Tsfz], rec.pct[Indicator::Tsfz], "tsf", 14},
                    {rec.z[Indicator::Ssfz], rec.pct[Indicator::Ssfz], "ssf", 16}};
  for (const auto& ind : indicators) {
    // A z-score of 98 or more in size means that there is no result, and the tool must then leave
    // both cells empty instead of printing the number.
    if (std::fabs(ind.z) >= 98) {
      EXPECT_TRUE(r[ind.cell].isEmpty()) << "z_" << ind.name;
      EXPECT_TRUE(r[ind.cell + 1].isEmpty()) << "pct_" << ind.name;
    } else {
      ExpectNumberCell(r[ind.cell], ind.z, ind.name);
      ExpectNumberCell(r[ind.cell + 1], ind.pct, ind.name);
    }
  }
  // Zero stands for a BMI that was not computed. It is tested apart from the BMI z-score, because
  // the value can exist without one, as when the reference file is missing.
  if (rec.bmi == 0) {
    EXPECT_TRUE(r[8].isEmpty()) << "bmi";
  } else {
    ExpectNumberCell(r[8], rec.bmi, "bmi");
  }
  const QByteArray position =
      rec.position == 'l' || rec.position == 'h' ? QByteArray(1, rec.position) : QByteArray();
  EXPECT_EQ(r[9], position) << "position_used";
}

class ZScoresTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // QFile::copy does not overwrite an existing file, so this depends on the folder being new for
    // each test.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MENSOR_BIN_DIR "/mensor_qor2005.dat"), TablePath()));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(MENSOR_BIN_DIR "/mensor_qor2005_more.dat"), AdditionalPath()));
  }

  QString AdditionalPath() const {
    return home_.filePath(QString::fromLatin1(kAdditionalReferenceFileName));
  }

  QString TablePath() const { return home_.filePath(QString::fromLatin1(kReferenceFileName)); }

  // Writing under the default name replaces the previous in.tsv, so a table must have been run
  // before the next one is written. The file is closed on return, before Run can start the
  // program.
  QString Write(const QByteArray& text, const QString& name = QStringLiteral("in.tsv")) {
    const QString path = home_.filePath(name);
    QFile file(path);
    // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions returning
    // void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }

  Result Run(const QStringList& args, const QByteArray& input = {}) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MENSOR_HOME"), home_.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MENSOR_BIN_DIR "/mensor-zscores"), args);
    EXPECT_TRUE(process.waitForStarted(20000));
    process.write(input);
    // Ends the program's standard input even when the input is empty; without this, a run that
    // reads its table from there would not finish.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    // A crash must not be mistaken for an exit status, as the exit code means something only after
    // a normal exit.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }

  // GoogleTest builds a new fixture object for each test, so the folder and any damage done to its
  // files vanish with the test.
  QTemporaryDir home_;
};

// Columns in another order and case, pass-through columns, the codes and
// decimal commas, both references.
struct ReferenceParam {
  // The option goes to the tool and the selector to the direct engine call, so the two must name
  // the same reference.
  const char* option;
  char selector;
};
// GoogleTest finds this function by the argument type and uses it when printing the parameter;
// otherwise it would print the raw bytes of the struct, including a pointer.
void PrintTo(const ReferenceParam& p, std::ostream* os) { *os << p.option; }

class ZScoresReference : public ZScoresTool,
                         public ::testing::WithParamInterface<ReferenceParam> {};

TEST_P(ZScoresReference, RowsGetWhatTheEngineComputesForTheirInputs) {
  const struct {
    const char* line;  // ID, Oedema, HEIGHT_CM, note, Position, Weight_Kg, Age_Days, Sex
    CalcRecordData input;
  } rows[] = {
      {"a1\tn\t75\tall four\tl\t9,5\t400\tf", Input('w', 400, 9500, 75000, 'l')},
      {"a2\t\t88.1\tcode 1\tH\t12.3\t800\t1", Input('m', 800, 12300, 88100, 'h')},
      // Rounded, not cut: 8.2499 kg is 8250 g.
      {"a3\tN\t72,35\tblanks\t\t8.2499\t300.5\t 2 ", Input('w', 300.5, 8250, 72350, ' ')},
      {"a4\tn\t80\tno birth date\tl\t10\t\tW", Input('w', -1, 10000, 80000, 'l')},
      {"a5\tn\t80\tnegative age\tl\t10\t-30\tm", Input('m', -30, 10000, 80000, 'l')},
      {"a6\tY\t70\toedema\tl\t7\t365\tM", Input('m', 365, 7000, 70000, 'l', 'y')},
      {"a7\tn\t75\tunknown sex\tl\t9.5\t400\tx", Input(' ', 400, 9500, 75000, 'l')},
      {"a8\tn\t\tnot measured\t\t\t500\tm", Input('m', 500, 0, 0, ' ')},
      {"a9\tn\t110\tolder\th\t18.5\t2500\t2", Input('w', 2500, 18500, 110000, 'h')},
      {"a10\tn\t85\tlying at 731\tl\t11.5\t731\tm", Input('m', 731, 11500, 85000, 'l')},
      {"a11\tn\t75\tunreadable\tl\tabc\tx1\tf", Input('w', -1, 0, 75000, 'l')},
  };
  // The header mixes upper and lower case and has the sex last, so columns must be found by name.
  // The rows also vary the spelling of sex: f, 2 and W become 'w', 1 and M become 'm', and x
  // becomes a blank.
  QByteArray table = "ID\tOedema\tHEIGHT_CM\tnote\tPosition\tWeight_Kg\tAge_Days\tSex\n";
  for (const auto& row : rows) table += QByteArray(row.line) + '\n';

  const Result result = Run({QString::fromLatin1(GetParam().option), Write(table)});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
  const QList<QByteArray> lines = Lines(result.out);
  // Must hold before the loop below, which indexes lines by row number plus one for the header.
  ASSERT_EQ(lines.size(), 1 + static_cast<qsizetype>(std::size(rows)));
  EXPECT_EQ(lines[0],
            "ID\tOedema\tHEIGHT_CM\tnote\tPosition\tWeight_Kg\tAge_Days\tSex\t" + kResultNames);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const QByteArray& line = lines[static_cast<qsizetype>(i) + 1];
    // The input fields must come back unchanged, so "9,5" keeps its comma and " 2 " its blanks
    // although both are converted for the calculation.
    EXPECT_TRUE(line.startsWith(QByteArray(rows[i].line) + '\t')) << line.constData();
    // Eight input fields have seven tabs between them, and each of the 18 result cells adds one
    // more.
    EXPECT_EQ(line.count('\t'), 7 + kResultFields);
    ExpectEngineResults(line, rows[i].input, GetParam().selector);
  }

  // A few outcomes stated outright, so that a fault shared by the tool and
  // the engine call above still shows.
  const auto cells = [&](int row) { return lines[row].split('\t').mid(8); };
  const QList<QByteArray> all_four = cells(1);
  // Weight-for-age, height-for-age and weight-for-height, each with its percentile, must exist
  // under both references.
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(all_four[i].isEmpty()) << i;
  const QList<QByteArray> no_birth_date = cells(4);
  EXPECT_TRUE(no_birth_date[0].isEmpty());  // weight-for-age needs the age
  if (GetParam().selector == kReferenceGrowthStandard) {
    EXPECT_FALSE(all_four[6].isEmpty());
    EXPECT_EQ(all_four[8], "16.888889");  // 9.5 / 0.75^2
    // 10 kg at 80 cm gives 10 / 0.64 = 15.625, which shows that the BMI value itself needs no age.
    EXPECT_EQ(no_birth_date[8], "15.625000");
    EXPECT_FALSE(no_birth_date[4].isEmpty());  // weight-for-length from the length rows
    // Covers the eight indicator cells and the BMI. The list holds nine null byte arrays, which
    // compare equal to empty ones.
    EXPECT_EQ(cells(7).mid(0, 9), QList<QByteArray>(9)) << "unknown sex: no results";
    EXPECT_EQ(cells(7)[9], "l") << "the position as given";
    EXPECT_TRUE(cells(9)[0].isEmpty()) << "beyond 1856 days";
    // Row a10 was measured lying at 731 days, yet the position used is standing, so this cell can
    // differ from the input.
    EXPECT_EQ(cells(10)[9], "h");
    EXPECT_EQ(cells(3)[9], "l");  // not stated at 300 days
  } else {
    EXPECT_FALSE(cells(9)[0].isEmpty()) << "NCHS goes beyond 1856 days";
    EXPECT_EQ(all_four.mid(6, 3), QList<QByteArray>(3)) << "no BMI with NCHS";
  }
}

// The last argument names the two variants; GoogleTest allows only letters, digits and underscores
// there, so the option text itself would not do.
INSTANTIATE_TEST_SUITE_P(
    BothReferences, ZScoresReference,
    ::testing::Values(ReferenceParam{"--reference=standard", kReferenceGrowthStandard},
                      ReferenceParam{"--reference=nchs", kReferenceNchs}),
    [](const auto& test) { return test.param.selector == kReferenceNchs ? "Nchs" : "Standard"; });

TEST_F(ZScoresTool, EveryLineComesOutOnceWithLfAndAlignedColumns) {
  const QByteArray input =
      "id\tsex\tage_days\tweight_kg\theight_cm\r\n"
      "1\tf\t400\t9.5\t75\r\n"
      "\r\n"
      "\n"
      "2\tm\n"
      "3\tf\t400\t9.5\t75";  // no line end at all
  const Result result = Run({Write(input)});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.out.contains('\r'));
  EXPECT_TRUE(result.out.endsWith('\n'));

  const QList<QByteArray> lines = Lines(result.out);
  // The header, the two children with all fields, the two empty lines and the short line; the last
  // child counts although nothing ends its line.
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], "id\tsex\tage_days\tweight_kg\theight_cm\t" + kResultNames);
  for (const QByteArray& line : lines)
    EXPECT_EQ(line.count('\t'), 4 + kResultFields) << line.constData();

  EXPECT_TRUE(lines[1].startsWith("1\tf\t400\t9.5\t75\t"));
  ExpectEngineResults(lines[1], Input('w', 400, 9500, 75000, ' '), kReferenceGrowthStandard);
  // Five input columns and 18 results make 23 empty cells, hence 22 tabs.
  EXPECT_EQ(lines[2], QByteArray(4 + kResultFields, '\t'));  // empty lines stay, padded
  EXPECT_EQ(lines[3], QByteArray(4 + kResultFields, '\t'));
  // The short line's missing fields read as empty: no age, no measurements.
  EXPECT_TRUE(lines[4].startsWith("2\tm\t\t\t\t"));
  ExpectEngineResults(lines[4], Input('m', -1, 0, 0, ' '), kReferenceGrowthStandard);
  // Compares the result cells only, from the sixth on, because the ids differ.
  EXPECT_EQ(lines[5].split('\t').mid(5), lines[1].split('\t').mid(5));  // the same child
}

TEST_F(ZScoresTool, StandardInputGivesTheSameAsAFile) {
  const QByteArray input =
      "sex\tage_days\tweight_kg\theight_cm\tposition\n"
      "m\t365\t9.6\t75.5\tl\n"
      "f\t1200\t13,4\t94,2\th\n";
  const Result from_file =
      Run({QStringLiteral("--reference"), QStringLiteral("standard"), Write(input)});
  EXPECT_EQ(from_file.exit_code, 0);
  ASSERT_EQ(Lines(from_file.out).size(), 3);
  ExpectEngineResults(Lines(from_file.out)[2], Input('w', 1200, 13400, 94200, 'h'),
                      kReferenceGrowthStandard);

  const Result from_stdin = Run({}, input);  // the growth standard is the default
  EXPECT_EQ(from_stdin.exit_code, 0);
  // Three ways to the same output: a named file with the reference spelled out, no arguments at
  // all, and a dash for standard input.
  EXPECT_EQ(from_stdin.out, from_file.out);
  const Result dash = Run({QStringLiteral("-")}, input);
  EXPECT_EQ(dash.out, from_file.out);
}

TEST_F(ZScoresTool, AByteOrderMarkDoesNotHideTheFirstColumn) {
  const QByteArray header = "\xEF\xBB\xBFSex\tage_days\tweight_kg";
  const Result result = Run({}, header + "\nf\t400\t9.5\n");
  EXPECT_EQ(result.exit_code, 0) << result.err.constData();
  const QList<QByteArray> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2);
  // The mark is ignored when the column is looked up but still passed through at the start of the
  // output.
  EXPECT_EQ(lines[0], header + '\t' + kResultNames);
  ExpectEngineResults(lines[1], Input('w', 400, 9500, 0, ' '), kReferenceGrowthStandard);
  // With three input columns, cell 3 is z_wa. It being filled proves that the sex was found; the
  // engine comparison alone would also accept empty cells if both sides gave none.
  EXPECT_FALSE(lines[1].split('\t')[3].isEmpty());
}

TEST_F(ZScoresTool, ErrorsGiveAMessageAnExitStatusAndNoOutput) {
  const QString no_sex =
      Write("id\tage_days\tweight_kg\n1\t400\t9.5\n", QStringLiteral("nosex.tsv"));
  const QString missing = home_.filePath(QStringLiteral("no_such_table.tsv"));
  const struct {
    QStringList args;
    QByteArray input;
    // A file that cannot be opened gives 1; a wrong command line or a table without the sex column
    // gives 2.
    int exit_code;
    const char* message;  // part of what standard error must say
  } cases[] = {
      {{no_sex}, {}, 2, "sex"},
      {{}, "", 2, "sex"},  // not even a header
      {{}, "Gender\tage_days\nm\t400\n", 2, "sex"},
      {{missing}, {}, 1, "no_such_table.tsv"},
      {{QStringLiteral("--frobnicate"), no_sex}, {}, 2, "usage"},
      {{QStringLiteral("--reference"), QStringLiteral("who")}, "sex\nm\n", 2, "usage"},
      {{QStringLiteral("--reference")}, "sex\nm\n", 2, "usage"},
      {{no_sex, no_sex}, {}, 2, "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Result result = Run(c.args, c.input);
    EXPECT_EQ(result.exit_code, c.exit_code);
    // Not even the header may be written, so the tool has to check the arguments and the columns
    // before its first output.
    EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
    EXPECT_TRUE(result.err.contains(c.message)) << result.err.constData();
  }
}

TEST_F(ZScoresTool, WithoutTheReferenceFileOneWarningAndNchsStillWorks) {
  const QByteArray input = "sex\tage_days\tweight_kg\theight_cm\tposition\nf\t400\t9.5\t75\tl\n";
  // A file cut short is not the growth standard's and is refused (below).
  const struct {
    const char* what;
    QByteArray file;  // empty: no file at all
  } setups[] = {{"missing", {}}};
  for (const auto& s : setups) {
    SCOPED_TRACE(s.what);
    QFile::remove(TablePath());
    if (!s.file.isEmpty()) Write(s.file, QString::fromLatin1(kReferenceFileName));

    const Result standard = Run({}, input);
    EXPECT_EQ(standard.exit_code, 0);
    // One line feed means one warning for the whole run. The table has no column for the further
    // indicators, so the second reference file plays no part in the count.
    EXPECT_EQ(standard.err.count('\n'), 1) << standard.err.constData();
    EXPECT_TRUE(standard.err.contains(kReferenceFileName)) << standard.err.constData();
    const QList<QByteArray> lines = Lines(standard.out);
    ASSERT_EQ(lines.size(), 2);
    const QList<QByteArray> cells = lines[1].split('\t').mid(5);
    // The first eight cells are the z-scores and percentiles, all of which need the table. The BMI
    // and the position after them are still given, and the exit code stays 0.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(cells[i].isEmpty()) << i;
    EXPECT_EQ(cells[8], "16.888889");  // the BMI value needs no table
    EXPECT_EQ(cells[9], "l");

    const Result nchs = Run({QStringLiteral("--reference"), QStringLiteral("nchs")}, input);
    EXPECT_EQ(nchs.exit_code, 0);
    // The missing file concerns only the growth standard, so a run with NCHS must not mention it.
    EXPECT_TRUE(nchs.err.isEmpty()) << nchs.err.constData();
    ASSERT_EQ(Lines(nchs.out).size(), 2);
    ExpectEngineResults(Lines(nchs.out)[1], Input('w', 400, 9500, 75000, 'l'), kReferenceNchs);
    // Guards against both sides agreeing on nothing: weight-for-age must really have a value.
    EXPECT_FALSE(Lines(nchs.out)[1].split('\t')[5].isEmpty());
  }
}

TEST_F(ZScoresTool, AReferenceFileWithWrongContentIsRefusedNamingIt) {
  QFile whole(TablePath());
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  QByteArray image = whole.readAll();
  whole.close();
  // Flipping one bit keeps the size of the file, so a check of its length alone would not notice
  // the change.
  image[8] = static_cast<char>(image[8] ^ 0x01);  // the lowest byte of the first record's M
  QFile::remove(TablePath());
  Write(image, QString::fromLatin1(kReferenceFileName));

  const QByteArray input = "sex\tage_days\tweight_kg\nf\t400\t9.5\n";
  const Result standard = Run({}, input);
  // A changed file stops the run with 2 and no output, unlike a missing one, which only brings a
  // warning and exit code 0.
  EXPECT_EQ(standard.exit_code, 2);
  EXPECT_TRUE(standard.out.isEmpty()) << standard.out.constData();
  EXPECT_TRUE(standard.err.contains(kReferenceFileName)) << standard.err.constData();

  // The NCHS reference is built in and does not read the file.
  const Result nchs = Run({QStringLiteral("--reference"), QStringLiteral("nchs")}, input);
  EXPECT_EQ(nchs.exit_code, 0) << nchs.err.constData();
}

// The checksum the build compiled in decides, not the file beside it.
TEST_F(ZScoresTool, AGrowthStandardFileThatIsNotTheBuiltOneIsRefused) {
  const QByteArray input = "sex\tage_days\tweight_kg\nm\t1000\t14\n";
  const std::vector<TamperedReference> cases = TamperedReferences();
  // Without this, an empty list would let the test pass without having checked a single file.
  ASSERT_FALSE(cases.empty());
  for (const TamperedReference& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(TablePath());
    // Clears the checksum file left by the previous case, since a case without one must run with
    // none in the folder.
    QFile::remove(TablePath() + ".sha256");
    Write(c.image, QString::fromLatin1(kReferenceFileName));
    // Null means that no checksum file is written; an empty but non-null value would still create
    // an empty file.
    if (!c.checksum.isNull())
      Write(c.checksum, QString::fromLatin1(kReferenceFileName) + ".sha256");
    const Result standard = Run({}, input);
    EXPECT_EQ(standard.exit_code, 2);
    EXPECT_TRUE(standard.out.isEmpty()) << standard.out.constData();
    EXPECT_TRUE(standard.err.contains(kReferenceFileName)) << standard.err.constData();
    const Result nchs = Run({QStringLiteral("--reference"), QStringLiteral("nchs")}, input);
    EXPECT_EQ(nchs.exit_code, 0) << nchs.err.constData();
  }
}

// Head circumference, arm circumference and skinfolds: values worked out
// from the published rows outside the program, in columns of any order.
TEST_F(ZScoresTool, TheFourFurtherIndicatorsFromTheirOwnColumns) {
  const QByteArray input =
      "SSF_mm\tsex\tage_days\tMUAC_CM\thc_cm\ttsf_mm\n"
      "\tm\t0\t\t36\t\n"       // head, boy, first day
      "\tf\t1856\t11,0\t\t\n"  // arm, girl, last day, below -3
      "\tm\t91\t\t\t20\n"      // triceps, boy, first day, beyond +3
      "3\tf\t1856\t\t\t\n"     // subscapular, girl, last day, below -3
      "6\tm\t90\t14.2\t\t7\n"  // a day before the arm and skinfold rows
      "\tm\t1857\t\t50\t\n"    // a day after every table
      "\tm\t400\t\tabc\t0\n";  // unreadable, zero
  const Result result = Run({}, input);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
  const QList<QByteArray> lines = Lines(result.out);
  // The header and seven children. The row numbers used below are output lines, so 1 is the first
  // child.
  ASSERT_EQ(lines.size(), 8);
  // The eight cells of the four further indicators.
  const auto further = [&](int row) { return lines[row].split('\t').mid(6 + 10, 8); };
  const struct {
    int row;
    int cell;  // 0 head, 2 arm, 4 triceps, 6 subscapular
    // Beyond 3 the percentile is not the normal share below the printed z: -4.52 would give about
    // 0.0003, while 0.0001016 is expected. For 1.21 the two agree at 88.70. Neither column can
    // therefore be checked by deriving it from the other.
    double z, pct;
  } known[] = {
      {1, 0, 1.2109313378, 88.7049434488},
      {2, 2, -4.5198085606, 0.0001016446},
      {3, 4, 4.6006330238, 99.9992103682},
      {4, 6, -3.9284566906, 0.0010362183},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(k.row);
    const QList<QByteArray> cells = further(k.row);
    ASSERT_EQ(cells.size(), 8);
    for (int i = 0; i < 8; ++i) {
      if (i == k.cell) {
        ExpectNumberCell(cells[i], k.z, "z");
        ExpectNumberCell(cells[i + 1], k.pct, "pct");
        // Skips the percentile just checked; otherwise the next round would demand that this cell
        // be empty.
        ++i;
      } else {
        EXPECT_TRUE(cells[i].isEmpty()) << i;
      }
    }
  }
  // These rows do have measurements, but the age lies outside the tables or the value is
  // unreadable or zero, and the cells must then stay empty without a warning.
  for (const int row : {5, 6, 7}) EXPECT_EQ(further(row), QList<QByteArray>(8)) << row;
  // The first indicators are where they were.
  EXPECT_EQ(lines[0].split('\t').mid(6, 10),
            QByteArray("z_wa\tpct_wa\tz_ha\tpct_ha\tz_wh\tpct_wh\tz_bmi\tpct_bmi\tbmi\t"
                       "position_used")
                .split('\t'));

  // Under NCHS, and without the second file, they stay empty; asking for
  // them without the file says so once.
  const Result nchs = Run({QStringLiteral("--reference=nchs")}, input);
  // This run comes before the file is removed, so the empty cells are due to the reference chosen
  // and not to a missing file.
  EXPECT_EQ(nchs.exit_code, 0);
  ASSERT_EQ(Lines(nchs.out).size(), 8);
  for (int row = 1; row < 8; ++row)
    EXPECT_EQ(Lines(nchs.out)[row].split('\t').mid(16, 8), QList<QByteArray>(8)) << row;
  ASSERT_TRUE(QFile::remove(AdditionalPath()));
  const Result missing = Run({}, input);
  EXPECT_EQ(missing.exit_code, 0);
  // Seven rows but a single warning line, so the message belongs to the run and not to each row.
  EXPECT_EQ(missing.err.count('\n'), 1) << missing.err.constData();
  EXPECT_TRUE(missing.err.contains(kAdditionalReferenceFileName)) << missing.err.constData();
  ASSERT_EQ(Lines(missing.out).size(), 8);
  for (int row = 1; row < 8; ++row)
    EXPECT_EQ(Lines(missing.out)[row].split('\t').mid(16, 8), QList<QByteArray>(8)) << row;
  // The second file is still gone here. No column of this table needs it, so the tool must stay
  // silent.
  const Result first_only = Run({}, "sex\tage_days\tweight_kg\nf\t400\t9.5\n");
  EXPECT_TRUE(first_only.err.isEmpty()) << "not asked for, nothing said";
}

// More rows than several chunks, so threads finish out of order: every row
// must still come out in its place with its own results.
TEST_F(ZScoresTool, ManyRowsKeepTheirOrder) {
  // Every line is longer than 16 bytes.
  const int rows = static_cast<int>(3 * kChunkBytes / 16 + 123);
  const auto input_of = [](int i) {
    // Everything derives from the row number, so the expected record can be rebuilt later without
    // storing it. Ages run from 0 to 1856 days, and the steps of 37 and 53 make neighbouring rows
    // differ, so swapped results would show. Row 1 is a boy of 1 day with 3037 g and 50.053 cm.
    return Input(i % 2 ? 'm' : 'w', i % 1857, 3000 + (i * 37) % 15000, 50000 + (i * 53) % 60000,
                 i % 3 ? 'l' : 'h');
  };
  const auto thousandths = [](int32_t v) {
    // The padding matters for small remainders: 3037 must become 3.037, not 3.37.
    return QByteArray::number(v / 1000) + '.' + QByteArray::number(v % 1000).rightJustified(3, '0');
  };
  QByteArray input = "id\tsex\tage_days\tweight_kg\theight_cm\tposition\n";
  for (int i = 0; i < rows; ++i) {
    const CalcRecordData rec = input_of(i);
    input += QByteArray::number(i) + '\t' + rec.sex + '\t' + QByteArray::number(i % 1857) + '\t' +
             thousandths(rec.weight_g) + '\t' + thousandths(rec.height_x1000) + '\t' +
             rec.position + '\n';
  }
  const Result result =
      Run({QStringLiteral("--reference"), QStringLiteral("standard"), Write(input)});
  EXPECT_EQ(result.exit_code, 0);
  const QList<QByteArray> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), rows + 1);
  for (int i = 0; i < rows; ++i) {
    const QByteArray& line = lines[i + 1];
    // The id column shows at once whether a row has moved; the engine comparison then shows
    // whether it carries its own results.
    ASSERT_TRUE(line.startsWith(QByteArray::number(i) + '\t'))
        << "row " << i << ": " << line.constData();
    ExpectEngineResults(line, input_of(i), kReferenceGrowthStandard);
    // Stops at the first bad row, as one shift would otherwise fill the log with thousands of
    // failures.
    if (::testing::Test::HasFailure()) break;
  }
}

// Line ends of every kind. Each row is padded to 32 bytes with its line end
// and the header so that a line end begins on the last byte of every read:
// the CR of a CR LF is read without its LF, and a lone CR is read without
// knowing what follows.
TEST_F(ZScoresTool, CrLfAndCrAloneEndLinesAsLfDoes) {
  // The alignment below repeats every 32 bytes, so it meets the end of every read only if the read
  // size is a multiple of 32.
  static_assert(kReadBytes % 32 == 0);
  // The last child ends in a tab, so that its height is an empty field and the id added later
  // still falls into the fifth column.
  const char* const children[] = {"f\t400\t9.5\t75", "m\t800\t12,3\t88.1", "2\t1200\t13.4\t94.2",
                                  "1\t30\t4.1\t"};
  const CalcRecordData inputs[] = {
      Input('w', 400, 9500, 75000, ' '), Input('m', 800, 12300, 88100, ' '),
      Input('w', 1200, 13400, 94200, ' '), Input('m', 30, 4100, 0, ' ')};
  const int rows = static_cast<int>(4 * kReadBytes / 32 + 5);
  // The rows padded for line ends of `room` bytes, ended by `end`.
  const auto table = [&](const QByteArray& end, qsizetype room) {
    QByteArray header = "sex\tage_days\tweight_kg\theight_cm\tid";
    // With CR LF the header takes bytes 0 to 62 and its CR is byte 63. Each row then takes 32
    // bytes, so the CRs fall on 95, 127 and so on, the last byte of each block of 32.
    header += QByteArray(63 - header.size(), '_');  // 63 + line end: 1 less than 2 rows
    QByteArray text = header + end;
    for (int i = 0; i < rows; ++i) {
      QByteArray row = QByteArray(children[i % 4]) + "\tr" + QByteArray::number(i);
      // The filler goes into the id, which is passed through and not calculated with. A row must
      // not be longer than 32 minus `room` before padding, or the alignment is lost.
      row += QByteArray(32 - room - row.size(), '.');
      text += row + end;
    }
    return text;
  };

  const struct {
    const char* name;
    QByteArray end;
  } variants[] = {{"CR LF", "\r\n"}, {"CR", "\r"}, {"LF", "\n"}};
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    const QByteArray input = table(v.end, v.end.size());
    // Checks the layout itself: if a line end did not begin on the last byte of the first read,
    // the test would pass without touching the case it is meant for.
    ASSERT_EQ(input.indexOf(v.end, kReadBytes - 1), kReadBytes - 1);

    // The same rows with LF.
    const QByteArray lf_input = table("\n", v.end.size());
    // This run must finish before the variant is written, since both tables use the same file
    // name.
    const Result lf = Run({Write(lf_input)});
    EXPECT_EQ(lf.exit_code, 0);
    const QList<QByteArray> lines = Lines(lf.out);
    ASSERT_EQ(lines.size(), rows + 1);
    const QList<QByteArray> in_lines = Lines(lf_input);
    for (int i = 0; i <= rows; ++i) {
      ASSERT_TRUE(lines[i].startsWith(in_lines[i] + '\t')) << i << ": " << lines[i].constData();
    }
    // The four children repeat, so the first four rows show the results of each; the comparison
    // with the LF output extends this to the other line ends.
    for (int i = 0; i < 4; ++i) {
      ExpectEngineResults(lines[i + 1], inputs[i], kReferenceGrowthStandard);
    }

    const Result from_file = Run({Write(input)});
    EXPECT_EQ(from_file.exit_code, 0);
    // Equal output also means that no CR gets through, as the tool ends its lines with LF whatever
    // the input used.
    EXPECT_EQ(from_file.out, lf.out);
    const Result from_stdin = Run({}, input);
    EXPECT_EQ(from_stdin.exit_code, 0);
    EXPECT_EQ(from_stdin.out, lf.out);
  }

  // Mixed in one file, with empty lines: CR CR LF is an empty line.
  const Result mixed = Run({}, "sex\tage_days\r\nf\t400\r\rm\t800\n\r\nf\t30\r\r\nm\t5");
  EXPECT_EQ(mixed.exit_code, 0);
  const QList<QByteArray> mixed_lines = Lines(mixed.out);
  const QByteArray expected[] = {"sex\tage_days", "f\t400", "\t",  "m\t800", "\t",
                                 "f\t30",         "\t",     "m\t5"};
  ASSERT_EQ(mixed_lines.size(), static_cast<qsizetype>(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const QByteArray& line = mixed_lines[static_cast<qsizetype>(i)];
    EXPECT_TRUE(line.startsWith(expected[i] + '\t')) << i << ": " << line.constData();
    // One tab between the two input columns plus one for each result cell, also on the empty
    // lines.
    EXPECT_EQ(line.count('\t'), 1 + kResultFields) << i;
  }
}

TEST_F(ZScoresTool, EmptyFieldsBeyondTheHeaderAreDroppedAndAValueThereStops) {
  const QByteArray header = "id\tsex\tage_days\tweight_kg\theight_cm";
  const QByteArray child = "1\tf\t400\t9.5\t75";
  const struct {
    // The first four inputs have five columns, so "\tx" after the child is field 6 and "\t\t\t0"
    // puts the value into field 8.
    QByteArray line;  // the third line, between two of `child`
    int field;        // 0: accepted; else the field that stops the tool
  } cases[] = {
      {child + "\t", 0},      {child + "\t\t\t", 0}, {child + "\tx", 6},
      {child + "\t\t\t0", 8}, {child + "\t ", 6},  // a blank is a value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.constData());
    // The last child has no line end, and the tested line ends in CR LF, so the CR must not be
    // taken for a value in an extra field.
    const Result result = Run({Write(header + '\n' + child + '\n' + c.line + "\r\n" + child)});
    const QList<QByteArray> lines = Lines(result.out);
    if (c.field == 0) {
      EXPECT_EQ(result.exit_code, 0);
      ASSERT_EQ(lines.size(), 4);
      ExpectEngineResults(lines[1], Input('w', 400, 9500, 75000, ' '), kReferenceGrowthStandard);
      // If the extra empty fields were kept, the results would move to the right of their headings
      // and the lines would differ.
      EXPECT_EQ(lines[2], lines[1]) << "the results under their names";
      EXPECT_EQ(lines[3], lines[1]);
    } else {
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_TRUE(result.err.contains("line 3")) << result.err.constData();
      EXPECT_TRUE(result.err.contains("field " + QByteArray::number(c.field)))
          << result.err.constData();
      EXPECT_TRUE(result.out.endsWith('\n'));
      // The header and the first child are out with complete lines; neither the refused line nor
      // the good one after it may appear.
      ASSERT_EQ(lines.size(), 2) << "only the complete lines before it";
      EXPECT_EQ(lines[0], header + '\t' + kResultNames);
      EXPECT_TRUE(lines[1].startsWith(child + '\t'));
    }
  }

  // Far into the table, after many chunks went through the threads: the
  // line number still counts from the top, and every line before is out.
  const int rows = static_cast<int>(3 * kChunkBytes / 15 + 7);
  QByteArray input = header + '\n';
  for (int i = 0; i < rows; ++i) input += child + '\n';
  input += child + "\t\tx\n" + child + '\n';
  const Result far = Run({Write(input)});
  EXPECT_EQ(far.exit_code, 2);
  EXPECT_TRUE(far.err.contains("line " + QByteArray::number(rows + 2) + ":"))
      << far.err.constData();
  EXPECT_TRUE(far.out.endsWith('\n'));
  EXPECT_EQ(Lines(far.out).size(), rows + 1);
}

TEST_F(ZScoresTool, ALineLongerThanTheLimitStopsTheToolNamingTheLine) {
  // The limit counts the bytes of the line without its end: the first case has exactly that many,
  // followed by CR LF, and is accepted.
  const QByteArray long_note(kMaxLineBytes - 2, 'x');  // "f\t" + it is just the limit
  const QByteArray child = "f\t";
  const struct {
    const char* what;
    QByteArray input;
    int line;       // 0: accepted
    int lines_out;  // complete lines on the output
  } cases[] = {
      {"a line of just the limit", "sex\tnote\r\n" + child + long_note + "\r\nm\tok\r\n", 0, 3},
      {"one byte more", "sex\tnote\nm\tok\n" + child + long_note + "y\nm\tok\n", 3, 2},
      {"no line end at all", "sex\tnote\nm\tok\n" + child + long_note + "yy", 3, 2},
      // Refused before its end is read.
      {"far longer", "sex\tnote\nm\tok\n" + child + QByteArray(3 * kMaxLineBytes, 'z') + "\n", 3,
       2},
      {"the header", "sex\tnote" + long_note + "\nm\tok\n", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result result = Run({Write(c.input)});
    EXPECT_EQ(Lines(result.out).size(), c.lines_out);
    if (c.lines_out > 0) {
      // Output cut off in the middle of a line would fail here. When the header itself is refused
      // there is no output to check.
      EXPECT_TRUE(result.out.endsWith('\n'));
    }
    if (c.line == 0) {
      EXPECT_EQ(result.exit_code, 0) << result.err.constData();
      EXPECT_TRUE(result.out.contains(child + long_note + '\t'));
    } else {
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_TRUE(result.err.contains("line " + QByteArray::number(c.line) + " is longer"))
          << result.err.constData();
    }
  }

  // A line that never ends.
  const Result zeros = Run({QStringLiteral("/dev/zero")});
  EXPECT_EQ(zeros.exit_code, 2);
  EXPECT_TRUE(zeros.out.isEmpty());
  EXPECT_TRUE(zeros.err.contains("line 1 is longer")) << zeros.err.constData();
}

// The reader on its own, with tiny reads and chunks so that every boundary
// falls everywhere.
LineReader::Source Pieces(std::string text, std::size_t piece, int fail_after = -1) {
  // Held by shared pointers because the returned function captures by copy: copies of it, such as
  // one kept inside a LineReader, go on from the same position.
  auto at = std::make_shared<std::size_t>(0);
  auto calls = std::make_shared<int>(0);
  return [=](char* data, std::size_t size) -> std::ptrdiff_t {
    // Allows `fail_after` successful calls and then reports an error with -1. With the default of
    // -1 it never fails, and the end of the text is shown by a count of 0.
    if (fail_after >= 0 && (*calls)++ >= fail_after) return -1;
    const std::size_t n = std::min({piece, size, text.size() - *at});
    text.copy(data, n, *at);
    *at += n;
    return static_cast<std::ptrdiff_t>(n);
  };
}

TEST(LineReaderTest, ChunksEndOnlyAtLineEndsWhateverTheReads) {
  const struct {
    const char* name;
    std::string input;
    // In the mixed input the header ends with a lone CR, so the CR LF after it belongs to the body
    // as an empty line.
    std::string body;  // what follows the header's line end
  } cases[] = {
      {"LF", "head\na\nbb\n\nccc\n", "a\nbb\n\nccc\n"},
      {"CR LF", "head\r\na\r\nbb\r\n\r\nccc\r\n", "a\r\nbb\r\n\r\nccc\r\n"},
      {"CR", "head\ra\rbb\r\rccc\r", "a\rbb\r\rccc\r"},
      {"mixed, the last line unended", "head\r\r\na\rbb\n\r\r\nccc", "\r\na\rbb\n\r\r\nccc"},
      {"the header alone", "head\r", ""},
      {"the header alone, unended", "head", ""},
  };
  for (const auto& c : cases) {
    for (std::size_t piece = 1; piece <= 6; ++piece) {
      for (const std::size_t chunk : {1, 4, 64}) {
        SCOPED_TRACE(::testing::Message()
                     << c.name << ", reads of " << piece << ", chunks of " << chunk);
        // The arguments after the source are the chunk size, the longest line allowed and the size
        // of a read.
        LineReader reader(Pieces(c.input, piece), chunk, 16, piece);
        std::string header;
        ASSERT_EQ(reader.FirstLine(header), LineReader::Status::kOk);
        EXPECT_EQ(header, "head");
        std::string body;
        std::string lines;
        LineReader::Status status;
        while ((status = reader.NextLines(lines)) == LineReader::Status::kOk) {
          // Success must come with data, or a caller looping on kOk might never get further.
          ASSERT_FALSE(lines.empty());
          // A chunk never parts a CR from its LF.
          if (!body.empty() && body.back() == '\r') {
            EXPECT_NE(lines.front(), '\n') << body;
          }
          body += lines;
          // Only the last chunk may lack a line end, namely when the input itself stops without
          // one.
          if (body.size() < c.body.size()) {
            EXPECT_TRUE(lines.back() == '\n' || lines.back() == '\r') << lines;
          }
        }
        EXPECT_EQ(status, LineReader::Status::kEnd);
        // The chunks joined together must give back the input exactly, line ends included; the
        // reader does not convert them.
        EXPECT_EQ(body, c.body);
      }
    }
  }
  // Filled beforehand, so the check below shows that the reader empties the string when there is
  // no input.
  std::string header = "x";
  LineReader empty(Pieces("", 3), 4, 16, 3);
  EXPECT_EQ(empty.FirstLine(header), LineReader::Status::kEnd);
  EXPECT_EQ(header, "");
}

TEST(LineReaderTest, ALineBeyondTheLimitEndsReadingAfterBoundedInput) {
  constexpr std::size_t kLimit = 100;
  constexpr std::size_t kRead = 7;
  for (const bool in_header : {true, false}) {
    SCOPED_TRACE(in_header ? "header" : "body");
    // Counts the bytes handed out, which lets the test measure how far the reader went before
    // giving up.
    std::size_t delivered = 0;
    std::string start = in_header ? "" : "head\r\nab\rcd\r\n";
    LineReader reader(
        [&](char* data, std::size_t size) -> std::ptrdiff_t {
          const std::size_t n = std::min(size, kRead);
          for (std::size_t i = 0; i < n; ++i, ++delivered)
            data[i] = delivered < start.size() ? start[delivered] : 'x';
          return static_cast<std::ptrdiff_t>(n);
        },
        16, kLimit, kRead);
    std::string header;
    std::string lines;
    if (in_header) {
      EXPECT_EQ(reader.FirstLine(header), LineReader::Status::kTooLong);
    } else {
      ASSERT_EQ(reader.FirstLine(header), LineReader::Status::kOk);
      std::string body;
      LineReader::Status status;
      while ((status = reader.NextLines(lines)) == LineReader::Status::kOk) body += lines;
      EXPECT_EQ(status, LineReader::Status::kTooLong);
      // The complete lines before the overlong one must still be delivered, and only then does the
      // error follow.
      EXPECT_EQ(body, "ab\rcd\r\n");
      EXPECT_TRUE(lines.empty());
    }
    // Allows the limit, two bytes for a line end and one more read: 109 bytes for the header case,
    // and 13 more for the body case because of its start.
    EXPECT_LE(delivered, start.size() + kLimit + 2 + kRead);
  }

  // Just the limit, with its CR LF arriving a byte at a time.
  const std::string line(kLimit, 'x');
  // Both long lines have exactly the limit, the second without any line end, so neither the CR LF
  // nor the end of the input may count as excess bytes.
  LineReader reader(Pieces("h\n" + line + "\r\n" + line, 1), 16, kLimit, 1);
  std::string text;
  ASSERT_EQ(reader.FirstLine(text), LineReader::Status::kOk);
  std::string body;
  std::string lines;
  while (reader.NextLines(lines) == LineReader::Status::kOk) body += lines;
  EXPECT_EQ(body, line + "\r\n" + line);
}

TEST(LineReaderTest, AReadErrorIsReportedNotTakenForTheEnd) {
  // Reads of 4 bytes: failing at once or after "head" leaves the header without its end, so
  // FirstLine reports the error. After three reads the text has come as far as the "e" of the last
  // line, and the error falls into the body.
  for (const int fail_after : {0, 1, 3}) {
    SCOPED_TRACE(fail_after);
    LineReader reader(Pieces("head\nab\ncd\nef\n", 4, fail_after), 4, 100, 4);
    std::string header;
    LineReader::Status status = reader.FirstLine(header);
    std::string lines;
    while (status == LineReader::Status::kOk) status = reader.NextLines(lines);
    EXPECT_EQ(status, LineReader::Status::kReadError);
  }
}

}  // namespace
