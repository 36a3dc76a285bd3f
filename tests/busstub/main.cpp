/*
 * Runs BusStub as a standalone process: it checks the arguments, sets scenario and delay before
 * listening, then serves from the event loop. Bad usage exits with 2, a failed listen with 1.
 */
#include "busstub/BusStub.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

// tarnxt_busstub PORT FIXTURE_DIR [SCENARIO] [DELAY_MS]
// Answers the console's service-bus calls on 127.0.0.1:PORT from the fixture files.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    bool portOk = false;
    const uint port = args.value(1).toUInt(&portOk);
    // Port 0 passes and lets the system choose a port; the printed address shows which.
    if (args.size() < 3 || !portOk || port > 65535) {
        err << "usage: tarnxt_busstub PORT FIXTURE_DIR [SCENARIO] [DELAY_MS]\n"
               "  SCENARIO: ok (default), nodata, error, status1, fault, ...\n";
        return 2;
    }
    busstub::BusStub stub(args.at(2));
    if (args.size() > 3)
        stub.setScenario(args.at(3));
    if (args.size() > 4)
        stub.setReplyDelayMs(args.at(4).toInt());
    if (!stub.listen(static_cast<quint16>(port))) {
        err << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // Flushed so that a process reading through a pipe sees the address before the loop starts.
    QTextStream(stdout) << "service-bus stand-in at " << stub.endpointUrl() << "\n" << Qt::flush;
    return app.exec();
}
