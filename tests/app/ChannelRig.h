#pragma once
// A main window wired to a channel port module whose two ports run on
// simulated devices, for tests of the channel halves' handlers. The devices'
// output-line changes are logged in call order; beeps are counted and the
// errors shown to the user recorded; the window's INI component points at an
// INI file in a temporary folder that maps COM1..COM3 to simulated paths.
#include "app/ChannelPanel.h"
#include "app/controls/ErrorReport.h"
#include "app/controls/LatchButton.h"
#include "app/Main.h"
#include "kit/Korvanemisc.h"
#include "platform/gui/Beep.h"
#include "tests/support/ForwardingDevice.h"
#include "tests/support/SimulatedDevice.h"
#include "serial/FSerPort.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ChannelRig {
public:
    ChannelRig()
        : previousBeep_(SetBeepHook([this] { ++beeps; }))
        , previousErrorReport_(SetErrorReportHook([this](const QString& message) { errors.push_back(message); }))
    {
        window = std::make_unique<TTermMain>();
        window->SetCommandLine({});
        // Every port name maps to a path that only the simulated devices know.
        const QString ini = dir.filePath(QStringLiteral("Zandrel.ini"));
        window->IniEditor().SetFileName(ini);
        QFile file(ini);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Ports]\nCOM1=/sim/com1\nCOM2=/sim/com2\nCOM3=/sim/com3\n");
        auto sim1 = std::make_unique<TSimulatedDevice>();
        auto sim2 = std::make_unique<TSimulatedDevice>();
        sims[0] = sim1.get();
        sims[1] = sim2.get();
        auto device1 = std::make_unique<TForwardingDevice>(std::move(sim1), lineLog[0]);
        auto device2 = std::make_unique<TForwardingDevice>(std::move(sim2), lineLog[1]);
        devices[0] = device1.get();
        devices[1] = device2.get();
        ports = std::make_unique<TSerForm>(nullptr, std::move(device1), std::move(device2));
        window->AttachPorts(*ports);
    }
    ~ChannelRig()
    {
        ports.reset();
        window.reset();
        SetErrorReportHook(previousErrorReport_);
        SetBeepHook(previousBeep_);
    }
    ChannelRig(const ChannelRig&) = delete;
    ChannelRig& operator=(const ChannelRig&) = delete;

    ChannelPanel& Channel(int channel) { return window->Channel(channel); }
    const ChannelControls& Controls(int channel) { return window->Channel(channel).Controls(); }
    TSimulatedDevice& Sim(int channel) { return *sims[channel - 1]; }
    TForwardingDevice& Device(int channel) { return *devices[channel - 1]; }
    TComPortN& Port(int channel) { return channel == 1 ? ports->ComPort1 : ports->ComPort2; }

    // Shows the window and lets its first paint apply the (empty) session.
    void ShowAndPaint()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            ADD_FAILURE() << "window not exposed";
        window->repaint();
    }

    // The user picks item `index`: the selection changes, then the
    // activation the handlers are bound to.
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Picks COM1 (or another item) and presses connect.
    void Connect(int channel, int portIndex = 0)
    {
        Choose(Controls(channel).PortCombo, portIndex);
        Controls(channel).ComPortBtn->click();
    }

    QTemporaryDir dir;
    std::unique_ptr<TTermMain> window;
    std::unique_ptr<TSerForm> ports;
    std::vector<TOutputChange> lineLog[2];
    int beeps = 0;
    std::vector<QString> errors;

private:
    TSimulatedDevice* sims[2] = {nullptr, nullptr};
    TForwardingDevice* devices[2] = {nullptr, nullptr};
    std::function<void()> previousBeep_;
    std::function<void(const QString&)> previousErrorReport_;
};
