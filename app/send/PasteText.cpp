#include "app/send/PasteText.h"

TEncodedText PasteBytes(const QString& text, CharacterSet set, std::span<const std::uint8_t> enter)
{
    TEncodedText encoded = EncodeText(text, set);
    if (!encoded.Refusal.isEmpty())
        return encoded;
    // CR and LF are one byte in both sets, so the line ends are found in
    // the encoded bytes.
    TEncodedText result;
    result.Bytes.reserve(encoded.Bytes.size());
    const std::vector<std::uint8_t>& in = encoded.Bytes;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::uint8_t b = in[i];
        if (b != '\r' && b != '\n') {
            result.Bytes.push_back(b);
            continue;
        }
        if (b == '\r' && i + 1 < in.size() && in[i + 1] == '\n')
            ++i;
        result.Bytes.insert(result.Bytes.end(), enter.begin(), enter.end());
    }
    return result;
}
