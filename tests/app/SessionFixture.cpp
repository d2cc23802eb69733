/*
 * Backs the session tests with an INI file in a temporary folder and a main window set to that
 * same file. Test data goes in as raw bytes or through the fixture's own TIniEditor, and comes
 * back the same two ways, so a test can check decoded values as well as exact text. SetUp points
 * the window at the file before it is shown, then puts simulated devices behind the port form.
 */
#include "tests/app/SessionFixture.h"

#include <QFile>
#include <QTest>

#include <optional>
#include <string_view>

TSessionIni::TSessionIni()
    : path_(dir_.filePath(QStringLiteral("Zandrel.ini")))
{
    reader_.SetFileName(path_);
}

void TSessionIni::WriteBytes(const QByteArray& bytes)
{
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void TSessionIni::WriteSection(const QString& section, const KeyValues& values)
{
    for (const auto& [key, value] : values)
        reader_.WriteStr(section, QString::fromStdString(key), QString::fromStdString(value));
}

void TSessionIni::List(const QStringList& names)
{
    for (const QString& name : names)
        reader_.WriteStr(QStringLiteral("Sessions"), name, QStringLiteral(" "));
}

KeyValues TSessionIni::SectionOf(const QString& section)
{
    QStringList keys;
    reader_.ReadSection(section, keys);
    KeyValues values;
    // A key that is listed but cannot be read shows up as "<missing>" instead of passing for an
    // empty value.
    for (const QString& key : keys)
        values.emplace_back(key.toStdString(), reader_.ReadStr(section, key, QStringLiteral("<missing>")).toStdString());
    return values;
}

QStringList TSessionIni::Listed()
{
    QStringList keys;
    reader_.ReadSection(QStringLiteral("Sessions"), keys);
    return keys;
}

QStringList TSessionIni::Sections()
{
    QStringList names;
    reader_.ReadAllSections(names);
    return names;
}

QByteArray TSessionIni::Bytes() const
{
    QFile file(path_);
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
    ASSERT_TRUE(ini_.Ok());
    window_ = std::make_unique<TTermMain>();
    window_->SetCommandLine({});
    window_->IniEditor().SetFileName(ini_.Path());
    UseSimulatedPorts();
}

void SessionWindowTest::TearDown()
{
    form_.reset();
    window_.reset();
}

void SessionWindowTest::UseSimulatedPorts()
{
    // The old form goes first, so the new one is never constructed beside it.
    form_.reset();
    auto device1 = std::make_unique<TSimulatedDevice>();
    auto device2 = std::make_unique<TSimulatedDevice>();
    // The raw pointers are taken before the move hands the devices to the form; they must not be
    // used once that form is gone.
    sim_[0] = device1.get();
    sim_[1] = device2.get();
    form_ = std::make_unique<TSerForm>(nullptr, std::move(device1), std::move(device2));
    form_->SetPortLookup(
        [](std::string_view name) -> std::optional<std::string> { return "/dev/sim-" + std::string(name); });
}

void SessionWindowTest::ShowAndPaint()
{
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->repaint();
    ASSERT_FALSE(window_->FirstPaint());
}
