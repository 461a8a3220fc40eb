// Helpers of the window tests: a fresh program folder per test, finding a
// window's controls, waiting for a state without fixed sleeps, and
// screenshots to look at.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <vector>

// The child of `parent` with the object name and type; a missing one fails
// the test and gives nullptr.
template <typename T = QWidget>
T* FindChild(const QObject* parent, const char* name) {
  T* child = parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
  EXPECT_NE(child, nullptr) << "no child " << name;
  return child;
}

// The visible top-level window of type W (the last Qt lists); nullptr when
// none is on screen.
template <typename W>
W* VisibleTopLevel() {
  W* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<W*>(w); c && c->isVisible()) found = c;
  return found;
}

// Processes events until `done` holds or `timeoutMs` passed; returns done().
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Lets pending events (layouts, paints, deferred deletes) run once.
inline void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Deletes every top-level window (deleting a window deletes the windows it
// owns, hence the guarded pointers) and lets the deletions run.
inline void CloseAllWindows() {
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
  for (QPointer<QWidget>& w : windows) delete w.data();
  Settle();
}

// The visible top-level window of the class `name` that `open` brought up
// (the last one found); null if none.
inline QWidget* OpenedWindow(const char* name, const std::function<void()>& open) {
  open();
  Settle();
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->inherits(name)) found = w;
  return found;
}

// Saves the widget as build/screenshots/<name>.png and returns the picture.
inline QImage SaveScreenshot(QWidget* widget, const QString& name) {
  Settle();
  const QImage image = widget->grab().toImage();
  QDir().mkpath(QStringLiteral(MENSOR_SCREENSHOT_DIR));
  image.save(QStringLiteral(MENSOR_SCREENSHOT_DIR) + "/" + name + ".png");
  return image;
}

// A temporary program folder holding copies of the built data files; it
// becomes MENSOR_HOME for the test's lifetime.
class TestProgramFolder {
 public:
  TestProgramFolder() {
    // Fresh copies from the sources, not the build's program folder, which
    // keeps whatever version it was first given.
    const QString files[][2] = {
        {QStringLiteral(MENSOR_REFERENCE_FILE), "mensor_qor2005.dat"},
        {QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat"), "language.dat"},
        {QStringLiteral(MENSOR_SOURCE_DIR "/data/help/mensor.html"), "mensor.html"}};
    for (const auto& [source, name] : files)
      if (QFile::exists(source)) QFile::copy(source, dir_.path() + "/" + name);
    previous_ = qgetenv("MENSOR_HOME");
    hadPrevious_ = qEnvironmentVariableIsSet("MENSOR_HOME");
    qputenv("MENSOR_HOME", dir_.path().toLocal8Bit());
  }
  ~TestProgramFolder() {
    if (hadPrevious_)
      qputenv("MENSOR_HOME", previous_);
    else
      qunsetenv("MENSOR_HOME");
  }
  TestProgramFolder(const TestProgramFolder&) = delete;
  TestProgramFolder& operator=(const TestProgramFolder&) = delete;

  QString path() const { return dir_.path() + "/"; }
  QString file(const QString& name) const { return path() + name; }

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
  bool hadPrevious_ = false;
};

// The same with the window's caption above the picture, as the title bar
// shows it, and the pointer's shape when the program set one.
inline QImage SaveScreenshotWithCaption(QWidget* window, const QString& name) {
  Settle();
  const QImage content = window->grab().toImage();
  QImage image(content.width(), content.height() + 24, QImage::Format_RGB32);
  image.fill(QColor(60, 90, 140));
  QPainter painter(&image);
  painter.setPen(Qt::white);
  QString caption = window->windowTitle();
  if (const QCursor* cursor = QGuiApplication::overrideCursor())
    caption += cursor->shape() == Qt::WaitCursor ? QStringLiteral("   [pointer: hourglass]")
                                                 : QStringLiteral("   [pointer: set]");
  painter.drawText(QRect(8, 0, image.width() - 16, 24), Qt::AlignVCenter | Qt::AlignLeft, caption);
  painter.drawImage(0, 24, content);
  painter.end();
  QDir().mkpath(QStringLiteral(MENSOR_SCREENSHOT_DIR));
  image.save(QStringLiteral(MENSOR_SCREENSHOT_DIR) + "/" + name + ".png");
  return image;
}
