// Text for the inside of an RTF document (reports for the word processor).
#pragma once

#include <QString>

// '\', '{' and '}' escaped, so that a name such as "Ann}" cannot end the
// document; characters that Windows-1252 cannot hold as \uN? (N the signed
// 16-bit UTF-16 unit, '?' what a reader without Unicode shows). Everything
// else stays as it is and is written in Windows-1252.
QString RtfEscape(const QString& text);
