// The general error handler: the full stop it appends, and an error that
// escapes any event handler shown in its box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <utility>

#include "Errors.h"
#include "GeneralErrorHandler.h"
#include "ModalAnswer.h"

namespace {

TEST(Full_Stop, AppendedWhenTheLastCharacterSortsAfterTheFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"Disk full", "Disk full."},
      {"I/O error 1005", "I/O error 1005."},
      {"Range check error", "Range check error."},
      {"Ends.", "Ends."},
      {"Ends!", "Ends!"},
      {"(bytes)", "(bytes)"},
      {"a/", "a/."},
      {"", ""},
      {"-", "-"},
      {"\xc3\xa9", "\xc3\xa9."},
  };
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(With_Full_Stop(QString::fromUtf8(text)).toUtf8().toStdString(), shown) << text;
}

// An error from any event handler, not only a command's, stops at the
// application and is shown; the event loop goes on.
TEST(Guarded_Application, AnErrorEscapingAnEventHandlerIsShownAndGoesNoFurther) {
  class TThrowing_Object : public QObject {
    bool event(QEvent*) override { throw ERangeError(); }
  } receiver;
  TError_Box box;
  const auto answer = Record_Error_Box(box);
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  ASSERT_TRUE(answer->Answered());
  Expect_Error_Box(box, "Range check error.");
}

}  // namespace
