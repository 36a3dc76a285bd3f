#pragma once

#include "platform/report/ReportTemplate.h"

#include <QString>

namespace shell {

// The printout template `fileName` of an installation: report/<fileName> beside the console.
QString reportTemplatePath(const QString &installationDir, const QString &fileName);

// A template file as the console finds it.
struct ReportTemplateFile
{
    bool exists = false;
    platform::ReportTemplate layout; // valid when the file exists and is a layout
    QString error;                   // why an existing file is not a layout
};

// Reads the template at `path`; a missing file is no error.
ReportTemplateFile loadReportTemplateFile(const QString &path);

} // namespace shell
