// The text of the XML data sets the hand-held program writes, read line by
// line without an XML parser: the code page of the bytes and the escapes of
// the element values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

struct ExchangeText {
  QString text;
  // The bytes were not valid UTF-8 and were read as Windows-1252; the line
  // (from 1) of the first byte that is not UTF-8.
  bool readAsCp1252 = false;
  int firstNonUtf8Line = 0;
};

// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped),
// UTF-16 when they start with its byte-order mark, Windows-1252 otherwise.
ExchangeText DecodeExchangeText(const QByteArray& bytes);

// The offset of the first byte that does not belong to a valid UTF-8
// sequence (overlong forms, surrogates and values above U+10FFFF are not
// valid), or -1 when all of them do.
qsizetype FirstInvalidUtf8(const QByteArray& bytes);

// Replaces the five predefined entities (&amp; &lt; &gt; &quot; &apos;) and
// character references (&#233; &#xE9;) by their characters, in one pass
// ("&amp;lt;" gives "&lt;"). Anything else, a reference to a character that
// cannot be in a text included, stays as it is.
QString DecodeXmlEntities(QStringView text);
