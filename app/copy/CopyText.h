#pragma once
// The text of a display's selection made off the UI thread, from
// SelectedLines: the same UTF-8 text as SelectionUtf8 gives for the same
// selection (per line through SelectedPartSize and PutSelectedPart).
//   BuildCopyText: sizes the text exactly, then writes it into one buffer of
//     that size (the text is held once); text over `limit` bytes is not
//     built, only sized.
//   WriteCopyText: streams the text to a device in slices, with no limit.
//
// Threads: any one thread. Errors: both return false when stopped;
// WriteCopyText also when the device refuses a write (its errorString says
// why).
#include "app/display/SelectedLines.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>

class QIODevice;

struct CopyText {
    QByteArray text;        // empty when over the limit
    std::uint64_t size = 0; // bytes of UTF-8, also when over the limit
    bool overLimit = false;
};

using CopyProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

bool BuildCopyText(const SelectedLines& lines, std::uint64_t limit, const std::atomic<bool>& stop,
                   const CopyProgress& progress, CopyText& result);
bool WriteCopyText(const SelectedLines& lines, QIODevice& to, const std::atomic<bool>& stop,
                   const CopyProgress& progress);
