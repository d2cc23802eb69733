// Values that must read back exactly: what ExactProfileValue gives is
// written and read again through the INI component; what it refuses is one
// a read would cut or change.
#include "app/controls/ProfileValue.h"

#include "kit/Korvanemisc.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A null written means that the exact form in the file is not compared, only that the value reads
// back.
struct ValueCase {
    const char* what;
    QString text;
    QByteArray fileStart; // decides the file's encoding
    bool kept;
    const char* written; // the value in the file, when kept
};

TEST(ProfileValueTest, KeptValuesReadBackWholeAndTheRestAreRefused)
{
    // The two starts make the same character cost a different number of bytes: U+00FC is one byte
    // in Latin-1 and two in UTF-8.
    const QByteArray latin1 = "[Other]\nx=1\n";
    const QByteArray utf8 = "[Other]\nx=\xC3\xBC\n";
    // The limit is 255 bytes as written, quotes included. A blank and 253 letters are 254 bytes,
    // but the two quotes they need make 256, so the value is refused. In UTF-8, 127 characters of
    // two bytes are 254 and fit, while 128 are 256 and do not. Text already in quotes gets another
    // pair, because reading strips one; a lone quote at the end needs none.
    const ValueCase cases[] = {
        {"plain", QStringLiteral("lab"), latin1, true, "lab"},
        {"folder", QStringLiteral("/home/u/logs"), latin1, true, "/home/u/logs"},
        {"leading blank", QStringLiteral(" lab"), latin1, true, "\" lab\""},
        {"trailing blank", QStringLiteral("logs "), latin1, true, "\"logs \""},
        {"in double quotes", QStringLiteral("\"q\""), latin1, true, "\"\"q\"\""},
        {"in single quotes", QStringLiteral("'q'"), latin1, true, "\"'q'\""},
        {"one quote at the end", QStringLiteral("q\""), latin1, true, "q\""},
        {"255 bytes", QString(255, QLatin1Char('a')), latin1, true, nullptr},
        {"256 bytes", QString(256, QLatin1Char('a')), latin1, false, nullptr},
        {"254 bytes that need quotes", QLatin1Char(' ') + QString(253, QLatin1Char('a')), latin1, false, nullptr},
        {"beyond Latin-1", QStringLiteral("\u03A9"), latin1, false, nullptr},
        {"UTF-8 within 255 bytes", QString(127, QChar(0xFC)), utf8, true, nullptr},
        {"UTF-8 beyond 255 bytes", QString(128, QChar(0xFC)), utf8, false, nullptr},
    };
    for (const ValueCase& c : cases) {
        // A new folder for each case, so that the file's encoding comes from this case's start
        // alone.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Zandrel.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.fileStart);
        file.close();
        TIniEditor ini;
        ini.SetFileName(path);
        const std::optional<QString> value = ExactProfileValue(ini, c.text);
        // Fatal, because the code below takes its branch from this result and must agree with the
        // table.
        ASSERT_EQ(value.has_value(), c.kept) << c.what;
        if (!value) {
            // Refused rightly: written as it is, it does not come back.
            ini.WriteStr(QStringLiteral("Options"), QStringLiteral("Value"), c.text);
            EXPECT_NE(ini.ReadStr(QStringLiteral("Options"), QStringLiteral("Value"), QString()), c.text)
                << c.what;
            continue;
        }
        if (c.written != nullptr) {
            EXPECT_EQ(*value, QString::fromUtf8(c.written)) << c.what;
        }
        // What is written can differ from the text, such as \" lab\" in quotes for a leading
        // blank; the read must give the bare text again.
        ini.WriteStr(QStringLiteral("Options"), QStringLiteral("Value"), *value);
        EXPECT_EQ(ini.ReadStr(QStringLiteral("Options"), QStringLiteral("Value"), QString()), c.text) << c.what;
    }
}

} // namespace
