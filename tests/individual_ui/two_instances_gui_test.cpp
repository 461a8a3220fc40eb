// The assessment window of a second program instance: it shows the child
// database read-only, says who has it open, and saves only once that
// instance has closed it.
#include <QMessageBox>
#include <QProcess>

#include "assessment_gui_support.h"

namespace assessment_test {
namespace {

TEST_F(AssessmentTest, ASecondInstanceShowsTheDatabaseReadOnlyAndSavesOnceItIsFree) {
  const QString data = folder.file("mensor_data_qor.dat");
  {
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dmy\r\n\r\n");
  }
  QProcess other;
  other.start(QStringLiteral(MENSOR_INSTANCE_SAVER), {QStringLiteral("hold"), data});
  ASSERT_TRUE(other.waitForStarted(10000));
  ASSERT_TRUE(other.waitForReadyRead(10000));
  ASSERT_EQ(other.readAllStandardOutput(), "held\n");
  const QString process = QStringLiteral("process %1").arg(other.processId());

  dialogs.expectInform(QStringLiteral("opened read-only"));
  open();
  ASSERT_FALSE(dialogs.calls().empty());
  EXPECT_TRUE(dialogs.calls().back().text.contains(process))
      << dialogs.calls().back().text.toStdString();
  EXPECT_EQ(dialogs.calls().back().icon, Dialogs::Icon::Warning);
  {
    // The message as the user sees it.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("MENSOR-2005"),
                    dialogs.calls().back().text, QMessageBox::Ok);
    box.show();
    SaveScreenshot(&box, "assessment_read_only_message");
  }

  typeInto(edit("FamilyName"), QStringLiteral("Gray"));
  typeInto(edit("FirstName"), QStringLiteral("Ada"));
  dialogs.expectInform(process);
  EXPECT_FALSE(window->saveChild());
  EXPECT_TRUE(saveEnabled());
  EXPECT_EQ(ReadBytes(data), "dmy\r\n\r\n");
  SaveScreenshot(window, "assessment_read_only");

  other.closeWriteChannel();
  ASSERT_TRUE(other.waitForFinished(10000));
  EXPECT_TRUE(window->saveChild());
  EXPECT_FALSE(saveEnabled());
  EXPECT_TRUE(ReadBytes(data).contains("Gray\tAda"));
}

}  // namespace
}  // namespace assessment_test
