/*
 * Turns typed reads and writes into text operations on a private-profile file. The typed methods
 * convert their values and end in ReadStr or WriteStr, which check the names and pass a lambda to
 * Reading or Editing. Those two choose between the copy of an open update and a file loaded for
 * this one call, so the lambdas are the same in both cases. The path is worked out anew from file
 * name and base folder at each load. The copy lives from the outermost BeginUpdate to its
 * EndUpdate, or to CancelUpdate.
 */
#include "kit/Korvanemisc.h"

#include "kit/IniText.h"
#include "kit/IniValueText.h"
#include "platform/gui/ExecutablePath.h"
#include "platform/ini/LoadedProfile.h"
#include "platform/ini/ProfileTemporaries.h"
#include "platform/ini/ProfileText.h"

#include <QFile>

#include <string>

namespace {

constexpr std::size_t kTextBuffer = 256;
constexpr std::size_t kListBuffer = 32000;

// Names of files are in the system's encoding, not the file's.
std::string SystemPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Counts characters, not encoded bytes, and leaves one place for the terminating zero: 255
// characters fit, 256 do not.
bool FitsBuffer(const QString& name)
{
    return name.size() < static_cast<qsizetype>(kTextBuffer);
}

// The cut is made on the encoded bytes before decoding, so in UTF-8 the result can have far fewer
// than 255 characters.
QString CutToBuffer(std::string_view bytes, ProfileEncoding encoding)
{
    return DecodeIniText(bytes.substr(0, kTextBuffer - 1), encoding);
}

QString WriteErrorReason(const FileError& error)
{
    return QString::fromLocal8Bit(DescribeFileError(error));
}

// Gives "/cfg/" for an XDG_CONFIG_HOME of "/cfg"; a relative value is passed over in favour of
// HOME. Empty when HOME is empty too, and a bare file name then stays without a folder.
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

} // namespace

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
    // The test covers the folders as well. "setup" under "/opt/app/" becomes "/opt/app/setup.INI",
    // but under "/home/u/.config/" it stays "setup" because the folder already has a dot. This
    // step must come before the configuration folder is added below, or a bare "setup" would get
    // no ending there either.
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
    // The path is fixed here: a file name or location changed during the update does not move the
    // copy to another file.
    update_ = std::make_unique<LoadedProfile>(SystemPath(IniFilePath()));
}

std::optional<TIniWriteError> TIniEditor::EndUpdate()
{
    // An end without a begin does nothing. An inner end (depth 2 to 1) also gives no error, which
    // does not mean that anything has been written yet.
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return std::nullopt;
    // Taking the copy out first puts the editor back to working on the file itself, whether or not
    // the save succeeds. After a failed save the changes are gone with the copy.
    const std::unique_ptr<LoadedProfile> update = std::move(update_);
    const std::optional<FileError> error = update->Save();
    if (!error)
        return std::nullopt;
    return TIniWriteError{QFile::decodeName(QByteArray::fromStdString(update->Path())), WriteErrorReason(*error)};
}

// Drops all nesting levels at once; the EndUpdate of an outer level then finds depth 0 and returns
// without writing.
void TIniEditor::CancelUpdate()
{
    updateDepth_ = 0;
    update_.reset();
}

// The return type is deduced, so this definition must stand before the first method that calls it.
template <typename Operation>
auto TIniEditor::Reading(Operation&& operation)
{
    // The cast gives operation the same argument type on both paths and keeps a read from changing
    // the copy.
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

// Outside an update each call loads the file to learn its encoding, so checking many texts is
// cheaper inside one.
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
    WriteStr(Section, Key, FormatIniBool(Value));
}

void TIniEditor::WriteChar(const QString& Section, const QString& Key, QChar Value)
{
    WriteStr(Section, Key, QString(Value));
}

void TIniEditor::WriteInt(const QString& Section, const QString& Key, qint32 Value)
{
    WriteStr(Section, Key, FormatIniInt(Value));
}

void TIniEditor::WriteReal(const QString& Section, const QString& Key, long double Value)
{
    WriteStr(Section, Key, FormatIniReal(Value));
}

// Value has no length limit here, although ReadStr gives back at most 255 bytes of it.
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

// Default counts only when the entry cannot be found; a stored text such as "on" gives false even
// if Default is true.
bool TIniEditor::ReadBool(const QString& Section, const QString& Key, bool Default)
{
    return ParseIniBool(ReadStr(Section, Key, FormatIniBool(Default)));
}

QChar TIniEditor::ReadChar(const QString& Section, const QString& Key, QChar Default)
{
    const QString text = ReadStr(Section, Key, QString(Default));
    return text.isEmpty() ? Default : text.front();
}

// Reads up to twice: "12.7" gives 12 in the first way, while "$1F" fails there and gives 31 in the
// second. A missing entry normally returns in the first way, through the text of Default.
qint32 TIniEditor::ReadInt(const QString& Section, const QString& Key, qint32 Default)
{
    qint32 value = 0;
    if (ParseIniRealAsInt(ReadStr(Section, Key, FormatIniInt(Default)), &value))
        return value;
    // The fallback "x" has no digits after it and so is no number, which leads to Default below.
    if (ParseIniInt(ReadStr(Section, Key, QStringLiteral("x")), &value))
        return value;
    return Default;
}

// For a missing entry Default makes the trip through its text and comes back rounded to 15
// significant digits. It is returned untouched only when the text is no number.
long double TIniEditor::ReadReal(const QString& Section, const QString& Key, long double Default)
{
    long double value = 0;
    if (ParseIniReal(ReadStr(Section, Key, FormatIniReal(Default)), &value))
        return value;
    return Default;
}

QString TIniEditor::ReadStr(const QString& Section, const QString& Key, const QString& Default)
{
    // These early returns give Default whole, without the cut to 255 bytes made below.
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
        // A default that the file's encoding cannot hold is cut by characters instead, as it has
        // no bytes to cut.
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
        // An empty Section asks for the names of the sections, any other for the keys of that
        // section.
        const std::vector<std::string> names =
            FitNameList(Section.isEmpty() ? document.Sections() : document.Keys(*section), kListBuffer);
        for (const std::string& name : names) {
            // An empty name ends the list, as it would in a zero-terminated name list: "A", "",
            // "B" gives only "A".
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

// Gives one value for each listed key, in the same order, so the index matches that of
// ReadSection. Outside an update the file is loaded once for the keys and again for each value.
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

// Sets the value to empty but does not remove the key; EraseEntry removes it.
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
