/*
 * Sends addresses and help topics down one path, OpenUrl, which prefers a replacement opener to
 * the desktop's own.
 */
#include "common/help.h"

#include <QDesktopServices>

#include "common/files.h"

namespace {
std::function<bool(const QUrl&)>& Opener() {
  static std::function<bool(const QUrl&)> opener;
  return opener;
}
}  // namespace

bool OpenUrl(const QUrl& url) {
  // An empty std::function tests false, so after nullptr the call goes to QDesktopServices again.
  if (Opener()) return Opener()(url);
  return QDesktopServices::openUrl(url);
}

void SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener) {
  Opener() = std::move(opener);
}

QUrl HelpUrl(const QString& topic) {
  QUrl url = QUrl::fromLocalFile(InstalledFile(QString::fromLatin1(kHelpFileName)));
  if (!topic.isEmpty()) url.setFragment(topic);
  return url;
}

bool OpenHelp(const QString& topic) { return OpenUrl(HelpUrl(topic)); }
