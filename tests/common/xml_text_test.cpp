/*
 * Runs DecodeXmlEntities and DecodeExchangeText over tables of input and expected output. The
 * expected texts are UTF-8 bytes turned into QString, so that a match is made on characters. For
 * the second function the tables also pin down which encoding was chosen and where the input
 * stopped being UTF-8.
 */
#include "common/xml_text.h"

#include <gtest/gtest.h>

#include "common/qstring_print.h"

namespace {

TEST(DecodeXmlEntities, PredefinedEntitiesAndCharacterReferences) {
  const struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"Smith &amp; Sons", "Smith & Sons"},
      {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
      {"&amp;lt;", "&lt;"},  // one pass
      {"M&#252;ller", "M\xC3\xBCller"},
      {"M&#xFC;ller &#x15F;", "M\xC3\xBCller \xC5\x9F"},
      {"&#128512;", "\xF0\x9F\x98\x80"},
      // Not entities, or characters no text holds: left as they are.
      {"a & b; &nbsp; &#0; &#xD800; &#x110000; &#12a; &;",
       "a & b; &nbsp; &#0; &#xD800; "
       "&#x110000; &#12a; &;"},
      {"&amp", "&amp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeXmlEntities(QString::fromUtf8(c.text)), QString::fromUtf8(c.decoded));
  }
}

TEST(DecodeExchangeText, Utf8WhenValidElseWindows1252) {
  const struct Case {
    // A QByteArray because the UTF-16 case holds zero bytes, which would end a C string; its
    // length 6 is given for the same reason.
    QByteArray bytes;
    const char* text;
    bool cp1252;
    // Counted from 1, with 0 for input that needed no fallback: in "a\nM\xFCller" one newline
    // comes before the bad byte, which gives 2.
    int line;
  } cases[] = {
      {"plain", "plain", false, 0},
      {"M\xC3\xBCller", "M\xC3\xBCller", false, 0},
      {"\xEF\xBB\xBFM\xC3\xBCller", "M\xC3\xBCller", false, 0},  // the mark is dropped
      {"a\nM\xFCller", "a\nM\xC3\xBCller", true, 2},
      {"\xC3", "\xC3\x83", true, 1},                              // cut-off sequence
      {"\xC0\xAF", "\xC3\x80\xC2\xAF", true, 1},                  // overlong
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", true, 1},  // a surrogate
      {QByteArray("\xFF\xFEM\0\xFC\0", 6), "M\xC3\xBC", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ExchangeText decoded = DecodeExchangeText(c.bytes);
    EXPECT_EQ(decoded.text, QString::fromUtf8(c.text));
    EXPECT_EQ(decoded.readAsCp1252, c.cp1252);
    EXPECT_EQ(decoded.firstNonUtf8Line, c.line);
  }
}

}  // namespace
