// The main menu: the three main functions, each in windows of its own, and
// the About panel.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QFrame;

class Tintrof : public QWidget {
  Q_OBJECT

 public:
  explicit Tintrof(QWidget* parent = nullptr);

  // The address the link label opens.
  static QString WebAddress();

 signals:
  // The menu has closed, and with it every other window: the program ends.
  void menuClosed();

 public slots:
  void CalculatorClick();
  void IndassessClick();
  void surveyClick();
  void aboutClick();
  void BitBtn1Click();
  void Label8Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* Label1_ = nullptr;
  QLabel* Label14_ = nullptr;
  QPushButton* Calculator_ = nullptr;
  QPushButton* Indassess_ = nullptr;
  QPushButton* survey_ = nullptr;
  QPushButton* about_ = nullptr;
  QFrame* Panel1_ = nullptr;
  QLabel* Label8_ = nullptr;
};
