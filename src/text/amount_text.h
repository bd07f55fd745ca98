#pragma once

#include <QChar>
#include <QString>

// Amounts live in the ledger as text: digits grouped by thousands with ",".
// These routines write and read such text. Failures throw ConversionError.

// Inserts "," after every third character from the right. Every character
// counts alike (a sign or a point too); texts shorter than 4 stay as they are.
QString GroupThousands(const QString &text);

// Keeps the digits (and a "-" in first position) and reads them as a 32-bit
// signed integer; 0 when nothing is kept. Out of range or a lone "-" throws.
qint32 DigitsToInt(const QString &text);
// The same reading as a 64-bit integer, for amounts and totals, which pass
// two billion rials easily.
qint64 DigitsToInt64(const QString &text);

// Reads an amount as a decimal number (see the notes in the .cpp). A "."
// is the decimal point in every locale, so "2,500.5" is 2500.5 for every
// user, in the totals, the reports and the saved file alike.
double ParseAmount(const QString &text);

// Strictly parses a plain decimal number (digits, one ".", optional leading
// sign). Throws on anything else, the empty text included.
double StrictParseDecimal(const QString &text);

// Cleans what is typed into a numeric edit box: digits only, "+" and "-" as
// x1000 and x100 shortcuts, never above maximum (one digit dropped per call).
QString FilterNumericEntry(const QString &text, double maximum);

// A Persian keyboard types the digits U+06F0..U+06F9 (and an Arabic one
// U+0660..U+0669): the same digits, so numeric fields take them as "0".."9".
QChar LatinDigit(QChar c);
QString LatinDigits(const QString &text);

// The characters the amount column accepts: digits, "+", "-", "." and
// backspace (code 8).
bool IsAmountKey(QChar c);

// A number as decimal text, never in exponent form: whole values as plain
// digits (with "-" when negative; past 2^53 the fewest digits that read back
// as the same number), others with up to 15 significant digits, using the
// point ".". Not finite: "inf" or "nan".
QString FormatNumber(double value);

// A number as the reports, the pages, the CSV and the charts write it: the
// sign, then the whole part grouped by thousands, then the fraction:
// "-400,000" and "2,500.5". The file's GroupThousands counts the sign and the
// point as digits ("-,400,000", "250,0.5"), which reads as another number.
QString GroupedAmount(double value);
// The same grouping of a decimal text as FormatNumber writes it.
QString GroupedNumberText(const QString &text);
// An amount cell as the grid shows it: a cell with a fraction in the file's
// grouping ("250,0.5", the point counted as a digit) is shown grouped as
// the totals and the reports write it ("2,500.5"); any other text as it is.
QString ShownAmount(const QString &cell);

// The user's decimal separator, from the system locale unless set. Amount
// texts never depend on it; only what is typed into the amount column does.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
