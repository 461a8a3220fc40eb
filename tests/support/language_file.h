// Language files for tests that change one entry's text.
#pragma once

#include <QByteArray>

// The bytes of a language file with the line of `entry` saying `text` (in the
// file's own Windows-1252); empty when the file has no line for `entry`.
inline QByteArray WithEntryLine(QByteArray bytes, int entry, const QByteArray& text) {
  const QByteArray number = QByteArray::number(entry).rightJustified(4, '0');
  const qsizetype at = bytes.indexOf("\r\n" + number + ' ');
  if (at < 0) return {};
  const qsizetype end = bytes.indexOf("\r\n", at + 2);
  bytes.replace(at + 2, end - at - 2, number + ' ' + text);
  return bytes;
}
