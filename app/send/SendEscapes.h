#pragma once
// The escapes of a quick-send string: \r (CR), \n (LF), \t (TAB), \\ (one
// backslash) and \xHH (the byte HH, two hexadecimal digits in either case).
// Every other character is sent in the channel's character set. An escape
// gives its byte as it is: \r is one CR, whatever Enter sends.
//
// Threads: pure function, any thread. Errors: a backslash before any other
// character, a \x without two hexadecimal digits, a backslash at the end and
// a character the set cannot hold refuse the whole string; the refusal names
// what and where (positions count characters from 1).
#include "app/send/TextEncoding.h"

TEncodedText ParseSendEscapes(const QString& text, CharacterSet set);
