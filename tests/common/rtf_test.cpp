#include "common/rtf.h"

#include <gtest/gtest.h>

#include "common/qstring_print.h"

namespace {

TEST(RtfEscape, ControlCharactersAndCharactersBeyondTheCodePage) {
  const struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"M\xC3\xBCller", "M\xC3\xBCller"},  // ü is in Windows-1252
      {"Ay\xC5\x9F"
       "e",
       "Ay\\u351?e"},  // ş is not
      {"O}Brien", "O\\}Brien"},
      {"Ann}", "Ann\\}"},
      {"{\\rtf1", "\\{\\\\rtf1"},
      {"C:\\temp", "C:\\\\temp"},
      {"\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},  // the euro sign is in it too
      {"\xEF\xBC\x81", "\\u-255?"},          // above 32767: signed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RtfEscape(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped));
  }
}

}  // namespace
