#include "kit/Korvanemisc.h"

#include "kit/IniText.h"
#include "platform/gui/ExecutablePath.h"
#include "platform/ini/LoadedProfile.h"
#include "platform/ini/ProfileTemporaries.h"
#include "platform/ini/ProfileText.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace {

constexpr std::size_t kTextBuffer = 256;
constexpr std::size_t kListBuffer = 32000;
constexpr char kDecimalSeparator = '.';

// Numbers are ASCII; any other character fails their syntax.
std::string NumberText(const QString& text)
{
    return text.toLatin1().toStdString();
}

// Names of files are in the system's encoding, not the file's.
std::string SystemPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool FitsBuffer(const QString& name)
{
    return name.size() < static_cast<qsizetype>(kTextBuffer);
}

QString CutToBuffer(std::string_view bytes, ProfileEncoding encoding)
{
    return DecodeIniText(bytes.substr(0, kTextBuffer - 1), encoding);
}

QString WriteErrorReason(const FileError& error)
{
    return QString::fromLocal8Bit(DescribeFileError(error));
}

QString ConfigurationFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (xdg.startsWith('/'))
        return xdg.endsWith('/') ? xdg : xdg + '/';
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return {};
    return (home.endsWith('/') ? home : home + '/') + ".config/";
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString FormatIniReal(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string scientific(buffer, written.ptr);
    // scientific is "[-]d.ddddddddddddddE[+-]x" with 15 digits.
    const bool negative = scientific.front() == '-';
    const std::size_t mark = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < mark; ++i) {
        if (IsDigit(scientific[i]))
            digits.push_back(scientific[i]);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(scientific.c_str() + mark + 1) + 1; // value = 0.d1d2... x 10^exponent
    std::string text = negative ? "-" : "";
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += "0";
            text += kDecimalSeparator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += digits;
        } else if (digits.size() <= static_cast<std::size_t>(exponent)) {
            text += digits;
            text.append(static_cast<std::size_t>(exponent) - digits.size(), '0');
        } else {
            text += digits.substr(0, static_cast<std::size_t>(exponent));
            text += kDecimalSeparator;
            text += digits.substr(static_cast<std::size_t>(exponent));
        }
        return QString::fromLatin1(text);
    }
    text += digits.front();
    if (digits.size() > 1) {
        text += kDecimalSeparator;
        text += digits.substr(1);
    }
    text += 'E';
    text += std::to_string(exponent - 1);
    return QString::fromLatin1(text);
}

bool ParseIniReal(const QString& text, long double* value)
{
    const std::string s = NumberText(text);
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            number += '-';
        ++i;
    }
    std::string whole, fraction;
    while (i < s.size() && IsDigit(s[i]))
        whole += s[i++];
    if (i < s.size() && s[i] == kDecimalSeparator) {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            fraction += s[i++];
    }
    if (whole.empty() && fraction.empty())
        return false;
    number += whole.empty() ? "0" : whole;
    number += '.';
    number += fraction.empty() ? "0" : fraction;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        std::string exponent = "e";
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            exponent += s[i++];
        const std::size_t firstDigit = i;
        while (i < s.size() && IsDigit(s[i]))
            exponent += s[i++];
        if (i == firstDigit)
            return false;
        number += exponent;
    }
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i != s.size())
        return false;
    long double parsed = 0;
    const std::from_chars_result result =
        std::from_chars(number.data(), number.data() + number.size(), parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return false;
    *value = parsed;
    return true;
}

bool ParseIniInt(const QString& text, qint32* value)
{
    const std::string s = NumberText(text);
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    const std::string_view rest = std::string_view(s).substr(i);
    std::size_t prefix = 0;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
        prefix = 1;
    if (prefix > 0) {
        const std::string_view hex = rest.substr(prefix);
        if (hex.empty())
            return false;
        std::uint64_t bits = 0;
        for (const char c : hex) {
            const int digit = HexDigit(c);
            if (digit < 0)
                return false;
            bits = bits * 16 + static_cast<std::uint64_t>(digit);
            if (bits > std::numeric_limits<std::uint32_t>::max())
                return false;
        }
        *value = static_cast<qint32>(static_cast<std::uint32_t>(bits));
        return true;
    }
    std::string_view decimal = rest;
    bool negative = false;
    if (!decimal.empty() && (decimal.front() == '+' || decimal.front() == '-')) {
        negative = decimal.front() == '-';
        decimal.remove_prefix(1);
    }
    if (decimal.empty())
        return false;
    std::int64_t magnitude = 0;
    for (const char c : decimal) {
        if (!IsDigit(c))
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{1} << 31)
            return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<qint32>::max())
        return false;
    *value = static_cast<qint32>(signedValue);
    return true;
}

