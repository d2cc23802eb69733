#pragma once
// The bytes a paste sends: the text in the channel's character set, each line
// end of it (CR LF, LF or CR alone) sent as the channel's Enter sends it.
// A text with a character the set cannot hold is refused whole
// (TextEncoding).
//
// Threads: pure function, any thread.
#include "app/send/TextEncoding.h"

#include <cstdint>
#include <span>

TEncodedText PasteBytes(const QString& text, CharacterSet set, std::span<const std::uint8_t> enter);
