#pragma once

#include "platform/report/ReportDocument.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace platform {
class DbSession;
}

namespace shell {
struct ConsoleSettings;
}

namespace invoices {

// The file of the window invoice layout under report/ of the installation.
inline constexpr const char *kWindowInvoiceTemplate = "report_jzaz.rmf";

// Every report variable the window invoice layout receives, in the order they are set.
QStringList windowInvoiceVariableNames();

// The number buyers send a short message to when they check an invoice ([invoices]
// SmsCheckNumber of installation.ini).
QString smsCheckNumber(const shell::ConsoleSettings &settings);

struct WindowInvoicePrintout
{
    bool found = false;
    // Every name of windowInvoiceVariableNames(). When the invoice is not found the texts are
    // empty and the line amounts 0, so nothing of an earlier printout is printed again.
    QVariantMap variables;
};

// Reads the invoice `code`/`number` issued by the window unit, whatever its status, with its
// construction data, issuer and first four lines (by line number). Throws DbError.
WindowInvoicePrintout readWindowInvoicePrintout(platform::DbSession &db, const QString &windowUnit,
                                                const QString &code, const QString &number,
                                                const QString &smsCheckNumber);

// Sets `variables` into the program's report variables and lays the layout at `templatePath`
// out with them. A missing file gives the empty report without a word; a file that is not a
// layout gives the empty report and the reason in `error`.
platform::ReportDocument buildWindowInvoiceDocument(const QString &templatePath, const QVariantMap &variables,
                                                    QString *error = nullptr);

// An invoice number as the window types it: a shorter non-empty text is padded with "0" on the
// left to 8 characters.
QString padInvoiceNumber(const QString &text);

enum class ReprintLookup
{
    BadInput, // the code is not 12 characters or the number not 8
    NotFound, // no valid invoice of the window unit with this code and number
    Found,
};

// The reprint's look-up: a valid ("01") invoice of the window unit. Throws DbError.
ReprintLookup findReprintableInvoice(platform::DbSession &db, const QString &windowUnit, const QString &code,
                                     const QString &number);

} // namespace invoices
