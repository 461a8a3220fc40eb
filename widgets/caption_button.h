// A push button of its designed width that grows with a longer caption and,
// where its row is short of room, gives way down to what its caption needs
// (the style alone would make every button at least 80 pixels wide and
// never narrower than that).
#pragma once

#include <QPushButton>

class CaptionButton : public QPushButton {
  Q_OBJECT
  // The width the button has when its caption fits in it.
  Q_PROPERTY(int designedWidth READ designedWidth WRITE setDesignedWidth)

 public:
  explicit CaptionButton(QWidget* parent = nullptr);

  int designedWidth() const { return designedWidth_; }
  void setDesignedWidth(int width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int captionWidth() const;

  int designedWidth_ = 0;
};
