#include "platform/report/ReportVariables.h"

namespace platform {

namespace {

// Deliberately process-wide: the list outlives every dialog that prints. Only the GUI thread
// prints, so no lock is needed.
QMap<QString, QVariant> &variables()
{
    static QMap<QString, QVariant> list;
    return list;
}

} // namespace

void ReportVariables::set(const QString &name, const QVariant &value)
{
    variables().insert(name, value);
}

QVariant ReportVariables::value(const QString &name)
{
    return variables().value(name);
}

bool ReportVariables::contains(const QString &name)
{
    return variables().contains(name);
}

QMap<QString, QVariant> ReportVariables::all()
{
    return variables();
}

void ReportVariables::clear()
{
    variables().clear();
}

} // namespace platform
