#pragma once

#include "platform/IniFile.h"
#include "platform/soap/SoapTransport.h"

#include <QString>
#include <QUrl>

namespace shell {

struct ConsoleSettings;

// The installation's registration with the tax service bus: installation.ini [servicebus].
// server.ini [wsdl] wsdl, when set, names the endpoint address directly and overrides the
// address built from scheme, host and port.
struct ServiceBusSettings
{
    QString scheme = QStringLiteral("http"); // http or https
    QString host;
    int port = 7021;
    QString targetNamespace;   // of the callEsb operation
    QString envelopeNamespace; // NS of the envelope's service element
    int timeoutSeconds = 60;
    QString endpointOverride; // server.ini [wsdl] wsdl

    static ServiceBusSettings load(const platform::IniFile &installation, const QString &serviceUrl);
    static ServiceBusSettings load(const ConsoleSettings &settings);

    // The endpoint address: the override (without a trailing "?wsdl"), or
    // scheme://host:port/webservice/services/DSService.DSServiceHttpSoap11Endpoint/.
    QUrl endpointUrl() const;
    platform::SoapEndpoint endpoint() const;
};

} // namespace shell
