#pragma once
// The character encoding of an INI file's names and values, decided from its
// bytes: a file that starts with a UTF-8 byte-order mark, or is entirely
// valid UTF-8 with at least one multi-byte sequence, is UTF-8; any other
// file (pure ASCII, Latin-1 bytes, garbage) and a new one is Latin-1. The
// file's bytes are never converted: the encoding only says how names and
// values given as text become bytes and back.
//
// Threads: any; pure function.
#include <string_view>

enum class ProfileEncoding { Latin1, Utf8 };

ProfileEncoding DetectProfileEncoding(std::string_view bytes);
