/*
 * Judges bytes in one pass as ASCII, well-formed UTF-8 or neither, and derives from that how a
 * file's text is to be read. The byte-order mark comes off first, so that both the judging and the
 * search for line ends see only the text after it.
 */
#include "common/text_form.h"

#include <cstdint>
#include <cstring>

TextBytes KindOfText(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  bool beyond = false;
  while (p < end) {
    // Runs of ASCII, eight bytes at a time.
    if (end - p >= 8) {
      uint64_t eight;
      std::memcpy(&eight, p, sizeof eight);
      if ((eight & 0x8080808080808080ULL) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    beyond = true;
    int more = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      // Lead bytes E0, ED, F0 and F4 narrow the range of the second byte alone: E0 9F would be
      // overlong, ED A0 a surrogate.
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return TextBytes::Other;
    }
    // A sequence cut off by the end is Other: for a final E2 82, end - p and more are both 2, so
    // p[2] is not read.
    if (end - p <= more || p[1] < low || p[1] > high) return TextBytes::Other;
    for (int k = 2; k <= more; ++k)
      if (p[k] < 0x80 || p[k] > 0xBF) return TextBytes::Other;
    p += more + 1;
  }
  return beyond ? TextBytes::Utf8 : TextBytes::Ascii;
}

TextForm DetectTextForm(QByteArrayView bytes) {
  TextForm form;
  form.text = bytes;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    form.text = bytes.sliced(3);
    form.byteOrderMark = true;
  }
  const TextBytes kind = KindOfText(form.text);
  // A mark before plain ASCII still means UTF-8; before malformed bytes it does not, though it
  // stays cut off.
  form.utf8 = kind == TextBytes::Utf8 || (form.byteOrderMark && kind == TextBytes::Ascii);
  form.lineEnd = form.text.contains('\n') ? '\n' : '\r';
  return form;
}
