#pragma once
// Typed and pasted text as the bytes that send it in a channel's character
// set: Latin-1 (code page 1252, one byte a character) or UTF-8. Under Latin-1
// a character outside the code page becomes SUB (26), the substitute
// character, which the transmit field rejects like any control character.
//
// Threads: pure functions, any thread. Errors: none.
#include "app/display/TextOptions.h"

#include <QString>

#include <string>

std::string EncodeText(const QString& text, CharacterSet set);

// The length of the UTF-8 sequence that starts with lead (1 for a byte that
// starts none), for splitting encoded text into its characters.
int Utf8SequenceLength(unsigned char lead);
