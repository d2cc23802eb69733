/*
 * Turns RS-485 settings into one comma-separated line and back. Parsing cuts the text into trimmed
 * words, takes the first as the on/off switch and reads the others as key=value pairs; one
 * unreadable word rejects the whole text. The words are views into the caller's text and are not
 * kept after the call.
 */
#include "serial/Rs485Text.h"

#include <charconv>
#include <vector>

namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    // Yields at least one word, even for empty text, so the parser may call front() unchecked.
    for (;;) {
        const std::size_t comma = text.find(',');
        words.push_back(Trimmed(text.substr(0, comma)));
        if (comma == std::string_view::npos)
            return words;
        text.remove_prefix(comma + 1);
    }
}

std::optional<bool> Level(std::string_view value, std::string_view yes, std::string_view no)
{
    if (value == yes)
        return true;
    if (value == no)
        return false;
    return std::nullopt;
}

std::optional<std::uint32_t> Delay(std::string_view value)
{
    std::uint32_t ms = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    // from_chars stops at the first non-digit, so "12ms" gives 12 with end before the end of the
    // text and is rejected here.
    if (error != std::errc() || end != value.data() + value.size() || value.empty() || ms > kMaxRs485DelayMs)
        return std::nullopt;
    return ms;
}

const char* OnOff(bool on) { return on ? "on" : "off"; }
const char* HighLow(bool high) { return high ? "high" : "low"; }

}

std::string Rs485Text(const TRs485Settings& settings)
{
    if (!settings.Enabled)
        return "off";
    return std::string("on,rts-on-send=") + HighLow(settings.RtsOnSend)
           + ",rts-after-send=" + HighLow(settings.RtsAfterSend)
           + ",delay-before=" + std::to_string(settings.DelayBeforeMs)
           + ",delay-after=" + std::to_string(settings.DelayAfterMs)
           + ",rx-during-tx=" + OnOff(settings.RxDuringTx);
}

std::optional<TRs485Settings> ParseRs485(std::string_view text)
{
    const std::vector<std::string_view> words = Words(text);
    TRs485Settings settings;
    const auto enabled = Level(words.front(), "on", "off");
    if (!enabled)
        return std::nullopt;
    settings.Enabled = *enabled;
    // Words after "off" must be readable too. A key given twice keeps its last value, and a
    // trailing comma fails as a word without "=".
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const std::size_t equals = word.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = Trimmed(word.substr(0, equals));
        const std::string_view value = Trimmed(word.substr(equals + 1));
        std::optional<bool> level;
        std::optional<std::uint32_t> delay;
        // A known key with a bad value makes its condition false, matches no later key and ends in
        // the final else.
        if (key == "rts-on-send" && (level = Level(value, "high", "low")))
            settings.RtsOnSend = *level;
        else if (key == "rts-after-send" && (level = Level(value, "high", "low")))
            settings.RtsAfterSend = *level;
        else if (key == "rx-during-tx" && (level = Level(value, "on", "off")))
            settings.RxDuringTx = *level;
        else if (key == "delay-before" && (delay = Delay(value)))
            settings.DelayBeforeMs = *delay;
        else if (key == "delay-after" && (delay = Delay(value)))
            settings.DelayAfterMs = *delay;
        else
            return std::nullopt;
    }
    return settings;
}
