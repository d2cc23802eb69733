#pragma once
// Fixtures of the session store and File menu tests: a sessions INI file in a
// temporary folder, with a reader of its own and helpers that show what the
// file holds; and a main window on that file with a channel port module on
// simulated devices. Test thread only.
#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "kit/Korvanemisc.h"
#include "tests/support/SimulatedDevice.h"
#include "serial/FSerPort.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using KeyValues = std::vector<std::pair<std::string, std::string>>;

class TSessionIni {
public:
    TSessionIni();

    bool Ok() const { return dir_.isValid(); }
    const QString& Path() const { return path_; }
    QString FolderPath(const QString& name) const { return dir_.filePath(name); }
    TIniEditor& Reader() { return reader_; }

    void WriteBytes(const QByteArray& bytes);
    void WriteSection(const QString& section, const KeyValues& values);
    void List(const QStringList& names);

    // Key names of the section in file order, with the values read back.
    KeyValues SectionOf(const QString& section);
    QStringList Listed();
    QStringList Sections();
    // The raw file (empty when missing) and its text with "\n" line ends.
    QByteArray Bytes() const;
    std::string Text() const;

private:
    QTemporaryDir dir_;
    QString path_;
    TIniEditor reader_;
};

// A main window on the INI file, not shown yet, and the port module on two
// simulated devices; "COMn" maps to "/dev/sim-COMn".
class SessionWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the port module by one on fresh simulated devices.
    void UseSimulatedPorts();
    // Shows the window and lets the first paint apply the session.
    void ShowAndPaint();
    const ChannelControls& Controls(int channel) { return window_->Channel(channel).Controls(); }

    TSessionIni ini_;
    TIniEditor& reader_ = ini_.Reader();
    std::unique_ptr<TTermMain> window_;
    std::unique_ptr<TSerForm> form_;
    TSimulatedDevice* sim_[2] = {nullptr, nullptr};
};

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out);