TIniEditor::TIniEditor(QObject* owner) : QObject(owner) {}

TIniEditor::~TIniEditor() = default;

void TIniEditor::SetFileName(const QString& value)
{
    if (value == fileName_)
        return;
    fileName_ = value;
}

// Deliberately not compared first: assigning recomputes the base folder.
void TIniEditor::SetFileLocation(TFileLocation value)
{
    fileLocation_ = value;
    switch (value) {
    case ApplicationPath:
        baseFolder_ = QFile::decodeName(QByteArray::fromStdString(ExecutableFolder()));
        break;
    case WindowsPath:
        baseFolder_ = ConfigurationFolder();
        break;
    case PathInFileName:
        baseFolder_.clear();
        break;
    }
}

QString TIniEditor::IniFilePath() const
{
    QString path = fileName_;
    if (!baseFolder_.isEmpty() && !fileName_.startsWith('/'))
        path = baseFolder_ + fileName_;
    if (!path.contains('.'))
        path += QStringLiteral(".INI");
    if (!path.contains('/'))
        path = ConfigurationFolder() + path;
    return path;
}

void TIniEditor::BeginUpdate()
{
    if (updateDepth_++ > 0)
        return;
    update_ = std::make_unique<LoadedProfile>(SystemPath(IniFilePath()));
}

std::optional<TIniWriteError> TIniEditor::EndUpdate()
{
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return std::nullopt;
    const std::unique_ptr<LoadedProfile> update = std::move(update_);
    const std::optional<FileError> error = update->Save();
    if (!error)
        return std::nullopt;
    return TIniWriteError{QFile::decodeName(QByteArray::fromStdString(update->Path())), WriteErrorReason(*error)};
}

void TIniEditor::CancelUpdate()
{
    updateDepth_ = 0;
    update_.reset();
}

template <typename Operation>
auto TIniEditor::Reading(Operation&& operation)
{
    if (update_)
        return operation(static_cast<const LoadedProfile&>(*update_));
    const LoadedProfile profile(SystemPath(IniFilePath()));
    return operation(profile);
}

template <typename Operation>
void TIniEditor::Editing(Operation&& operation)
{
    if (update_) {
        operation(*update_);
        return;
    }
    LoadedProfile profile(SystemPath(IniFilePath()));
    operation(profile);
    // A refused write is lost without notice, as every failure outside an update.
    static_cast<void>(profile.Save());
}

ProfileEncoding TIniEditor::Encoding()
{
    return Reading([](const LoadedProfile& profile) { return profile.Encoding(); });
}

bool TIniEditor::CanHold(const QString& text)
{
    return EncodeIniText(text, Encoding()).has_value();
}

std::size_t TIniEditor::RemoveStaleTemporaries()
{
    if (fileName_.isEmpty())
        return 0;
    return RemoveStaleProfileTemporaries(SystemPath(IniFilePath()));
}

