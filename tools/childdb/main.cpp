// mensor-childdb list | show KEY | check
//
// Looks into the child database of the program folder without the windows:
// after a crash, before a migration, in a backup script. Reads only; no
// file is ever written (no date-order conversion, no backup). Output is
// UTF-8.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/program_context.h"
#include "common/regional.h"
#include "common/tool_help.h"
#include "common/version.h"
#include "individual/child_database.h"

namespace {

// Prints the keys of the child database, the whole record of one child, or a report on the state
// of its two files, the data and the archive. main parses the arguments first, then loads the
// program folder into the shared ProgramContext, and only then creates the database object that
// answers the command. Results are built up as strings and go to standard output through Out;
// warnings and failures go through Err to standard error, so a script can pipe the one without the
// other. The check command runs through PrintFileReport once per file, which has PrintInterrupted
// tell first what a cut-off change left.
std::string Usage() {
  return "usage: mensor-childdb list\n"
         "  or:  mensor-childdb show KEY\n"
         "  or:  mensor-childdb check\n" +
         WrappedParagraph(LangOr(HelpText::ProgramFolder)).toStdString();
}

QString HelpPage() {
  return WrappedParagraph(LangOr(HelpText::Childdb)) + QLatin1Char('\n') +
         LangOr(HelpText::Options) + QLatin1Char('\n') +
         OptionLine("  --help     ", HelpText::ThisText) +
         OptionLine("  --version  ", HelpText::TheVersion);
}

void Out(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

// Adds the tool's name and the line end itself, so callers pass the bare message.
void Err(const QString& text) {
  const QByteArray bytes = (QStringLiteral("mensor-childdb: ") + text + QLatin1Char('\n')).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

// A failure as one line: its paragraphs joined.
void ErrFailure(QString text) {
  text.replace(QLatin1String("\n\n"), QLatin1String(" "));
  Err(text);
}

// One value per line: a line break inside a value would look like a field.
QString OneLine(QString value) {
  // Each character is replaced on its own: a CR LF pair becomes two spaces.
  value.replace(QLatin1Char('\r'), QLatin1Char(' '));
  value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return value;
}

// Fifteen significant digits bring a decimal figure back as it was entered, 12.1 as "12.1", where
// 17 would show the binary remainder. QString::number ignores the locale, so the decimal sign is a
// point whatever the regional formats. The parents' birth dates are doubles too and come out as
// plain numbers.
QString Number(double value) { return QString::number(value, 'g', 15); }

QString Flag(bool set) { return set ? QStringLiteral("y") : QStringLiteral("n"); }

// Writes one "name, tab, value" line per field and then "visit, number, field name, value" lines.
// Fields of the child are printed even when empty, so their lines are the same for each child;
// empty visit fields are left out.
void PrintChild(const ChildRecord& c) {
  const std::pair<const char*, QString> fields[] = {
      {"family_name", c.family_name},
      {"first_name", c.first_name},
      {"id", c.id},
      {"sex", c.sex},
      {"birth_date", c.birth_date},
      {"birth_date_estimated", Flag(c.birth_date_estimated)},
      {"birth_date_unknown", Flag(c.birth_date_unknown)},
      {"notes", c.notes},
      {"mother_weight_kg", Number(c.mother_weight_kg)},
      {"mother_height_cm", Number(c.mother_height_cm)},
      {"father_weight_kg", Number(c.father_weight_kg)},
      {"father_height_cm", Number(c.father_height_cm)},
      {"mother_first_name", c.mother_first_name},
      {"mother_family_name", c.mother_family_name},
      {"mother_birth_date", Number(c.mother_birth_date)},
      {"father_first_name", c.father_first_name},
      {"father_family_name", c.father_family_name},
      {"father_birth_date", Number(c.father_birth_date)},
      {"street", c.street},
      {"place", c.place},
      {"postal_code", c.postal_code},
      {"phone", c.phone},
      {"email", c.email},
      {"district", c.district},
      {"province", c.province},
      {"state", c.state},
      {"country", c.country},
  };
  QString out;
  for (const auto& [name, value] : fields) {
    out += QLatin1String(name) + QLatin1Char('\t') + OneLine(value) + QLatin1Char('\n');
  }
  int number = 0;
  for (const VisitRecord& visit : c.visits) {
    // Counted before the fields are looked at, so a visit with nothing filled in still uses up its
    // number: if the second of three is empty, the output goes from visit 1 to visit 3.
    ++number;
    // Visit fields count from 1 but the array of their names from 0, hence the f - 1 below.
    for (int f = 1; f <= VisitRecord::kFieldCount; ++f) {
      if (visit.field(f).isEmpty()) continue;
      // Name and value go in with one arg call, which fills both places in a single pass; a "%1"
      // inside a visit's text therefore stays as it is.
      out += QStringLiteral("visit\t%1\t%2\t%3\n")
                 .arg(number)
                 .arg(QLatin1String(kVisitFieldNames[static_cast<size_t>(f - 1)]),
                      OneLine(visit.field(f)));
    }
  }
  Out(out);
}

// Without a slash lastIndexOf gives -1, so this returns the whole path and FolderOf an empty one.
// With one, "/data/a.dat" splits into "a.dat" and "/data/", the slash staying with the folder.
QString FileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A leftover beside the file by its name, one elsewhere (beside a linked
// file's target) by its path.
QString Leftover(const QString& path, const QString& reportPath) {
  // The folders are compared as text; another spelling of the same folder counts as elsewhere and
  // gets the full path.
  return FolderOf(path) == FolderOf(reportPath) ? FileName(path) : path;
}

// What an interrupted change left and what the next start of the program
// does with it; the tool itself changes nothing.
void PrintInterrupted(const ChildDatabase::FileReport& report, bool required) {
  const InterruptedReplacement& left = report.interrupted;
  const QString name = FileName(report.path);
  QString out;
  // This case and the unfinished one below are independent: when both are set, two lines come out,
  // the made change first.
  if (!left.committed.isEmpty()) {
    const QString backup =
        Leftover(FileReplacement::ForFile(left.path, FileReplacement::Backup::Rotate).backupPath(),
                 report.path);
    out += QStringLiteral(
               "%1: a change was cut off after it was made: the next start puts %2 "
               "in place")
               .arg(name, Leftover(left.committed, report.path));
    // With no present file there is nothing to keep, and the line ends after "in place".
    if (report.present) {
      out += QStringLiteral(", keeping the present file as %1").arg(backup);
      if (left.backupProgress > 1) out += QStringLiteral(" (its backups were being shifted)");
    }
    out += QLatin1Char('\n');
  }
  if (!left.unfinished.isEmpty()) {
    const QString tmp = Leftover(left.unfinished, report.path);
    if (left.unfinishedEmpty) {
      out += QStringLiteral(
                 "%1: a change was cut off before it was made: the next start removes "
                 "the empty %2")
                 .arg(name, tmp);
    } else {
      out += QStringLiteral(
                 "%1: a change was cut off before it was made: the next start sets %2 "
                 "aside as %3.unfinished-<date>-<time>")
                 .arg(name, tmp, Leftover(left.path, report.path));
    }
    if (!left.committed.isEmpty()) {
      // The made version above decides what the file becomes.
    } else if (report.present) {
      out += QStringLiteral(" and keeps %1 as it is").arg(name);
    } else if (required) {
      out += QStringLiteral(" and creates a new, empty %1").arg(name);
    } else {
      out += QStringLiteral("; there is still no archive");
    }
    out += QLatin1Char('\n');
  }
  Out(out);
}

// `required` tells a file that should exist from one that may rightly be absent, and changes only
// the wording. The leftovers are printed before the test for presence, so that a file an
// interrupted change left missing still gets them told. A missing or unreadable file ends the
// report early, without the summary line.
void PrintFileReport(const ChildDatabase::FileReport& report, bool required) {
  const QString name = FileName(report.path);
  PrintInterrupted(report, required);
  if (!report.present) {
    if (required) {
      Out(QStringLiteral("%1: missing\n").arg(name));
    } else {
      Out(QStringLiteral("%1: not present (no child archived yet)\n").arg(name));
    }
    return;
  }
  if (!report.error.isEmpty()) {
    Out(QStringLiteral("%1: unreadable: %2\n").arg(name, report.error));
    return;
  }
  QString out;
  for (const ChildFile::Problem& p : report.check.problems) {
    out += QStringLiteral("%1:%2: %3\n").arg(name).arg(p.line).arg(OneLine(p.text));
  }
  for (const ChildFile::Problem& p : report.check.notes) {
    out += QStringLiteral("%1:%2: note: %3\n").arg(name).arg(p.line).arg(OneLine(p.text));
  }
  const size_t problems = report.check.problems.size();
  // Notes don't count here: one record with two notes and no problem gives "1 record, sound",
  // three records with two problems "3 records, 2 problems".
  out += QStringLiteral("%1: %2 %3, %4\n")
             .arg(name)
             .arg(report.check.records)
             .arg(report.check.records == 1 ? QStringLiteral("record") : QStringLiteral("records"))
             .arg(problems == 0 ? QStringLiteral("sound")
                                : QStringLiteral("%1 %2").arg(problems).arg(
                                      problems == 1 ? QStringLiteral("problem")
                                                    : QStringLiteral("problems")));
  Out(out);
}

}  // namespace

// Exit status: 0 on success, 1 when reading fails, the key is unknown or the check finds the files
// not sound, 2 for arguments that make no valid command.
int main(int argc, char** argv) {
  // The messages below come from the language file, as --help does.
  LoadHelpLanguage(argv[0]);
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  // Help is given only when asked for alone; "list --help" falls through to the usage text and
  // status 2.
  if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
    PrintHelp(Usage().c_str(), HelpPage());
    return 0;
  }
  if (args.size() == 1 && args[0] == QLatin1String("--version")) {
    PrintVersion("mensor-childdb");
    return 0;
  }
  // value(0) gives an empty string when there are no arguments, which matches no command.
  const QString command = args.value(0);
  const bool valid = (command == QLatin1String("list") && args.size() == 1) ||
                     (command == QLatin1String("show") && args.size() == 2) ||
                     (command == QLatin1String("check") && args.size() == 1);
  if (!valid) {
    std::fputs(Usage().c_str(), stderr);
    return 2;
  }

  // The same loader as the program's; the database needs only the folder
  // and the regional formats.
  ProgramContext::Instance().Load(ExecutableFolder(argv[0]), 0);
  ChildDatabase database;
  QString error;
  // Read without a lock: the instance that has the database open may
  // change it meanwhile.
  const std::optional<LockHolder> holder = ChildDatabase::OtherHolder();
  // Only a warning: the command goes on, and check uses the holder again at its end.
  if (holder) {
    Err(LangOr(ToolText::ChilddbOpenElsewhere).arg(ChildDatabase::DataPath(), holder->describe()));
  }

  if (command == QLatin1String("list")) {
    const QStringList keys = database.ListChildren(&error);
    // The error text decides, not the list: a database without children prints nothing and
    // succeeds.
    if (!error.isEmpty()) {
      ErrFailure(error);
      return 1;
    }
    QString out;
    for (const QString& key : keys) out += OneLine(key) + QLatin1Char('\n');
    Out(out);
    return 0;
  }
  if (command == QLatin1String("show")) {
    const std::optional<ChildRecord> child = database.LoadChild(args[1], nullptr, &error);
    // Tested before the child itself, so that a failed read is not reported as an unknown key.
    if (!error.isEmpty()) {
      ErrFailure(error);
      return 1;
    }
    if (!child) {
      Err(LangOr(ToolText::NoChildWithKey).arg(args[1]));
      return 1;
    }
    PrintChild(*child);
    return 0;
  }
  // Only check can get here, as list and show have returned; a new command needs its place in
  // `valid` and a branch above.
  const ChildDatabase::Report report = database.Check();
  PrintFileReport(report.data, true);
  PrintFileReport(report.archive, false);
  // What looks like a cut-off change may be the other instance's save under way, which qualifies
  // the "next start" lines printed above.
  if (holder && (report.data.interrupted.any() || report.archive.interrupted.any())) {
    Out(QStringLiteral("%1 is open in %2, which may be saving right now: no start touches "
                       "these files while it runs\n")
            .arg(FileName(report.data.path), holder->describe()));
  }
  return report.sound() ? 0 : 1;
}
