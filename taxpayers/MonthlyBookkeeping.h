#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {
class DbSession;
}

namespace shell {
class AppContext;
class OfficeList;
} // namespace shell

namespace taxpayers {

// Whether a kind's month has a booking run, in any jurisdiction, and the day it was booked.
struct BookingStatus
{
    bool booked = false;
    QDate bookedOn;
};

// What a booking or a reversal did: lines for the status area; the message it showed, if any,
// went through the prompter already.
struct BookingOutcome
{
    QStringList lines;
    bool written = false; // committed
};

// One taxpayer's line of a booking run, in cents: its valid invoices of the kind and month, and
// what it declared for the month.
struct BookingLine
{
    QString taxpayerId;
    qint64 invoicedCents = 0;
    qint64 declaredTaxCents = 0;
    qint64 declaredTurnoverCents = 0;
};

// Writes a booking run of the kind's month in the caller's transaction. It locks the kind's row
// first, so that consoles booking the kind take turns; refuses ("本月已记帐！") a month booked in
// `bookOffices` meanwhile; then the header under a "BD" number of `operatorCode` and one row per
// line, in order, with the registered taxable amount of kind "361". Throws DbError.
void writeBookingRun(platform::DbSession &db, const shell::OfficeList &bookOffices,
                     const QString &operatorCode, int year, int month, const QString &kindCode,
                     const QList<BookingLine> &lines);

// The monthly comparison of invoiced amounts with declared tax for one invoice kind within the
// operator's bookkeeping jurisdiction, and the reversal of the latest booked month.
class MonthlyBookkeeping
{
public:
    // Called before each taxpayer's declarations are fetched: n of total, from 1.
    using Progress = std::function<void(int n, int total, const QString &taxpayerId)>;

    explicit MonthlyBookkeeping(shell::AppContext &context, QWidget *window = nullptr);

    BookingStatus status(int year, int month, const QString &kindCode);

    // Books the month: one run header and one row per taxpayer that issued valid invoices of
    // the kind. Every taxpayer's declarations are fetched first; then one short transaction
    // locks the kind, checks again that the month is unbooked in the jurisdiction and writes
    // the run. A failed call, a reply that is neither declarations nor none, or a database
    // error books nothing.
    BookingOutcome book(int year, int month, const QString &kindCode, const Progress &progress = {});

    // Deletes the run of the month, which must be the latest booked month of the kind.
    BookingOutcome reverse(int year, int month, const QString &kindCode);

private:
    // `totals` with each taxpayer's declarations of the month. Throws DbError, naming the
    // taxpayer, at the first reply that is not an answer.
    QList<BookingLine> fetchDeclared(const QList<BookingLine> &totals, int year, int month,
                                     const Progress &progress);

    shell::AppContext &m_context;
    QWidget *m_window;
};

} // namespace taxpayers
