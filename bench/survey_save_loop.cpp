// survey_save_loop init|run|recover|check-cut|check FOLDER
//
// The driver of kill_during_survey_save.sh: saves a survey file
// FOLDER/survey.qns over and over, as the survey window's Save does, so that
// a SIGKILL lands somewhere inside a save.
//
//   init       writes the survey of 300 children at version 0
//   run        finishes what a cut-off save left (as Open does), then saves
//              version v+1, v+2, ... until it is killed
//   recover    Open's finishing of a cut-off save
//   check-cut  right after a kill: the file is one whole version v, the
//              backup v-1, or v while the made version v+1 waits beside it;
//              an unfinished one is a beginning of version v+1
//   check      after recover: the file is version v byte for byte and the
//              backup v-1; nothing is left to finish; a version set aside is
//              a beginning of version v+1
//
// Every version's bytes are known: the same 300 children and one row whose
// ID says "version N". Exit status 0: all as said.
#include <QDir>
#include <QString>
#include <cstdio>
#include <optional>

#include "common/files.h"
#include "common/regional.h"
#include "survey/survey_columns.h"
#include "survey/survey_file.h"

namespace {

using namespace SurveyColumn;

constexpr int kChildren = 300;

SurveyDocument Document(qint64 version) {
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = ProgramDirectory + QStringLiteral("survey.qns");
  TextTable& t = doc.survey.table;
  for (int r = 1; r <= kChildren; ++r) {
    t.setText(SurveyDate, r, QStringLiteral("15.03.2005"));
    t.setText(Cluster, r, QString::number(1 + r % 30));
    t.setText(Team, r, QString::number(1 + r % 4));
    t.setText(Id, r, QString::number(r));
    t.setText(Household, r, QString::number(r / 3));
    t.setText(Sex, r, r % 2 ? QStringLiteral("m") : QStringLiteral("f"));
    t.setText(BirthDate, r, QStringLiteral("%1.%2.2003").arg(1 + r % 28).arg(1 + r % 12));
    t.setText(Weight, r, QStringLiteral("%1.%2").arg(8 + r % 9).arg(r % 10));
    t.setText(Oedema, r, QStringLiteral("n"));
    t.setText(Measure, r, r % 3 ? QStringLiteral("h") : QStringLiteral("l"));
    t.setText(Height, r, QStringLiteral("%1.5").arg(70 + r % 30));
  }
  t.setText(Id, kChildren + 1, QStringLiteral("version %1").arg(version));
  return doc;
}

QByteArray Expected(qint64 version) {
  SurveyDocument doc = Document(version);
  MarkRepeatedHeaders(doc.survey);
  return EncodeSurveyFile(doc.survey);
}

// The version a file holds, if it is that version's bytes.
std::optional<qint64> VersionOf(const QByteArray& bytes) {
  const QByteArray marker = "\tversion ";
  const qsizetype at = bytes.lastIndexOf(marker);
  if (at < 0) return std::nullopt;
  const qsizetype end = bytes.indexOf('\t', at + 1);
  bool ok = false;
  const qint64 version = bytes.mid(at + marker.size(), end - at - marker.size()).toLongLong(&ok);
  if (!ok || bytes != Expected(version)) return std::nullopt;
  return version;
}

int failures = 0;

void Fail(const QString& what) {
  std::fprintf(stderr, "survey_save_loop: %s\n", what.toUtf8().constData());
  ++failures;
}

QString Path(const QString& name) { return ProgramDirectory + name; }

std::optional<qint64> VersionAt(const QString& name) {
  if (!PathExists(Path(name))) return std::nullopt;
  return VersionOf(ReadWholeFile(Path(name)));
}

void CheckBeginning(const QString& name, qint64 version) {
  if (!Expected(version).startsWith(ReadWholeFile(Path(name))))
    Fail(QStringLiteral("%1 is not a beginning of version %2").arg(name).arg(version));
}

bool Recover() {
  for (const QString& notice : FinishInterruptedSurveySave(Path(QStringLiteral("survey.qns"))))
    std::fprintf(stderr, "survey_save_loop: %s\n", notice.toUtf8().constData());
  return true;
}

int Check(bool cut) {
  const QString file = QStringLiteral("survey.qns"), backup = QStringLiteral("survey.bak");
  const QString made = QStringLiteral("survey.qns.new"), tmp = QStringLiteral("survey.qns.tmp");
  const std::optional<qint64> current = VersionAt(file);
  if (!current) {
    Fail(QStringLiteral("survey.qns is missing or not one whole version"));
    return 1;
  }
  const qint64 v = *current;
  const std::optional<qint64> kept = VersionAt(backup);
  const bool madeThere = PathExists(Path(made));
  if (madeThere && (!cut || VersionAt(made) != v + 1))
    Fail(made + QStringLiteral(" is left or is not version ") + QString::number(v + 1));
  // The backup is the previous version; only while the made next version
  // waits beside the file may it be the file's own already.
  const bool backupRight = v == 0 ? (!kept || (cut && madeThere && *kept == 0))
                                  : (kept == v - 1 || (cut && madeThere && kept == v));
  if (!backupRight)
    Fail(QStringLiteral("survey.bak holds %1 beside version %2")
             .arg(kept ? QString::number(*kept) : QStringLiteral("nothing"))
             .arg(v));
  for (const QString& name :
       QDir(ProgramDirectory).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (name == file || name == backup || (cut && name == made)) continue;
    if (name.contains(QLatin1String(".unfinished-")) && !cut) {
      CheckBeginning(name, v + 1);
    } else if (name == tmp && cut) {
      CheckBeginning(name, v + 1);
    } else if (cut && name.endsWith(QLatin1String(".step"))) {
      // A backup step cut off before its rename; the start removes it.
    } else {
      Fail(QStringLiteral("left behind: ") + name);
    }
  }
  std::printf("version %lld\n", static_cast<long long>(v));
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: survey_save_loop init|run|recover|check-cut|check FOLDER\n", stderr);
    return 2;
  }
  const QString command = QString::fromLocal8Bit(argv[1]);
  ProgramDirectory = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
  DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%d.%m.%Y"));
  try {
    if (command == QLatin1String("init")) {
      WriteNewFileSynced(Path(QStringLiteral("survey.qns")), Expected(0));
      return 0;
    }
    if (command == QLatin1String("recover")) return Recover() && failures == 0 ? 0 : 1;
    if (command == QLatin1String("check-cut")) return Check(true);
    if (command == QLatin1String("check")) return Check(false);
    if (command == QLatin1String("run")) {
      Recover();
      const std::optional<qint64> start = VersionAt(QStringLiteral("survey.qns"));
      if (!start) {
        Fail(QStringLiteral("survey.qns is not one whole version"));
        return 1;
      }
      for (qint64 v = *start + 1;; ++v) {
        SurveyDocument doc = Document(v);
        QString error;
        if (!SaveSurvey(doc, &error)) {
          Fail(error);
          return 1;
        }
      }
    }
  } catch (const IoError& e) {
    Fail(QString::fromStdString(e.what()));
    return 1;
  }
  std::fputs("usage: survey_save_loop init|run|recover|check-cut|check FOLDER\n", stderr);
  return 2;
}
