/*
 * Gives the session tests a settings file of their own and a main window whose two ports are
 * simulated devices. File content is prepared and read back either by section and key through
 * fReader or as raw bytes from fPath; both reach the same file. SetUp() points the window at that
 * file without showing it, and a test that needs the painted window calls ShowAndPaint() itself.
 */
#include "tests/app/sessions/SessionFixture.h"

#include <QFile>
#include <QTest>

#include <optional>
#include <string_view>

// fPath is computed from fDir, so fDir has to be declared before it in the class.
TSessionIni::TSessionIni()
    : fPath(fDir.filePath(QStringLiteral("Zandrel.ini")))
{
    fReader.SetFileName(fPath);
}

void TSessionIni::WriteBytes(const QByteArray& bytes)
{
    QFile file(fPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void TSessionIni::WriteSection(const QString& section, const KeyValues& values)
{
    for (const auto& [key, value] : values)
        fReader.WriteStr(section, QString::fromStdString(key), QString::fromStdString(value));
}

void TSessionIni::List(const QStringList& names)
{
    for (const QString& name : names)
        fReader.WriteStr(QStringLiteral("Sessions"), name, QStringLiteral(" "));
}

KeyValues TSessionIni::SectionOf(const QString& section)
{
    QStringList keys;
    fReader.ReadSection(section, keys);
    KeyValues values;
    // A key that is listed but cannot be read shows up as "<missing>".
    for (const QString& key : keys)
        values.emplace_back(key.toStdString(), fReader.ReadStr(section, key, QStringLiteral("<missing>")).toStdString());
    return values;
}

QStringList TSessionIni::Listed()
{
    QStringList keys;
    fReader.ReadSection(QStringLiteral("Sessions"), keys);
    return keys;
}

QStringList TSessionIni::Sections()
{
    QStringList names;
    fReader.ReadAllSections(names);
    return names;
}

QByteArray TSessionIni::Bytes() const
{
    QFile file(fPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string TSessionIni::Text() const
{
    return Bytes().replace("\r\n", "\n").toStdString();
}

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

void SessionWindowTest::SetUp()
{
    ASSERT_TRUE(fIni.Ok());
    fWindow = std::make_unique<TTermMain>();
    fWindow->SetCommandLine({});
    fWindow->IniEditor().SetFileName(fIni.Path());
    UseSimulatedPorts();
}

void SessionWindowTest::TearDown()
{
    fForm.reset();
    fWindow.reset();
}

void SessionWindowTest::UseSimulatedPorts()
{
    fForm.reset();
    auto device1 = std::make_unique<TSimulatedDevice>();
    auto device2 = std::make_unique<TSimulatedDevice>();
    // The form takes ownership of the devices; these plain pointers are valid only until fForm is
    // reset.
    fSim[0] = device1.get();
    fSim[1] = device2.get();
    fForm = std::make_unique<TSerForm>(nullptr, std::move(device1), std::move(device2));
    // Every name resolves, so no real port is needed: "COM1" becomes "/dev/sim-COM1".
    fForm->SetPortLookup(
        [](std::string_view name) -> std::optional<std::string> { return "/dev/sim-" + std::string(name); });
}

void SessionWindowTest::ShowAndPaint()
{
    fWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
    fWindow->repaint();
    ASSERT_FALSE(fWindow->FirstPaint());
}
