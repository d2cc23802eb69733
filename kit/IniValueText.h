#pragma once
// The INI editor's numbers as text (TIniEditor, Korvanemisc.h): how WriteReal
// writes a real and how ReadReal and ReadInt read numbers back. The texts are
// the same in every locale: "." is the decimal separator, whatever the kit's
// format settings say.
//
// Threads: any; pure functions. Errors: a parse gives false for a text that
// is no number and leaves *value as it was.
#include <QString>
#include <QtGlobal>

// WriteReal's text: 15 significant digits, fixed point for decimal exponents
// -3 to 15 (value = 0.d1d2... x 10^e), else scientific with "E".
QString FormatIniReal(long double value);
// ReadReal's syntax: blanks, sign, digits with "." and fraction, exponent,
// blanks, nothing else. False when the text is no number.
bool ParseIniReal(const QString& text, long double* value);
// ReadInt's second way: leading blanks, then a signed decimal or hexadecimal
// digits after "$", "x", "X", "0x" or "0X"; the value must fit into 32 bits.
bool ParseIniInt(const QString& text, qint32* value);
