#include "serial/ProgramIni.h"

#include "kit/Korvanemisc.h"
#include "platform/gui/ExecutablePath.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFileName = "Zandrel.ini";

std::string UserConfigFolder(const TIniPlaces& places)
{
    const char* config = places.Environment("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    const char* home = places.Environment("HOME");
    return std::string(home ? home : "") + "/.config";
}

} // namespace

TProgramIni ChooseProgramIni(const TIniPlaces& places)
{
    const std::string beside = places.ExecutableFolder + kFileName;
    if (!places.ExecutableFolder.empty()
        && (places.FileExists(beside) || places.FolderWritable(places.ExecutableFolder)))
        return {beside, false};
    return {UserConfigFolder(places) + "/zandrel/" + kFileName, true};
}

TProgramIni ProgramIni()
{
    const TIniPlaces places{
        ExecutableFolder(),
        [](const std::string& path) {
            struct stat st {};
            return ::stat(path.c_str(), &st) == 0;
        },
        [](const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; },
        [](const char* name) -> const char* { return std::getenv(name); },
    };
    return ChooseProgramIni(places);
}

std::string ProgramIniPath() { return ProgramIni().Path; }

void CreateIniFolder(const TProgramIni& ini)
{
    const std::size_t slash = ini.Path.rfind('/');
    if (!ini.PerUser || slash == std::string::npos || slash == 0)
        return;
    const std::string folder = ini.Path.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return;
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (at == std::string::npos)
            return;
    }
}

void PointAtProgramIni(TIniEditor& editor, const TProgramIni& ini)
{
    if (ini.PerUser) {
        editor.SetFileName(QFile::decodeName(QByteArray::fromStdString(ini.Path)));
        editor.SetFileLocation(PathInFileName);
        return;
    }
    editor.SetFileName(QString::fromLatin1(kFileName));
    editor.SetFileLocation(ApplicationPath);
}

void PrepareProgramIniSave(const TIniEditor& editor, const TProgramIni& ini)
{
    if (QFile::encodeName(editor.IniFilePath()).toStdString() == ini.Path)
        CreateIniFolder(ini);
}
