#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace shell {
class AppContext;
}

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
    // the kind. The run is one transaction held open over every service-bus call; a failed
    // call, a reply with an error status or a database error rolls all of it back.
    BookingOutcome book(int year, int month, const QString &kindCode, const Progress &progress = {});

    // Deletes the run of the month, which must be the latest booked month of the kind.
    BookingOutcome reverse(int year, int month, const QString &kindCode);

private:
    bool bookedInJurisdiction(int year, int month, const QString &kindCode);

    shell::AppContext &m_context;
    QWidget *m_window;
};

} // namespace taxpayers
