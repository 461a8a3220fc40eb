// Windows-1252 conversion. Every data file of the program is Windows-1252
// bytes (files written on the desktop platform must read back); text in
// memory is QString.
#pragma once

#include <QByteArray>
#include <QString>
#include <span>
#include <vector>

// One character to its byte; characters outside the code page become '?'.
char ToCp1252Char(QChar c);
// One byte to its character. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+0081 etc., so every byte round-trips.
QChar FromCp1252Char(char byte);

// A character outside the code page is written as its nearest letter without
// the accent where its Unicode decomposition gives one ("ř" -> "r"), else as
// '?' (a surrogate pair counts as one character).
QByteArray ToCp1252(const QString& text);
QString FromCp1252(const QByteArray& bytes);
QString FromCp1252(std::span<const char> bytes);

// What `text` reads back as after being stored: FromCp1252(ToCp1252(text)).
QString Cp1252StoredForm(const QString& text);

// The characters of `text` that the code page cannot hold, each once in order
// of first appearance, with the text it is written as.
struct UnstorableCharacter {
  QString character;  // one character, or a surrogate pair
  QString storedAs;   // a letter without its accent, or "?"
};
std::vector<UnstorableCharacter> Cp1252Unstorable(const QString& text);
// "Ł → ?, ř → r" for a message; empty when everything can be stored.
QString DescribeCp1252Unstorable(const std::vector<UnstorableCharacter>& chars);

// Short strings of the binary records: one length byte, then `capacity`
// character bytes (field.size() == capacity + 1). Writing cuts the text to
// the capacity and zeroes the unused bytes; reading clamps a length byte
// larger than the capacity.
void WriteShortString(std::span<char> field, const QString& text);
QString ReadShortString(std::span<const char> field);
