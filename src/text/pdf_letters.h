#pragma once

#include <QByteArray>

// Qt's PDF writer tells a reader which letters each glyph stands for by the
// lowest code point that the font maps to that glyph. The joined forms of
// Persian letters (initial, medial, final) are reached in a font only
// through the Arabic presentation forms (U+FB50..U+FDFF, U+FE70..U+FEFF), so
// a PDF reader copies and searches "ﺑﻨﺰﯾﻦ" where "بنزین" was typed. This
// puts the letters themselves in the PDF's glyph-to-text maps (its ToUnicode
// CMaps): each presentation form becomes the letter it is a form of.
//
// The file keeps its size byte for byte, so that every offset in it stays
// right: a ligature that stands for two letters (lam with alef) takes the
// room of the blanks in its list, and stays as it was where there is none.
// Returns the number of glyphs whose text was put right.
int RestoreTypedLetters(QByteArray &pdf);
