#include "common/text_form.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes before and after a multi-byte character, at every position against
// the eight-byte runs the reader skips at once: the character decides
// wherever it falls.
TEST(KindOfText, DecidesByEveryByteWhereverItFalls) {
  const struct {
    const char* what;
    std::string bytes;
    TextBytes kind;
  } characters[] = {
      {"nothing beyond ASCII", "", TextBytes::Ascii},
      {"e acute", "\xC3\xA9", TextBytes::Utf8},
      {"euro sign", "\xE2\x82\xAC", TextBytes::Utf8},
      {"emoji", "\xF0\x9F\x98\x80", TextBytes::Utf8},
      {"Windows-1252 e acute", "\xE9", TextBytes::Other},
      {"a lead byte without its second byte", "\xC3", TextBytes::Other},
      {"overlong slash", "\xC0\xAF", TextBytes::Other},
      {"surrogate", "\xED\xA0\x80", TextBytes::Other},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", TextBytes::Other},
  };
  for (const auto& c : characters) {
    for (size_t before = 0; before <= 17; ++before) {
      for (const size_t after : {0, 1, 7, 8, 9}) {
        SCOPED_TRACE(testing::Message() << c.what << " after " << before << " before " << after);
        const std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'b');
        EXPECT_EQ(KindOfText(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))),
                  c.kind);
      }
    }
  }
}

}  // namespace
