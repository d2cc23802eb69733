#pragma once
// The bytes a channel sends for text (a paste, the characters of a quick-send
// string), in the channel's character set (CharacterSet): Latin-1, one byte
// a character, or UTF-8. A text that holds a character the set cannot hold is refused as a
// whole, with one sentence naming the first such character and where it is.
//
// Threads: pure functions, any thread.
#include "app/display/TextOptions.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct TEncodedText {
    std::vector<std::uint8_t> Bytes;
    QString Refusal; // empty when the text was encoded
    // The refused character and its position (from 1); 0 when none.
    char32_t RefusedCharacter = 0;
    qsizetype RefusedAt = 0;
};

TEncodedText EncodeText(const QString& text, CharacterSet set);

// The sentence for a character the set cannot hold, e.g. "The character
// '€' (U+20AC) at position 4 cannot be sent in Latin-1."; position counts
// characters from 1.
QString RefusalOf(char32_t character, qsizetype position, CharacterSet set);
