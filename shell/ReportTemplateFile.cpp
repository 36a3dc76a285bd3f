/*
 * Builds a printout template's path and reads the file, keeping a missing file apart from one that
 * fails to load.
 */
#include "shell/ReportTemplateFile.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

QString reportTemplatePath(const QString &installationDir, const QString &fileName)
{
    return QDir(installationDir).filePath(QStringLiteral("report/") + fileName);
}

ReportTemplateFile loadReportTemplateFile(const QString &path)
{
    ReportTemplateFile file;
    file.exists = QFileInfo::exists(path);
    // A missing file leaves the error text empty.
    if (file.exists)
        file.layout = platform::ReportTemplate::load(path, &file.error);
    return file;
}

} // namespace shell
