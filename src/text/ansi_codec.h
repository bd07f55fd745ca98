#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The ledger file's text: the Windows-1256 code page (Arabic), one byte per
// UTF-16 code unit.
//
// The code page's one Yeh, 0xED, stands for the Persian Yeh U+06CC both
// ways; the Arabic Yeh U+064A is written as 0xED too, so it reads back as
// the Persian one. Persian and Arabic-Indic digits are written as the ASCII
// digits of the same value; every other character the code page lacks
// becomes "?". A character outside the BMP is two code units and becomes
// "??", so a text of n code units always encodes to exactly n bytes.

// The character a byte stands for (every byte has one).
char16_t DecodeAnsiByte(unsigned char byte);
// The byte written for a code unit.
unsigned char EncodeAnsiUnit(char16_t unit);

// Decodes size bytes; zero bytes decode to U+0000 like any other byte.
QString DecodeAnsi(const char *data, qsizetype size);
inline QString DecodeAnsi(const QByteArray &bytes) {
  return DecodeAnsi(bytes.constData(), bytes.size());
}

// Writes exactly text.size() bytes to out.
void EncodeAnsiInto(QStringView text, char *out);
QByteArray EncodeAnsi(QStringView text);
