#pragma once
// The INI editor's typed values as text (TIniEditor, Korvanemisc.h): how
// WriteBool, WriteInt and WriteReal write them and how ReadBool, ReadInt and
// ReadReal read them back. The texts are the same in every locale: "." is
// the decimal separator, whatever the kit's format settings say.
//
// Threads: any; pure functions. Errors: a parse gives false for a text that
// is no number of its kind and leaves *value as it was.
#include <QString>
#include <QtGlobal>

// "True" or "False".
QString FormatIniBool(bool value);
// True for "1" and for "true" and "yes" in any case of the letters a to z;
// false for every other text.
bool ParseIniBool(const QString& text);

// Decimal, with "-" for a negative value.
QString FormatIniInt(qint32 value);
// ReadInt's first way: a real (ParseIniReal) cut toward zero, which must fit
// into 32 bits.
bool ParseIniRealAsInt(const QString& text, qint32* value);
// ReadInt's second way: leading blanks, then a signed decimal or hexadecimal
// digits after "$", "x", "X", "0x" or "0X"; the value must fit into 32 bits.
bool ParseIniInt(const QString& text, qint32* value);

// WriteReal's text: 15 significant digits, fixed point for decimal exponents
// -3 to 15 (value = 0.d1d2... x 10^e), else scientific with "E".
QString FormatIniReal(long double value);
// ReadReal's syntax: blanks, sign, digits with "." and fraction, exponent,
// blanks, nothing else. False when the text is no number.
bool ParseIniReal(const QString& text, long double* value);
