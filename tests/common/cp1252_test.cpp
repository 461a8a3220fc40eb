#include "common/cp1252.h"

#include <gtest/gtest.h>

#include <array>

#include "qstring_print.h"

TEST(Cp1252, EveryByteRoundTrips) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  const QString text = FromCp1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(ToCp1252(text), all);
}

TEST(Cp1252, MapsTheHighHalf) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  };
  const Case cases[] = {
      {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
      {0x8F, 0x008F}, {0x90, 0x0090}, {0x96, 0x2013}, {0x9D, 0x009D}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xA5, 0x00A5}, {0xE9, 0x00E9}, {0xFC, 0x00FC}, {0xFF, 0x00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(FromCp1252Char(static_cast<char>(c.byte)).unicode(), c.unicode);
    EXPECT_EQ(static_cast<unsigned char>(ToCp1252Char(QChar(c.unicode))), c.byte);
  }
}

// Texts of plain ASCII and texts with one byte of the high half, that byte
// at every place against the eight-byte runs the decoder checks at once.
TEST(Cp1252, DecodesTextsWhereverTheirHighBytesFall) {
  EXPECT_EQ(FromCp1252(QByteArray()), QString());
  EXPECT_EQ(FromCp1252(QByteArray("plain ASCII of some length")),
            QStringLiteral("plain ASCII of some length"));
  const std::array<std::pair<unsigned char, char16_t>, 4> bytes = {
      {{0x80, 0x20AC}, {0x9F, 0x0178}, {0xE9, 0x00E9}, {0x7F, 0x007F}}};
  for (const auto& [byte, unicode] : bytes) {
    for (int before = 0; before <= 17; ++before) {
      for (const int after : {0, 1, 8, 9}) {
        SCOPED_TRACE(testing::Message() << int{byte} << " after " << before << " before " << after);
        const QByteArray text =
            QByteArray(before, 'a') + static_cast<char>(byte) + QByteArray(after, 'b');
        EXPECT_EQ(FromCp1252(text), QString(before, QLatin1Char('a')) + QChar(unicode) +
                                        QString(after, QLatin1Char('b')));
      }
    }
  }
}

TEST(Cp1252, UnmappableCharactersBecomeOneQuestionMarkEach) {
  // U+0080 and U+009E are C1 codes the code page puts elsewhere; a
  // character outside the BMP is one character even though it takes two
  // UTF-16 units.
  const QString text = QStringLiteral("M\u00fcller \u03a9\u0080\u009e ") +
                       QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("!");
  EXPECT_EQ(ToCp1252(text), QByteArray("M\xFCller ??? ?!"));
  EXPECT_EQ(ToCp1252(QString(QChar(0xD800))), QByteArray("?"));  // lone surrogate
}

TEST(Cp1252, ShortStringsCutPadAndClamp) {
  std::array<char, 8> field;
  field.fill('x');
  WriteShortString(field, QStringLiteral("M\u00fcller-Schmidt"));
  EXPECT_EQ(QByteArray(field.data(), 8), QByteArray("\x07M\xFCller-", 8));
  EXPECT_EQ(ReadShortString(field), QStringLiteral("M\u00fcller-"));

  field.fill('x');
  WriteShortString(field, QStringLiteral("ab"));
  EXPECT_EQ(QByteArray(field.data(), 8), QByteArray("\x02"
                                                    "ab\0\0\0\0\0",
                                                    8));

  // A length byte beyond the capacity reads only the capacity.
  field = {'\xFF', 'a', 'b', 'c', 'd', 'e', 'f', 'g'};
  EXPECT_EQ(ReadShortString(field), QStringLiteral("abcdefg"));
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeTheirNearestLetterAndAreNamed) {
  // Ł has no decomposition; ř and ő decompose into a letter and a mark.
  const QString name = QString::fromUtf8("\xC5\x81ucja Dvo\xC5\x99\xC3\xA1k Erd\xC5\x91s \xC5\x99");
  EXPECT_EQ(ToCp1252(name), QByteArray("?ucja Dvor\xE1k Erdos r"));
  EXPECT_EQ(Cp1252StoredForm(name), QString::fromUtf8("?ucja Dvor\xC3\xA1k Erdos r"));

  const std::vector<UnstorableCharacter> chars = Cp1252Unstorable(name);
  ASSERT_EQ(chars.size(), 3u);  // each character once, á is in the code page
  EXPECT_EQ(chars[0].character, QString::fromUtf8("\xC5\x81"));
  EXPECT_EQ(chars[0].storedAs, QStringLiteral("?"));
  EXPECT_EQ(chars[1].storedAs, QStringLiteral("r"));
  EXPECT_EQ(chars[2].storedAs, QStringLiteral("o"));
  EXPECT_EQ(DescribeCp1252Unstorable(chars),
            QString::fromUtf8(
                "\xC5\x81 \xE2\x86\x92 ?, \xC5\x99 \xE2\x86\x92 r, \xC5\x91 \xE2\x86\x92 o"));

  EXPECT_TRUE(Cp1252Unstorable(QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC ?")).empty());
}
