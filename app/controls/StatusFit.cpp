/*
 * Shortens a sentence to a pixel width in two steps: the longest word gives up its middle, then
 * whatever is still too wide loses its end.
 */
#include "app/controls/StatusFit.h"

#include <QStringList>

#include <algorithm>

namespace {

// A shortened word keeps at least this much of itself.
constexpr int kShortestWord = 40;

}

QString FitToWidth(const QString& text, const QFontMetrics& metrics, int width)
{
    const int overflow = metrics.horizontalAdvance(text) - width;
    if (overflow <= 0)
        return text;
    QStringList words = text.split(QLatin1Char(' '));
    qsizetype longest = 0;
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (metrics.horizontalAdvance(words[i]) > metrics.horizontalAdvance(words[longest]))
            longest = i;
    }
    const int wordWidth = metrics.horizontalAdvance(words[longest]);
    // With 80 pixels too many, a word of 200 shrinks to 120; one of 100 stops at 40 and the last
    // elision cuts the rest.
    const int shortened = std::max(kShortestWord, wordWidth - overflow);
    words[longest] = metrics.elidedText(words[longest], Qt::ElideMiddle, shortened);
    return metrics.elidedText(words.join(QLatin1Char(' ')), Qt::ElideRight, width);
}
