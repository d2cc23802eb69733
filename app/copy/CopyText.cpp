/*
 * Turns a captured selection into UTF-8, either in one exact buffer or as slices written to a
 * device. Both ways walk the lines with ForEach, cut each to its selected part with PartOfLine and
 * let PutSelectedPart write the bytes, having sized them with SelectedPartSize.
 */
#include "app/copy/CopyText.h"

#include "platform/display/SelectionText.h"

#include <QIODevice>

#include <string>

namespace {

constexpr std::size_t kWriteSlice = std::size_t{1} << 20;

} // namespace

bool BuildCopyText(const SelectedLines& lines, std::uint64_t limit, const std::atomic<bool>& stop,
                   const CopyProgress& progress, CopyText& result)
{
    result = {};
    // Both passes read all the bytes, so progress runs to twice their number: for 100 bytes the
    // first pass reports up to 100, the second 100 to 200.
    const std::uint64_t total = 2 * lines.bytes.Size();
    const auto firstPass = [&](std::uint64_t done) {
        if (progress)
            progress(done, total);
    };
    std::uint64_t size = 0;
    const bool sized = lines.ForEach(stop, firstPass, [&](int i, std::u32string_view text, bool continues) {
        const SelectedPart part = PartOfLine(i, text.size(), lines.from, lines.to, continues);
        size += SelectedPartSize(text, part);
    });
    if (!sized)
        return false;
    result.size = size;
    if (size > limit) {
        result.overLimit = true;
        return true;
    }
    // The buffer starts uninitialised because the second pass fills all of it. Both passes must
    // therefore cut the lines alike, or the writes would miss the end or pass it.
    result.text = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
    char* at = result.text.data();
    const auto secondPass = [&](std::uint64_t done) {
        if (progress)
            progress(lines.bytes.Size() + done, total);
    };
    return lines.ForEach(stop, secondPass, [&](int i, std::u32string_view text, bool continues) {
        const SelectedPart part = PartOfLine(i, text.size(), lines.from, lines.to, continues);
        at = PutSelectedPart(at, text, part);
    });
}

bool WriteCopyText(const SelectedLines& lines, QIODevice& to, const std::atomic<bool>& stop,
                   const CopyProgress& progress)
{
    const std::uint64_t total = lines.bytes.Size();
    std::string slice;
    // The spare bytes take the line that carries a slice past kWriteSlice, mostly without a
    // reallocation.
    slice.reserve(kWriteSlice + 256);
    bool failed = false;
    // After a refused write, later slices are dropped unwritten and the failure is reported at the
    // end.
    const auto flush = [&] {
        if (!failed && !slice.empty()
            && to.write(slice.data(), static_cast<qint64>(slice.size())) != static_cast<qint64>(slice.size()))
            failed = true;
        slice.clear();
    };
    const bool done = lines.ForEach(
        stop,
        [&](std::uint64_t at) {
            if (progress)
                progress(at, total);
        },
        [&](int i, std::u32string_view text, bool continues) {
            const SelectedPart part = PartOfLine(i, text.size(), lines.from, lines.to, continues);
            const std::size_t before = slice.size();
            slice.resize(before + SelectedPartSize(text, part));
            PutSelectedPart(slice.data() + before, text, part);
            if (slice.size() >= kWriteSlice)
                flush();
        });
    if (!done)
        return false;
    flush();
    return !failed;
}
