// The hand-held data-collection program EpiHandyCmd, shared by the
// assessment window and the survey window: finding it, the arguments of its
// four commands, and carrying a command out.
//
// The program lives in the program folder as EpiHandyCmd (or
// EpiHandyCmd.exe) and is started with that folder as its working folder.
// Every switch is one argument, the user's texts inserted as typed and never
// split, quoted or passed through a shell:
//   "open_database"  -U:<user> -P:<password> -F:<export file> -A:<application>
//                    (the assessment window: child.tmp and INDIVI; the survey
//                    window: test.tmp and SURVEY)
//   "questionaire"   -U:<user> -P:<password> -F:scrap.tmp -A:QMAKER
//   "connectivity"   -U:<user> -P:<password> -F:scrap.tmp -A:CONSET
//   "userm"          -U:<user> -P:<password> -F:scrap.tmp -A:USRMGM
// The program gets the bare file name and writes the file into its working
// folder; that is where the result is read from.
//
// While the program runs, the caller's windows keep painting: the wait is a
// local event loop that leaves out user input, and a time-out ends the
// program. The password is never written anywhere: not into a message, not
// onto standard error (the program's own output is discarded too, since it
// may echo its command line).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// How long a command may take before the program is stopped.
inline constexpr int kHandheldTimeoutMs = 10'000'000;

// The program's path: EpiHandyCmd in the program folder, else
// EpiHandyCmd.exe there; empty when neither exists.
QString FindHandheldProgram();

// What "open_database" fetches for one window.
struct HandheldSide {
  QString exportFile;   // bare name
  QString application;  // the -A: switch of "open_database"
};
// The assessment window's and the survey window's.
HandheldSide IndividualHandheldSide();  // child.tmp, INDIVI
HandheldSide SurveyHandheldSide();      // test.tmp, SURVEY

// A window's caption while it waits for the program to end.
QString HandheldWaitingCaption(const QString& caption);

// All commands but "connectivity" want a user name and password first.
bool HandheldCommandNeedsUserData(const QString& command);

// The program's arguments for a command; empty for an unknown command.
QStringList HandheldArguments(const QString& command, const HandheldSide& side, const QString& user,
                              const QString& password);

struct HandheldRun {
  enum class Outcome {
    Succeeded,      // ended by itself with exit code 0
    NotInstalled,   // no program in the program folder
    NotStarted,     // it could not be started, or the command is unknown
    TimedOut,       // stopped after the time-out
    Failed,         // ended with another exit code, or crashed
    StaleFileKept,  // an earlier export file could not be moved aside
  };
  Outcome outcome = Outcome::NotStarted;
  QString command;
  QString program;  // the path started (or looked for)
  int exitCode = 0;
  // "open_database": where the export file is expected, and its bytes when
  // the run succeeded and the program wrote the file during this run.
  QString exportPath;
  std::optional<QByteArray> exportBytes;
  // An earlier export file found before the start was renamed to this.
  QString movedAside;
  // For the user whenever the run did not succeed, or its export could not
  // be read: names the program and says that nothing was read.
  QString message;

  bool succeeded() const { return outcome == Outcome::Succeeded; }
};

// Carries out the pending HandheldCommand with HandheldUser and
// HandheldPassword, and clears HandheldCommand. For "open_database" an
// export file left from an earlier run is first renamed (to <name>.old, or
// <name>.old2 and so on when that is taken, so that nothing in it is lost);
// if that fails, the program is not started. Shows nothing; needs a
// QCoreApplication for its wait.
HandheldRun CarryOutHandheldCommand(const HandheldSide& side, int timeoutMs = kHandheldTimeoutMs);

// Asks for the user name and password (the HandheldUserWindow dialog: on OK it sets
// HandheldUser and HandheldPassword); true on OK.
using UserDataRequest = std::function<bool()>;

// A click on a hand-held button: sets HandheldCommand; when the command
// wants user data and the user name or the password is still empty, asks
// for them first and carries the command out once they were given. Cancel
// clears HandheldCommand, starts nothing and gives nullopt.
std::optional<HandheldRun> RunHandheldCommand(const QString& command, const HandheldSide& side,
                                              const UserDataRequest& askUserData,
                                              int timeoutMs = kHandheldTimeoutMs);
