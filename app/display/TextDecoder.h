#pragma once
// TextDecoder: reads the bytes of an ASCII display under a channel's text
// options (TextOptions) as shown characters, line ends and hidden escape
// sequences, byte after byte, in any pieces (a sequence may be split across
// reads). The layout breaks lines from what it reports and the line pictures
// are made from it, so both agree on every column.
//
// - Latin-1: every byte but CR and LF is one character.
// - UTF-8: a valid sequence (no overlong form, no surrogate, at most
//   U+10FFFF) is one character, reported at its first byte once its last
//   byte came; each byte of an invalid or cut sequence is a Latin-1
//   character, so nothing is hidden.
// - Escapes hidden (colours or hide): ESC with its intermediates and final
//   byte, CSI (ESC [ ... final) and OSC (ESC ] ... ended by BEL or ESC \)
//   take no column. CR or LF ends a sequence and is a line end; another
//   byte that does not fit the sequence ends it and is read anew. A
//   sequence ends after kMaxSequenceBytes whatever comes. ESC before a byte
//   that starts no sequence is shown (as a control code). With colours, SGR
//   (CSI ... m) sets the style: the 8 and 16 colours, 256-colour and true
//   colour mapped to the nearest of the 16, bold; background colours are
//   read and not drawn.
//
// The sink gets, in byte order:
//   Plain(position, bytes, n, style)  n >= 1 bytes, each one character: its
//                                     code page 1252 picture (the layout's
//                                     rule: below 32 a full stop)
//   Character(position, c, style)     one decoded character (UTF-8)
//   LineEnd(position)                 CR or LF
//   SequenceEnd(position)             a hidden sequence ended before position
//
// Threads: plain C++, no locking. Errors: none; every byte has a reading.
#include "app/display/TextOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class TextDecoder {
public:
    static constexpr std::size_t kMaxSequenceBytes = 1024;

    explicit TextDecoder(TextOptions options = {}, std::uint8_t style = 0);

    const TextOptions& Options() const { return options_; }
    // No sequence (UTF-8 or escape) under way.
    bool Ground() const { return state_ == State::Ground; }
    // The style of the characters that follow (0 unless colours are drawn).
    std::uint8_t Style() const { return style_; }

    template <typename Sink>
    void Read(const std::uint8_t* bytes, std::size_t count, std::uint64_t at, Sink& sink);
    // The bytes can go no further (the end of a line that another follows):
    // a UTF-8 sequence under way shows byte by byte, an ESC under way shows.
    template <typename Sink>
    void Flush(Sink& sink);

private:
    enum class State : std::uint8_t { Ground, Utf8, Escape, EscapeIntermediate, Csi, Osc, OscEscape };

    static constexpr std::uint8_t kEsc = 27;

    bool IsPlain(std::uint8_t b) const { return plain_[b]; }
    // The end of the run of plain bytes from `from`: eight bytes at a time
    // while none of them can be anything else (CR, LF, ESC when escapes are
    // hidden, a byte from 0x80 under UTF-8), then byte by byte.
    std::size_t PlainRunEnd(const std::uint8_t* bytes, std::size_t from, std::size_t count) const
    {
        std::size_t end = from;
        while (count - end >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + end, 8);
            if (MayHoldSpecial(word))
                break;
            end += 8;
        }
        while (end < count && IsPlain(bytes[end]))
            ++end;
        return end;
    }
    static constexpr std::uint64_t kOnes = 0x0101010101010101u;
    static constexpr std::uint64_t kHighs = 0x8080808080808080u;
    static constexpr std::uint64_t HasZeroByte(std::uint64_t v) { return (v - kOnes) & ~v & kHighs; }
    bool MayHoldSpecial(std::uint64_t word) const
    {
        return (word & highMask_) != 0 || HasZeroByte(word ^ (kOnes * 13)) != 0 || HasZeroByte(word ^ (kOnes * 10)) != 0
               || (hides_ && HasZeroByte(word ^ (kOnes * kEsc)) != 0);
    }
    // Starts a UTF-8 sequence with lead b; false for a byte that starts none.
    bool StartUtf8(std::uint8_t b, std::uint64_t at);
    void StartCsi();
    void CsiByte(std::uint8_t b);
    void ApplySgr();

    // Feeds one byte to a sequence under way; false if the byte is to be
    // read again from the ground state.
    template <typename Sink>
    bool Step(std::uint8_t b, std::uint64_t at, Sink& sink);
    template <typename Sink>
    void ShowPending(Sink& sink)
    {
        for (int k = 0; k < pendingCount_; ++k)
            sink.Plain(pendingAt_ + static_cast<std::uint64_t>(k), &pending_[k], 1, style_);
        pendingCount_ = 0;
        state_ = State::Ground;
    }

    TextOptions options_;
    bool utf8_ = false;
    bool hides_ = false;
    bool colours_ = false;
    std::uint64_t highMask_ = 0; // the bytes from 0x80 are not plain (UTF-8)
    State state_ = State::Ground;
    std::uint8_t style_ = 0;
    // Bytes that are one character each from the ground state.
    bool plain_[256] = {};

    // UTF-8 under way, or the ESC that may start a sequence.
    std::uint8_t pending_[4] = {};
    int pendingCount_ = 0;
    std::uint64_t pendingAt_ = 0;
    int needed_ = 0;          // continuation bytes still to come
    std::uint8_t low_ = 0x80; // range of the next continuation byte
    std::uint8_t high_ = 0xBF;
    char32_t code_ = 0;

    // Escape sequence under way.
    std::size_t sequenceBytes_ = 0;
    static constexpr int kMaxParams = 32;
    std::uint32_t params_[kMaxParams] = {};
    bool subParam_[kMaxParams] = {}; // joined to the one before by ':'
    int paramCount_ = 0;
    bool csiPlain_ = true; // no private marker and no intermediate byte
};

