#include "text/ansi_codec.h"

#include <array>
#include <memory>

namespace {

// Bytes 0x80..0xFF; the lower half is ASCII. 0xED, the code page's Yeh, reads
// as the Persian Yeh U+06CC: it is the letter the program writes there, so
// a text comes back as the family typed it.
constexpr char16_t kHighHalf[128] = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0679, 0x2039,
    0x0152, 0x0686, 0x0698, 0x0688, 0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA, 0x00A0, 0x060C, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x061B, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x061F, 0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627,
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632, 0x0633,
    0x0634, 0x0635, 0x0636, 0x00D7, 0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x0649, 0x06CC, 0x00EE, 0x00EF, 0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7,
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2,
};

constexpr char16_t kArabicYeh = 0x064A;
constexpr unsigned char kYehByte = 0xED;

// Code unit to byte for the whole BMP. 0 marks "not in the code page" for
// every unit but U+0000 itself. 64 KiB, built on first use.
const std::array<unsigned char, 65536> &EncodeTable() {
  static const std::unique_ptr<std::array<unsigned char, 65536>> table = [] {
    auto t = std::make_unique<std::array<unsigned char, 65536>>();
    t->fill(0);
    for (int b = 1; b < 0x80; ++b) (*t)[size_t(b)] = (unsigned char)b;
    for (int b = 0x80; b < 0x100; ++b) (*t)[kHighHalf[b - 0x80]] = (unsigned char)b;
    // Typed on an Arabic keyboard: stored as the same Yeh.
    (*t)[kArabicYeh] = kYehByte;
    // The code page has no Persian or Arabic-Indic digits: a "?" in their place
    // would lose the number a family wrote in a description, so they keep
    // their value as the ASCII digits.
    for (char16_t d = 0; d < 10; ++d) {
      (*t)[size_t(0x06F0 + d)] = (unsigned char)('0' + d);
      (*t)[size_t(0x0660 + d)] = (unsigned char)('0' + d);
    }
    return t;
  }();
  return *table;
}

}  // namespace

char16_t DecodeAnsiByte(unsigned char byte) {
  return byte < 0x80 ? char16_t(byte) : kHighHalf[byte - 0x80];
}

unsigned char EncodeAnsiUnit(char16_t unit) {
  const unsigned char b = EncodeTable()[unit];
  return (b == 0 && unit != 0) ? (unsigned char)'?' : b;
}

QString DecodeAnsi(const char *data, qsizetype size) {
  if (size <= 0) return QString();
  QString text(size, Qt::Uninitialized);
  char16_t *out = reinterpret_cast<char16_t *>(text.data());
  const auto *in = reinterpret_cast<const unsigned char *>(data);
  for (qsizetype i = 0; i < size; ++i) {
    const unsigned char b = in[i];
    out[i] = b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80];
  }
  return text;
}

void EncodeAnsiInto(QStringView text, char *out) {
  const auto &table = EncodeTable();
  const char16_t *in = text.utf16();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = in[i];
    unsigned char b = table[u];
    if (b == 0 && u != 0) b = (unsigned char)'?';
    out[i] = char(b);
  }
}

QByteArray EncodeAnsi(QStringView text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  EncodeAnsiInto(text, bytes.data());
  return bytes;
}
