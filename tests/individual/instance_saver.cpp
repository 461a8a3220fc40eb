// A second program instance for the two-instance tests.
//
//   instance_saver save FOLDER NAME ROUNDS  opens the child database of
//       FOLDER as the assessment window does, saves the child NAME five
//       times with the next version in its notes, closes it, ROUNDS times;
//       each save prints "saved N" or "refused N" as soon as it is done
//   instance_saver hold PATH  holds the lock of PATH as a window that has
//       the file open, prints "held", and lets go when standard input ends
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <iostream>
#include <string>

#include "common/file_lock.h"
#include "common/files.h"
#include "common/regional.h"
#include "individual/child_database.h"

namespace {

ChildRecord Child(const QString& name, int version) {
  ChildRecord child;
  child.family_name = name;
  child.first_name = QStringLiteral("Instance");
  child.id = QStringLiteral("1");
  child.sex = QStringLiteral("f");
  child.birth_date = QStringLiteral("01.03.2020");
  child.notes = QStringLiteral("version %1").arg(version);
  return child;
}

int Save(const QString& name, int rounds) {
  int version = 0;
  for (int round = 0; round < rounds; ++round) {
    ChildDatabase db;
    QString error;
    QStringList notices;
    if (!db.OpenChildDatabase(&error, &notices)) {
      std::fprintf(stderr, "instance_saver: %s\n", error.toUtf8().constData());
      return 1;
    }
    for (int k = 0; k < 5; ++k) {
      ++version;
      const bool saved = db.SaveChild(Child(name, version), &error);
      std::printf("%s %d\n", saved ? "saved" : "refused", version);
      std::fflush(stdout);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Names the program in its locks, as the program's own application does.
  QCoreApplication application(argc, argv);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "save" && argc == 5) {
    ProgramDirectory = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%d.%m.%Y"));
    return Save(QString::fromLocal8Bit(argv[3]), std::stoi(argv[4]));
  }
  if (command == "hold" && argc == 3) {
    FileLock lock;
    LockHolder holder;
    if (!lock.acquire(QString::fromLocal8Bit(argv[2]), &holder)) {
      std::fprintf(stderr, "instance_saver: held by %s\n", holder.describe().toUtf8().constData());
      return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  std::fputs("usage: instance_saver save FOLDER NAME ROUNDS | hold PATH\n", stderr);
  return 2;
}