void TIniEditor::WriteBool(const QString& Section, const QString& Key, bool Value)
{
    WriteStr(Section, Key, Value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TIniEditor::WriteChar(const QString& Section, const QString& Key, QChar Value)
{
    WriteStr(Section, Key, QString(Value));
}

void TIniEditor::WriteInt(const QString& Section, const QString& Key, qint32 Value)
{
    WriteStr(Section, Key, QString::number(Value));
}

void TIniEditor::WriteReal(const QString& Section, const QString& Key, long double Value)
{
    WriteStr(Section, Key, FormatIniReal(Value));
}

void TIniEditor::WriteStr(const QString& Section, const QString& Key, const QString& Value)
{
    if (Section.isEmpty() || Key.isEmpty() || fileName_.isEmpty())
        return;
    if (!FitsBuffer(Section) || !FitsBuffer(Key))
        return;
    Editing([&](LoadedProfile& profile) {
        // What the file's encoding cannot hold would land under another name.
        const std::optional<std::string> section = EncodeIniText(Section, profile.Encoding());
        const std::optional<std::string> key = EncodeIniText(Key, profile.Encoding());
        const std::optional<std::string> value = EncodeIniText(Value, profile.Encoding());
        if (section && key && value)
            profile.SetValue(*section, *key, *value);
    });
}

bool TIniEditor::ReadBool(const QString& Section, const QString& Key, bool Default)
{
    const QString text = ReadStr(Section, Key, Default ? QStringLiteral("True") : QStringLiteral("False"));
    if (text == QLatin1String("1"))
        return true;
    // Only a to z are folded, so no other letter can turn into "TRUE" or "YES".
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper == QLatin1String("TRUE") || upper == QLatin1String("YES");
}

QChar TIniEditor::ReadChar(const QString& Section, const QString& Key, QChar Default)
{
    const QString text = ReadStr(Section, Key, QString(Default));
    return text.isEmpty() ? Default : text.front();
}

qint32 TIniEditor::ReadInt(const QString& Section, const QString& Key, qint32 Default)
{
    long double real = 0;
    if (ParseIniReal(ReadStr(Section, Key, QString::number(Default)), &real)) {
        const long double truncated = std::trunc(real);
        if (truncated >= std::numeric_limits<qint32>::min() && truncated <= std::numeric_limits<qint32>::max())
            return static_cast<qint32>(truncated);
    }
    qint32 integer = 0;
    if (ParseIniInt(ReadStr(Section, Key, QStringLiteral("x")), &integer))
        return integer;
    return Default;
}

long double TIniEditor::ReadReal(const QString& Section, const QString& Key, long double Default)
{
    long double value = 0;
    if (ParseIniReal(ReadStr(Section, Key, FormatIniReal(Default)), &value))
        return value;
    return Default;
}

QString TIniEditor::ReadStr(const QString& Section, const QString& Key, const QString& Default)
{
    if (Section.isEmpty() || Key.isEmpty() || fileName_.isEmpty())
        return Default;
    if (!FitsBuffer(Section) || !FitsBuffer(Key))
        return Default;
    return Reading([&](const LoadedProfile& profile) {
        const ProfileEncoding encoding = profile.Encoding();
        const std::optional<std::string> section = EncodeIniText(Section, encoding);
        const std::optional<std::string> key = EncodeIniText(Key, encoding);
        std::optional<std::string> value;
        if (section && key)
            value = profile.Document().Value(*section, *key);
        if (value)
            return CutToBuffer(*value, encoding);
        // The default passes through the same buffer.
        const std::optional<std::string> fallback = EncodeIniText(Default, encoding);
        return fallback ? CutToBuffer(*fallback, encoding) : Default.left(kTextBuffer - 1);
    });
}

void TIniEditor::ReadNameList(const QString& Section, QStringList& Strings)
{
    Strings.clear();
    if (fileName_.isEmpty() || !FitsBuffer(Section))
        return;
    Reading([&](const LoadedProfile& profile) {
        const ProfileEncoding encoding = profile.Encoding();
        const std::optional<std::string> section = EncodeIniText(Section, encoding);
        if (!section)
            return;
        const ProfileDocument& document = profile.Document();
        const std::vector<std::string> names =
            FitNameList(Section.isEmpty() ? document.Sections() : document.Keys(*section), kListBuffer);
        for (const std::string& name : names) {
            if (name.empty())
                break;
            Strings.append(DecodeIniText(name, encoding));
        }
    });
}

void TIniEditor::ReadSection(const QString& Section, QStringList& Strings)
{
    ReadNameList(Section, Strings);
}

void TIniEditor::ReadValues(const QString& Section, QStringList& Strings)
{
    keyList_.clear();
    Strings.clear();
    ReadNameList(Section, keyList_);
    for (const QString& key : keyList_)
        Strings.append(ReadStr(Section, key, QString()));
}

void TIniEditor::ReadAllSections(QStringList& Strings)
{
    ReadNameList(QString(), Strings);
}

void TIniEditor::InitEntry(const QString& Section, const QString& Key)
{
    WriteStr(Section, Key, QString());
}

void TIniEditor::InitSection(const QString& Section)
{
    EraseSection(Section);
}

void TIniEditor::EraseSection(const QString& Section)
{
    if (Section.isEmpty() || fileName_.isEmpty() || !FitsBuffer(Section))
        return;
    Editing([&](LoadedProfile& profile) {
        if (const std::optional<std::string> section = EncodeIniText(Section, profile.Encoding()))
            profile.RemoveSection(*section);
    });
}

void TIniEditor::EraseEntry(const QString& Section, const QString& Key)
{
    if (Section.isEmpty() || fileName_.isEmpty() || !FitsBuffer(Section) || !FitsBuffer(Key))
        return;
    Editing([&](LoadedProfile& profile) {
        const std::optional<std::string> section = EncodeIniText(Section, profile.Encoding());
        const std::optional<std::string> key = EncodeIniText(Key, profile.Encoding());
        if (section && key)
            profile.RemoveKey(*section, *key);
    });
}
