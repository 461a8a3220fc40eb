// How the bytes of one of the program's text files are laid out when
// another program has re-saved them. The program writes Windows-1252 with
// CR LF; an editor or spreadsheet may write UTF-8 (with or without a
// byte-order mark) or end the lines in CR alone. The program's own files
// are never taken for UTF-8: their marker byte 0xA5 alone is not UTF-8.
#pragma once

#include <QByteArrayView>

enum class TextBytes { Ascii, Utf8, Other };

// ASCII only; well-formed UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF) with characters beyond ASCII; or neither.
TextBytes KindOfText(QByteArrayView bytes);

struct TextForm {
  bool byteOrderMark = false;  // the three bytes EF BB BF first
  bool utf8 = false;           // the text after the mark is UTF-8
  // The byte a line ends with: LF (one CR before it belongs to the line
  // end), or CR when the text holds no LF at all.
  char lineEnd = '\n';
  // The text without the byte-order mark.
  QByteArrayView text;
};

TextForm DetectTextForm(QByteArrayView bytes);
