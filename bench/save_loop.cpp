// save_loop init|run|recover|check-cut|check FOLDER
//
// The driver of kill_during_save.sh: saves one child of a child database in
// FOLDER over and over, so that a SIGKILL lands somewhere inside a save.
//
//   init       writes a database of 200 children plus "Loop L 0" at version 0
//   run        starts as the assessment window does, then saves "Loop L 0"
//              with version 1, 2, ... until it is killed
//   recover    the assessment window's start (finishes or sets aside)
//   check-cut  right after a kill: the data file is one whole version, every
//              backup generation in place or shifted by one, a made new
//              version whole, an unfinished one a beginning of the next
//   check      after recover: the data file is version v byte for byte and
//              .bak ... .ba4 are v-1 ... v-5; nothing is left to finish; an
//              unfinished version set aside is a beginning of version v+1
//
// Every version's bytes are known: the file is always the same 200 children
// and "Loop L 0" whose notes say "version N". Exit status 0: all as said.
#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "common/file_replacement.h"
#include "common/files.h"
#include "common/regional.h"
#include "individual/child_database.h"
#include "individual/child_file.h"

namespace {

constexpr int kChildren = 200;
constexpr int kVisits = 8;

ChildRecord FixedChild(int i) {
  ChildRecord c;
  c.family_name = QStringLiteral("Fixed%1").arg(i, 3, 10, QLatin1Char('0'));
  c.first_name = QStringLiteral("F");
  c.id = QString::number(i);
  c.sex = i % 2 ? QStringLiteral("m") : QStringLiteral("f");
  c.birth_date = QStringLiteral("%1.03.2020").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
  c.notes = QStringLiteral("child number %1").arg(i);
  c.street = QStringLiteral("Street %1").arg(i);
  for (int v = 0; v < kVisits; ++v) {
    VisitRecord visit;
    visit[VisitField::visit_date] = QStringLiteral("%1.%2.2021")
                                        .arg(1 + (i + v) % 28, 2, 10, QLatin1Char('0'))
                                        .arg(1 + v, 2, 10, QLatin1Char('0'));
    visit[VisitField::weight_kg] = QStringLiteral("%1.%2").arg(5 + v).arg(i % 10);
    visit[VisitField::length_height_cm] = QStringLiteral("%1").arg(60 + 2 * v);
    visit[VisitField::clinical_note] = QStringLiteral("visit %1 of child %2").arg(v).arg(i);
    c.visits.push_back(visit);
  }
  return c;
}

ChildRecord LoopChild(qint64 version) {
  ChildRecord c = FixedChild(0);
  c.family_name = QStringLiteral("Loop");
  c.first_name = QStringLiteral("L");
  c.id = QStringLiteral("0");
  c.notes = QStringLiteral("version %1").arg(version);
  return c;
}

// The data file as version `version` of the loop writes it.
QByteArray Expected(qint64 version) {
  static QByteArray fixed;
  if (fixed.isEmpty()) {
    for (int i = 1; i <= kChildren; ++i) fixed += ChildFile::FormatRecord(FixedChild(i));
  }
  return "dmy\r\n" + fixed + ChildFile::FormatRecord(LoopChild(version)) + "\r\n";
}

// The version a file holds: its notes line, if the rest is version N's.
std::optional<qint64> VersionOf(const QByteArray& bytes) {
  const QByteArray marker = "AI: version ";
  const qsizetype at = bytes.lastIndexOf(marker);
  if (at < 0) return std::nullopt;
  const qsizetype end = bytes.indexOf('\r', at);
  bool ok = false;
  const qint64 version = bytes.mid(at + marker.size(), end - at - marker.size()).toLongLong(&ok);
  if (!ok || bytes != Expected(version)) return std::nullopt;
  return version;
}

int failures = 0;

void Fail(const QString& what) {
  std::fprintf(stderr, "save_loop: %s\n", what.toUtf8().constData());
  ++failures;
}

// The assessment window's start: notices are printed, a failure counts.
bool Open(ChildDatabase& db) {
  QString error;
  QStringList notices;
  const bool opened = db.OpenChildDatabase(&error, &notices);
  for (const QString& notice : notices)
    std::fprintf(stderr, "save_loop: %s\n",
                 QString(notice).replace('\n', ' ').toUtf8().constData());
  if (!error.isEmpty()) Fail(error);
  return opened;
}

bool Save(ChildDatabase& db, const ChildRecord& child) {
  QString error;
  const bool saved = db.SaveChild(child, &error);
  if (!error.isEmpty()) Fail(error);
  return saved;
}

QString Path(const QString& name) { return ProgramDirectory + name; }

const QStringList& Generations() {
  static const QStringList names = {"mensor_data_qor.dat", "mensor_data_qor.bak",
                                    "mensor_data_qor.ba1", "mensor_data_qor.ba2",
                                    "mensor_data_qor.ba3", "mensor_data_qor.ba4"};
  return names;
}

std::optional<qint64> GenerationVersion(int g) {
  if (!PathExists(Path(Generations()[g]))) return std::nullopt;
  return VersionOf(ReadWholeFile(Path(Generations()[g])));
}

// A file cut off while written is a beginning of the version it was to be.
void CheckBeginning(const QString& name, qint64 version) {
  const QByteArray bytes = ReadWholeFile(Path(name));
  if (!Expected(version).startsWith(bytes)) {
    Fail(QStringLiteral("%1 is not a beginning of version %2").arg(name).arg(version));
  }
}

int Check(bool cut) {
  const std::optional<qint64> current = GenerationVersion(0);
  if (!current) {
    Fail(QStringLiteral("mensor_data_qor.dat is missing or not one whole version"));
    return 1;
  }
  const qint64 v = *current;
  for (int g = 1; g < 6; ++g) {
    const std::optional<qint64> found = GenerationVersion(g);
    const QString name = Generations()[g];
    if (v - g < 0) {
      // Older than the first version: none yet, or while the chain fills up
      // the one a step is shifting.
      if (found && !(cut && *found == v - g + 1)) Fail(name + QStringLiteral(" is extra"));
      continue;
    }
    // Cut off, a generation may already hold its newer neighbour.
    if (!found || (*found != v - g && !(cut && *found == v - g + 1))) {
      Fail(QStringLiteral("%1 holds %2, not version %3")
               .arg(name, found ? QString::number(*found) : QStringLiteral("nothing"))
               .arg(v - g));
    }
  }
  const QString tmp = QStringLiteral("mensor_data_qor.dat.tmp");
  const QString made = QStringLiteral("mensor_data_qor.dat.new");
  if (cut) {
    if (PathExists(Path(made)) && VersionOf(ReadWholeFile(Path(made))) != v + 1) {
      Fail(made + QStringLiteral(" is not version ") + QString::number(v + 1));
    }
    if (PathExists(Path(tmp))) CheckBeginning(tmp, v + 1);
  } else {
    for (const QString& name :
         QDir(ProgramDirectory).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      if (name.contains(QLatin1String(".unfinished-"))) {
        CheckBeginning(name, v + 1);
      } else if (!Generations().contains(name)) {
        Fail(QStringLiteral("left behind: ") + name);
      }
    }
  }
  std::printf("version %lld\n", static_cast<long long>(v));
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: save_loop init|run|recover|check-cut|check FOLDER\n", stderr);
    return 2;
  }
  const QString command = QString::fromLocal8Bit(argv[1]);
  ProgramDirectory = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
  DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%d.%m.%Y"));
  ChildDatabase db;

  try {
    if (command == QLatin1String("init")) {
      WriteNewFileSynced(Path(Generations()[0]), Expected(0));
      return 0;
    }
    if (command == QLatin1String("recover")) return Open(db) && failures == 0 ? 0 : 1;
    if (command == QLatin1String("check-cut")) return Check(true);
    if (command == QLatin1String("check")) return Check(false);
    if (command == QLatin1String("run")) {
      if (!Open(db)) return 1;
      const std::optional<qint64> start = GenerationVersion(0);
      if (!start) {
        Fail(QStringLiteral("mensor_data_qor.dat is not one whole version"));
        return 1;
      }
      for (qint64 v = *start + 1;; ++v) {
        if (!Save(db, LoopChild(v))) return 1;
      }
    }
  } catch (const IoError& e) {
    Fail(QString::fromStdString(e.what()));
    return 1;
  }
  std::fputs("usage: save_loop init|run|recover|check-cut|check FOLDER\n", stderr);
  return 2;
}
