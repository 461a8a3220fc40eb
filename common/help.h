// Opening web addresses and the help file in the desktop's browser.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Name of the help file in the program folder.
inline constexpr const char* kHelpFileName = "mensor.html";

// Opens the address with the desktop's "open" action; false when that fails.
bool OpenUrl(const QUrl& url);
// Tests replace the desktop's action with a recorder (nullptr restores it).
void SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener);

// The help file's address for a topic (its anchor; empty: the start).
QUrl HelpUrl(const QString& topic = {});
bool OpenHelp(const QString& topic = {});
