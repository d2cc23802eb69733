/*
 * Reads a PDF file back for print tests by running poppler's command line tools and parsing what
 * they print. RunTool starts the tool and records a test failure when it goes wrong; it then
 * returns empty text, which the readers turn into an empty result or 0, so a caller may see
 * further failures after the first.
 */
#include "tests/support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

constexpr int kToolTimeoutMs = 30000;

// Standard output of a poppler tool, or an empty string after a failure.
QString RunTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // This is also false when the tool could not be started, so that case is reported as not
    // finished too.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(kToolTimeoutMs);
        ADD_FAILURE() << tool.toStdString() << " did not finish";
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The ampersand must come last: "&amp;lt;" stands for the text "&lt;", and replacing it first
// would turn that into "<".
QString Unescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

bool PdfToolsAvailable()
{
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

std::vector<std::vector<std::string>> PdfPageLines(const QString& file)
{
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    std::vector<std::vector<std::string>> pages;
    // "a\fb\f" splits into "a", "b" and an empty rest, which is dropped. Just one is removed, so a
    // blank last page still counts.
    QStringList pageTexts = text.split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, the last one included.
    if (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty())
        pageTexts.removeLast();
    for (const QString& pageText : pageTexts) {
        std::vector<std::string> lines;
        // Trailing blanks and the empty lines at the foot of a page are cut; indents and empty
        // lines further up stay, as they show the layout.
        for (QString line : pageText.split(QLatin1Char('\n'))) {
            while (!line.isEmpty() && line.back().isSpace())
                line.chop(1);
            lines.push_back(line.toStdString());
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        pages.push_back(std::move(lines));
    }
    return pages;
}

int PdfPageCount(const QString& file)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    // The multiline option lets ^ match at each line start, because the page count need not be on
    // the first line.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

std::string PdfInfoField(const QString& file, const std::string& field)
{
    const QStringList lines = RunTool(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n'));
    // The colon keeps a field such as "Page" from matching the line "Pages:".
    const QString start = QString::fromStdString(field) + QLatin1Char(':');
    for (const QString& line : lines) {
        if (line.startsWith(start))
            return line.mid(start.size()).trimmed().toStdString();
    }
    return {};
}

std::vector<std::string> PdfFontNames(const QString& file)
{
    const QStringList lines = RunTool(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'));
    std::vector<std::string> names;
    // Two heading lines, then one font per line with its name first.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (name.isEmpty())
            continue;
        // An embedded subset carries a tag of six letters and a plus: "ABCDEF+DejaVuSans" gives
        // "DejaVuSans". A plus at another position belongs to the name and stays.
        const qsizetype plus = name.indexOf(QLatin1Char('+'));
        names.push_back((plus == 6 ? name.mid(plus + 1) : name).toStdString());
    }
    return names;
}

std::vector<PdfWord> PdfWords(const QString& file)
{
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Matches page starts and words in one pass, so their order in the text tells which page a
    // word is on. A page start fills no capture, which is how the loop knows it; pages count from
    // 1.
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([^\"]+)\" yMin=\"([^\"]+)\" xMax=\"([^\"]+)\" yMax=\"([^\"]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    int page = 0;
    for (const QRegularExpressionMatch& match : item.globalMatch(html)) {
        if (match.captured(1).isEmpty()) {
            ++page;
            continue;
        }
        words.push_back({page, match.captured(1).toDouble(), match.captured(2).toDouble(),
                         match.captured(3).toDouble(), match.captured(4).toDouble(),
                         Unescape(match.captured(5)).toStdString()});
    }
    return words;
}