// The nearest of the 16 ANSI colours (their usual xterm values) to an RGB
// colour: the index a 256-colour or true-colour SGR shows as.
int NearestAnsiColour(int red, int green, int blue);
// The RGB colour of a 256-colour index, as xterm has it.
void Colour256(int index, int& red, int& green, int& blue);

template <typename Sink>
void TextDecoder::Read(const std::uint8_t* bytes, std::size_t count, std::uint64_t at, Sink& sink)
{
    std::size_t i = 0;
    while (i < count) {
        if (state_ == State::Csi) {
            // Parameter bytes, the bulk of an SGR, in a tight loop.
            while (i < count && bytes[i] >= 0x30 && bytes[i] <= 0x3F && sequenceBytes_ < kMaxSequenceBytes) {
                CsiByte(bytes[i]);
                ++sequenceBytes_;
                ++i;
            }
            if (i == count)
                return;
        }
        if (state_ != State::Ground) {
            if (Step(bytes[i], at + i, sink))
                ++i;
            continue;
        }
        const std::size_t end = PlainRunEnd(bytes, i, count);
        if (end > i) {
            sink.Plain(at + i, bytes + i, end - i, style_);
            i = end;
            continue;
        }
        const std::uint8_t b = bytes[i];
        if (b == 13 || b == 10) {
            sink.LineEnd(at + i);
        } else if (b == kEsc) {
            state_ = State::Escape;
            pending_[0] = b;
            pendingCount_ = 1;
            pendingAt_ = at + i;
            sequenceBytes_ = 1;
        } else if (!StartUtf8(b, at + i)) {
            sink.Plain(at + i, bytes + i, 1, style_);
        }
        ++i;
    }
}

template <typename Sink>
void TextDecoder::Flush(Sink& sink)
{
    if (state_ == State::Utf8 || state_ == State::Escape)
        ShowPending(sink);
}

template <typename Sink>
bool TextDecoder::Step(std::uint8_t b, std::uint64_t at, Sink& sink)
{
    const bool lineEnd = b == 13 || b == 10;
    switch (state_) {
    case State::Ground:
        return false;
    case State::Utf8:
        if (b < low_ || b > high_) {
            ShowPending(sink);
            return false;
        }
        pending_[pendingCount_++] = b;
        code_ = (code_ << 6) | (b & 0x3Fu);
        low_ = 0x80;
        high_ = 0xBF;
        if (--needed_ > 0)
            return true;
        pendingCount_ = 0;
        state_ = State::Ground;
        sink.Character(pendingAt_, code_, style_);
        return true;
    default:
        break;
    }
    // An escape sequence: CR and LF end it and count as line ends, and so
    // does reaching the length limit.
    if (lineEnd || sequenceBytes_ >= kMaxSequenceBytes) {
        if (state_ == State::Escape) {
            ShowPending(sink);
            return false;
        }
        state_ = State::Ground;
        sink.SequenceEnd(at);
        return false;
    }
    ++sequenceBytes_;
    const auto finish = [&] {
        state_ = State::Ground;
        sink.SequenceEnd(at + 1);
        return true;
    };
    const auto abandon = [&] {
        state_ = State::Ground;
        sink.SequenceEnd(at);
        return false;
    };
    switch (state_) {
    case State::Escape:
        pendingCount_ = 0;
        if (b == '[') {
            StartCsi();
            state_ = State::Csi;
            return true;
        }
        if (b == ']') {
            state_ = State::Osc;
            return true;
        }
        if (b >= 0x20 && b <= 0x2F) {
            state_ = State::EscapeIntermediate;
            return true;
        }
        if (b >= 0x30 && b <= 0x7E)
            return finish();
        // No sequence: the ESC shows, and the byte is read anew.
        pendingCount_ = 1;
        --sequenceBytes_;
        ShowPending(sink);
        return false;
    case State::EscapeIntermediate:
        if (b >= 0x20 && b <= 0x2F)
            return true;
        if (b >= 0x30 && b <= 0x7E)
            return finish();
        return abandon();
    case State::Csi:
        if (b >= 0x20 && b <= 0x3F) {
            CsiByte(b);
            return true;
        }
        if (b >= 0x40 && b <= 0x7E) {
            if (b == 'm' && csiPlain_ && colours_)
                ApplySgr();
            return finish();
        }
        return abandon();
    case State::Osc:
        if (b == 7)
            return finish();
        if (b == kEsc) {
            state_ = State::OscEscape;
            return true;
        }
        if (b < 0x20)
            return abandon();
        return true;
    case State::OscEscape:
        if (b == '\\')
            return finish();
        // The ESC ended the OSC and begins the next sequence.
        state_ = State::Escape;
        pending_[0] = kEsc;
        pendingCount_ = 1;
        pendingAt_ = at - 1;
        sequenceBytes_ = 1;
        return false;
    default:
        return abandon();
    }
}
