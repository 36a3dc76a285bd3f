/*
 * Reads the bus registration from the installation's ini file and derives the SOAP endpoint from
 * it. Text values are trimmed on loading, and endpointUrl and endpoint then use them as they are.
 * A non-empty service URL takes precedence over scheme, host and port, but the namespaces and the
 * time-out still come from the ini file.
 */
#include "shell/ServiceBusSettings.h"

#include "shell/ConsoleSettings.h"

namespace shell {

ServiceBusSettings ServiceBusSettings::load(const platform::IniFile &ini, const QString &serviceUrl)
{
    const QString section = QStringLiteral("servicebus");
    ServiceBusSettings s;
    s.scheme = ini.value(section, QStringLiteral("scheme"), s.scheme).trimmed().toLower();
    // A scheme entry holding only blanks trims to nothing, so the default has to be put back here.
    if (s.scheme.isEmpty())
        s.scheme = QStringLiteral("http");
    s.host = ini.value(section, QStringLiteral("host")).trimmed();
    s.port = ini.intValue(section, QStringLiteral("port"), s.port);
    s.targetNamespace = ini.value(section, QStringLiteral("targetnamespace")).trimmed();
    s.envelopeNamespace = ini.value(section, QStringLiteral("envelopenamespace")).trimmed();
    s.timeoutSeconds = ini.intValue(section, QStringLiteral("timeout"), s.timeoutSeconds);
    // Zero or a negative number does not mean waiting without limit; it falls back to 60 seconds.
    if (s.timeoutSeconds <= 0)
        s.timeoutSeconds = 60;
    s.endpointOverride = serviceUrl.trimmed();
    return s;
}

ServiceBusSettings ServiceBusSettings::load(const ConsoleSettings &settings)
{
    return load(settings.installation, settings.serviceUrl);
}

QUrl ServiceBusSettings::endpointUrl() const
{
    if (!endpointOverride.isEmpty()) {
        QUrl url(endpointOverride);
        // Only a query that is exactly wsdl, in any letter case, is removed; a null query drops
        // the question mark as well. Other queries stay in the address.
        if (url.query().compare(QLatin1String("wsdl"), Qt::CaseInsensitive) == 0)
            url.setQuery(QString());
        return url;
    }
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/webservice/services/DSService.DSServiceHttpSoap11Endpoint/"));
    return url;
}

platform::SoapEndpoint ServiceBusSettings::endpoint() const
{
    platform::SoapEndpoint e;
    e.url = endpointUrl();
    e.targetNamespace = targetNamespace;
    e.timeoutMs = timeoutSeconds * 1000;
    return e;
}

} // namespace shell
