#pragma once
// Reading back the PDF files that print tests write, through poppler's
// command-line tools (pdftotext, pdfinfo, pdffonts). Each call runs one tool
// with a bounded wait; a tool that fails is reported as a test failure and
// yields an empty result.
//
// Threads: the test's thread.
#include <QString>

#include <string>
#include <vector>

// Whether the tools are installed; print tests fail without them.
bool PdfToolsAvailable();
inline constexpr const char* kPdfToolsMissing =
    "pdftotext, pdfinfo or pdffonts not found: install poppler-utils (tools/install-deps.sh)";

// The text of every page laid out as printed (pdftotext -layout), UTF-8, one
// entry per printed line; trailing blanks and the blank lines after the last
// text of a page are dropped.
std::vector<std::vector<std::string>> PdfPageLines(const QString& file);

// The page count pdfinfo reports.
int PdfPageCount(const QString& file);

// One field of pdfinfo's answer ("Title", "Page size"), trimmed; empty when
// it has none.
std::string PdfInfoField(const QString& file, const std::string& field);

// The names of the fonts the file uses (pdffonts), without subset prefixes.
std::vector<std::string> PdfFontNames(const QString& file);

// A word and its box in points, from pdftotext -bbox.
struct PdfWord {
    int page = 0;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    std::string text;
};
std::vector<PdfWord> PdfWords(const QString& file);
