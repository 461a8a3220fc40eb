// Pixel checks of the percentile bar and the z-score label, shared by the
// tests of the widgets and of the windows that show them.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>

inline const QColor kYellow(240, 240, 50);
inline const QColor kSkyBlue(135, 206, 250);

// The bar is yellow except for a diamond centred on column x (rows 1..15 of
// that column, four pixels either side on row 8); x may lie outside.
inline ::testing::AssertionResult HasMarkerAt(const QImage& bar, int x) {
  if (bar.size() != QSize(150, 17))
    return ::testing::AssertionFailure() << "bar is " << bar.width() << "x" << bar.height();
  auto colour = [&](int px, int py) { return bar.pixelColor(px, py); };
  auto inside = [&](int px) { return px >= 0 && px < bar.width(); };
  if (inside(x)) {
    for (int y = 1; y <= 15; ++y)
      if (colour(x, y) != kSkyBlue)
        return ::testing::AssertionFailure() << "no marker at (" << x << "," << y << ")";
    for (int y : {0, 16})
      if (colour(x, y) != kYellow)
        return ::testing::AssertionFailure() << "marker too tall at (" << x << "," << y << ")";
  }
  for (int dx = -4; dx <= 4; ++dx)
    if (inside(x + dx) && colour(x + dx, 8) != kSkyBlue)
      return ::testing::AssertionFailure() << "no marker at (" << x + dx << ",8)";
  for (int dx : {-7, 7})
    if (inside(x + dx) && colour(x + dx, 8) != kYellow)
      return ::testing::AssertionFailure() << "marker too wide at (" << x + dx << ",8)";
  // Far from the marker the bar is plain yellow.
  for (int px = 0; px < bar.width(); ++px) {
    if (std::abs(px - x) <= 6) continue;
    for (int py = 0; py < bar.height(); ++py)
      if (colour(px, py) != kYellow)
        return ::testing::AssertionFailure() << "stray pixel at (" << px << "," << py << ")";
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult IsEmptyBar(const QImage& bar) {
  for (int px = 0; px < bar.width(); ++px)
    for (int py = 0; py < bar.height(); ++py)
      if (bar.pixelColor(px, py) != kYellow)
        return ::testing::AssertionFailure() << "marked pixel at (" << px << "," << py << ")";
  return ::testing::AssertionSuccess();
}

// The label as drawn: its background at the corner, and whether its text
// shows in the expected colour (some pixel nearer to it than to the
// background).
inline ::testing::AssertionResult LooksLike(QLabel* label, const QColor& background,
                                            const QColor& text) {
  const QImage image = label->grab().toImage();
  const QColor corner = image.pixelColor(0, 0);
  if (corner != background)
    return ::testing::AssertionFailure() << "background " << corner.name().toStdString()
                                         << ", expected " << background.name().toStdString();
  auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
  };
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) {
      const QColor c = image.pixelColor(x, y);
      if (distance(c, text) < distance(c, background) / 2) return ::testing::AssertionSuccess();
    }
  return ::testing::AssertionFailure() << "no text in " << text.name().toStdString();
}
