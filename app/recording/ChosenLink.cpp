/*
 * Resolves a symbolic link to the path behind it, whether or not anything exists there.
 */
#include "app/recording/ChosenLink.h"

#include <QFileInfo>

QString ChosenLinkTarget(const QString& path)
{
    const QFileInfo link(path);
    if (!link.isSymLink())
        return {};
    // exists() follows the link, so a dangling one goes on to symLinkTarget; its canonical path
    // would be empty.
    if (link.exists())
        return link.canonicalFilePath();
    return link.symLinkTarget();
}
