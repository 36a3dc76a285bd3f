#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace platform {

// The one list of report variables for the whole program run. A dialog sets the names its
// template needs before it shows or prints; names it does not set keep the value the last
// printout gave them, as the operators have always seen it.
class ReportVariables
{
public:
    static void set(const QString &name, const QVariant &value);
    // The value last set under the name; an invalid QVariant when it was never set.
    static QVariant value(const QString &name);
    static bool contains(const QString &name);
    // Every name with its value, for a document to take a snapshot when it is built.
    static QMap<QString, QVariant> all();
    // Forgets every name; the console never calls it during a run, tests call it between cases.
    static void clear();
};

} // namespace platform
