// The user-data window of the hand-held program: user name and password,
// asked once per run of the program and kept in HandheldUser and
// HandheldPassword (common/handover.h).
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class HandheldUserWindow;
}

class QLineEdit;

class HandheldUserWindow : public QDialog {
  Q_OBJECT

 public:
  explicit HandheldUserWindow(QWidget* parent = nullptr);
  ~HandheldUserWindow() override;

  // OK: the two texts, empty ones included, become HandheldUser and
  // HandheldPassword. Cancel (or Escape, or closing the window): the
  // pending HandheldCommand is cleared.
  void accept() override;
  void reject() override;

  QLineEdit* userEdit() const;
  QLineEdit* passwordEdit() const;

 private:
  std::unique_ptr<Ui::HandheldUserWindow> ui_;
};

// Shows HandheldUserWindow centred on the screen and waits for it; true on OK.
bool AskHandheldUserData(QWidget* parent = nullptr);
