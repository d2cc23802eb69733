/*
 * Picks the words for a failure by the name of the check as well as the errno, and falls back on
 * strerror.
 */
#include "platform/ini/FileError.h"

#include "platform/ini/ProfileFile.h"

#include <cerrno>
#include <cstring>

std::string DescribeFileError(const FileError& error)
{
    const std::string limit = std::to_string(kMaxProfileFileSize / (1024 * 1024)) + " MiB";
    // Tested before the plain EFBIG case, which would otherwise describe a refused save as a file
    // too large to read.
    if (error.code == EFBIG && std::string_view(error.call) == kSizeLimitCheck)
        return "the file would grow beyond " + limit + " and could not be read back";
    if (error.code == EFBIG)
        return "the file is larger than " + limit;
    if (std::string_view(error.call) == kFileTypeCheck)
        return "it is not a regular file";
    return std::strerror(error.code);
}
