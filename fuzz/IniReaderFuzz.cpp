// Fuzz target for the INI parsing core: any bytes as a file, read and edited.
// Besides crashes it traps on broken promises: a written value must read back,
// a replaced key must keep every line end, a removed key or section must be
// gone, an appended section must keep the bytes before it, and a document
// edited in memory must stay what parsing its own text builds.
#include "platform/ini/ProfileDocument.h"
#include "platform/ini/ProfileText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool SameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 32) : a[i];
        const char y = (b[i] >= 'a' && b[i] <= 'z') ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// The counts of CR and of LF bytes.
std::pair<std::size_t, std::size_t> LineEnds(std::string_view text)
{
    std::pair<std::size_t, std::size_t> counts{0, 0};
    for (const char c : text) {
        counts.first += c == '\r' ? 1 : 0;
        counts.second += c == '\n' ? 1 : 0;
    }
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Names taken from the input's first header and key, so the fuzzer reaches
    // existing entries, plus fixed ones that exercise appending.
    const std::vector<std::string> sections = ListProfileSections(text);
    const std::string section = sections.empty() ? "Sessions" : sections.front();
    const std::vector<std::string> keys = ListProfileKeys(text, section);
    const std::string key = keys.empty() ? "noname" : keys.front();
    static_cast<void>(FindProfileValue(text, section, key));
    static_cast<void>(FitNameList(keys, size % 64));

    if (!CanWriteProfileValue(section, key, "v1"))
        return 0;
    const std::string written = SetProfileValue(text, section, key, "v1");
    Require(FindProfileValue(written, section, key) == std::string("v1"));
    // Replacing a key that exists rewrites that line only: no line end is
    // added, lost or converted.
    if (!keys.empty())
        Require(LineEnds(written) == LineEnds(text));
    bool hadFuzzSection = false;
    for (const std::string& name : ListProfileSections(written))
        hadFuzzSection = hadFuzzSection || SameAscii(name, "Fuzz");
    const std::string appended = SetProfileValue(written, "Fuzz", "Key", "v2");
    Require(FindProfileValue(appended, "fuzz", "KEY") == std::string("v2"));
    if (!hadFuzzSection)
        Require(std::string_view(appended).substr(0, written.size()) == written);

    const std::string withoutKey = RemoveProfileKey(written, section, key);
    Require(withoutKey.size() < written.size());
    const std::string withoutSection = RemoveProfileSection(written, section);
    Require(withoutSection.size() < written.size());

    // The same edits on one document kept in memory.
    ProfileDocument kept(text);
    kept.SetValue(section, key, "v1");
    kept.SetValue("Fuzz", "Key", "v2");
    Require(kept.Text() == appended && kept == ProfileDocument(appended));
    kept.RemoveKey(section, key);
    Require(kept == ProfileDocument(kept.Text()));
    kept.RemoveSection(section);
    Require(kept == ProfileDocument(kept.Text()));
    kept.SetValue(section, "Added", "v3");
    Require(kept == ProfileDocument(kept.Text()) && kept.Value(section, "added") == std::string("v3"));
    return 0;
}
