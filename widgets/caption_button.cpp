#include "widgets/caption_button.h"

namespace {
// The button's frame and some air on either side of the caption.
constexpr int kCaptionMargin = 16;
constexpr int kLeastWidth = 40;
}  // namespace

CaptionButton::CaptionButton(QWidget* parent) : QPushButton(parent) {
  // A plain push button never gets narrower than its size hint.
  setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

void CaptionButton::setDesignedWidth(int width) {
  designedWidth_ = width;
  updateGeometry();
}

int CaptionButton::captionWidth() const {
  QString caption = text();
  caption.remove(QLatin1Char('&'));
  return std::max(fontMetrics().horizontalAdvance(caption) + kCaptionMargin, kLeastWidth);
}

QSize CaptionButton::sizeHint() const {
  return {std::max(designedWidth_, captionWidth()), QPushButton::sizeHint().height()};
}

QSize CaptionButton::minimumSizeHint() const {
  return {captionWidth(), QPushButton::minimumSizeHint().height()};
}
