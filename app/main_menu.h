// The main menu: the three main functions, each in windows of its own, and
// the About panel.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class MainMenu;
}

// Lifetime: the menu lives as long as the program (main() holds it). The
// windows it opens are created with new and delete themselves when closed
// (WA_DeleteOnClose, set here by the opener for every one of them).
// The layout is main_menu.ui; this class holds the behaviour.
class MainMenu : public QWidget {
  Q_OBJECT

 public:
  explicit MainMenu(QWidget* parent = nullptr);
  ~MainMenu() override;

  // The address the link label opens.
  static QString WebAddress();

 signals:
  // The menu has closed, and with it every other window: the program ends.
  void menuClosed();

 public slots:
  void openCalculator();
  void openAssessment();
  void openSurvey();
  void showAbout();
  void hideAbout();
  void openWebsite();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::MainMenu> ui_;
};
