#pragma once
// Names and values of an INI file as text: how a QString becomes the file's
// bytes and back in the file's encoding (Latin-1 or UTF-8, ProfileEncoding.h).
//
// Threads: any; pure functions.
#include "platform/ini/ProfileEncoding.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The bytes of text; nullopt when the encoding cannot hold it (a character
// beyond U+00FF in Latin-1, a lone surrogate in UTF-8).
std::optional<std::string> EncodeIniText(const QString& text, ProfileEncoding encoding);

// The text of bytes. A UTF-8 sequence cut short at the end (a value or name
// cut to its buffer) is dropped.
QString DecodeIniText(std::string_view bytes, ProfileEncoding encoding);
