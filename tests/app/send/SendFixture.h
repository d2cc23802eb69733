#pragma once
// The window with channel 1 connected to a pseudo-terminal (a real termios
// port), for the Send menu's tests: the far end is the pair's master, which
// the test reads or hands to a peer program (lrzsz's rx and rb). Errors
// shown to the user and beeps are recorded; the Send menu's dialogs and
// messages are stood in for.
#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "app/send/ChannelSender.h"
#include "app/send/SendMenu.h"
#include "platform/display/LineDisplay.h"
#include "serial/FSerPort.h"
#include "tests/support/PtyPair.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SendFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TTermMain& Window() { return *window; }
    ChannelPanel& Channel() { return window->Channel(1); }
    TSendMenu& Menu() { return window->SendMenu(); }
    LineDisplay* Field();
    // The transmitted-data buffer of channel 1.
    std::string Transmitted();

    // A file in the temporary folder holding bytes; its path.
    QString WriteFile(const QString& name, const std::vector<std::uint8_t>& bytes);
    static std::vector<std::uint8_t> ReadFile(const QString& path);

    // The menu's next file dialogs answer with these files, the pacing
    // dialog with pacing.
    void ChooseFiles(const QStringList& files) { chosenFiles = files; }

    // A far-end byte with the time it was read.
    struct Arrival {
        std::uint8_t byte;
        std::chrono::steady_clock::time_point at;
    };
    // Reads the master while the window runs its event loop, until count
    // bytes came or timeoutMs passed.
    std::vector<Arrival> ReadFarEnd(std::size_t count, int timeoutMs = 20000);
    static std::vector<std::uint8_t> BytesOf(const std::vector<Arrival>& arrivals);

    // The sentence the last named job ended with (empty: none yet).
    std::optional<TChannelSender::TEnded> ended;
    bool WaitEnded(int timeoutMs = 60000);

    TPtyPair pty;
    QTemporaryDir dir;
    std::unique_ptr<TTermMain> window;
    std::unique_ptr<TSerForm> ports;
    std::vector<QString> errors;
    std::vector<QString> messages;
    int beeps = 0;
    QStringList chosenFiles;
    std::optional<TRawPacing> pacing = TRawPacing{};

private:
    std::function<void(const QString&)> previousErrorReport_;
    std::function<void()> previousBeep_;
};
