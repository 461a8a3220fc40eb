// Starting and stopping outside programs (word processor, spreadsheet,
// hand-held program). Programs get a list of arguments and never pass through
// a shell, so a user's text is always exactly one argument.
#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <vector>

// Runs program with arguments, its own folder as working directory.
//   timeoutMs == 0: start it and return at once (exitCode 0).
//   timeoutMs  > 0: wait for it to end, at most timeoutMs; exitCode is its exit code.
//   timeoutMs  < 0: start it and wait at most -timeoutMs for it to be running,
//                   then leave it running (exitCode 0).
// When the wait runs out the program is killed, exitCode becomes 1 and the
// result is false. Also false when the program cannot be started.
// `hidden` asked for no console window on the original platform; there is
// none here.
bool RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs, int& exitCode,
                bool hidden);

// Ids of the running processes (the calling one excepted) whose executable
// name, full executable path or process name equals executableName,
// ignoring case.
std::vector<pid_t> FindProcessesByName(const QString& executableName);
