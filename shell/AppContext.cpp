#include "shell/AppContext.h"

#include <QSqlDatabase>

namespace shell {

namespace {

// Connection names must be unique per process; a test may hold two contexts at once.
QString uniqueConnectionName(const QString &base)
{
    QString name = base;
    for (int n = 2; QSqlDatabase::contains(name); ++n)
        name = base + QLatin1Char('#') + QString::number(n);
    return name;
}

} // namespace

AppContext::AppContext(const QString &installationDir, platform::Prompter &prompter)
    : m_settings(ConsoleSettings::load(installationDir)), m_prompter(prompter),
      m_db(std::make_unique<platform::DbSession>(
          uniqueConnectionName(QStringLiteral("ADOConnection_tarnserver"))))
{
    m_db->configure(m_settings.mainDatabase);
}

platform::DbSession &AppContext::taxCollection()
{
    if (!m_taxCollection) {
        m_taxCollection =
            std::make_unique<platform::DbSession>(uniqueConnectionName(QStringLiteral("SQLConnection1")));
        m_taxCollection->configure(m_settings.taxCollection);
    }
    return *m_taxCollection;
}

AppContext::~AppContext()
{
    closeConnections();
}

bool AppContext::connectMainDatabase()
{
    // The constructor configured the connection from the settings; opening is all that is left.
    m_db->close();
    return m_db->open();
}

void AppContext::closeConnections()
{
    m_db->close();
    if (m_taxCollection)
        m_taxCollection->close();
}

} // namespace shell
