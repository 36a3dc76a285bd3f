#pragma once

#include "platform/report/ReportDocument.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace platform {
class DbSession;
}

namespace invoices {

// The printout layout an issued invoice is shown in, chosen by its kind.
enum class SingleInvoiceLayout
{
    None,         // not found, or a kind without a layout: the preview stays empty
    Construction, // "261", report/dpcx_jzaz.rmf
    RealEstate,   // "361", report/dpcx_xxbdc.rmf, with the data of the sale agreement
    ServiceTrade, // "400", report/dpcx_fwy.rmf
};

// The template file of a layout under report/ of the installation; empty for None.
QString singleInvoiceTemplate(SingleInvoiceLayout layout);

// Every report variable the layout fills, in the order it sets them.
QStringList singleInvoiceVariableNames(SingleInvoiceLayout layout);

struct SingleInvoice
{
    SingleInvoiceLayout layout = SingleInvoiceLayout::None;
    // Every name of singleInvoiceVariableNames(layout): empty texts (and amounts 0 on the line
    // slots of the construction layout) where the invoice or its related rows were not found.
    QVariantMap variables;
};

// Reads the invoice `code`/`number` issued by `taxpayerId` (the hand-over values of the query
// window that opens the display), whatever its status, with the name and code of the
// taxpayer's tax office, and fills the variables of the layout its kind chooses. Throws DbError.
SingleInvoice readSingleInvoice(platform::DbSession &db, const QString &taxpayerId, const QString &code,
                                const QString &number);

// Lays the template at `templatePath` out with `variables`. Every variable the template prints
// and every name in `variables` is set first, those not given to an empty text, so that nothing
// of an invoice shown earlier in the run reaches this printout. A missing file gives the empty
// report without a word; a file that is not a layout gives the empty report and the reason in
// `error`.
platform::ReportDocument buildSingleInvoiceDocument(const QString &templatePath, const QVariantMap &variables,
                                                    QString *error = nullptr);

} // namespace invoices
