#pragma once

#include "taxpayers/TaxpayerRegistration.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace shell {
class OfficeList;
}

namespace taxpayers {

// Item look-up: nothing for an empty id; the operate right on the trimmed id (refused with its
// message); then the unit's name joined to its office (no row: refused without a message).
// Throws DbError.
Outcome findItemTaxpayer(platform::DbSession &db, const shell::OfficeList &operateOffices,
                         const QString &taxpayerId, QString *unitName);

// LoadItemKinds: the kind names of the taxpayer's grants, one per grant. Throws DbError.
QStringList itemKinds(platform::DbSession &db, const QString &taxpayerId);

// One invoice item of a taxpayer.
struct InvoiceItem
{
    QString name; // xmmc
    QString code; // xmbm
    QString kindName;
    QString kindCode;
};
// LoadItems: the taxpayer's items by code. Throws DbError.
QList<InvoiceItem> invoiceItems(platform::DbSession &db, const QString &taxpayerId);

// The longest item name the register holds.
inline constexpr int kItemNameLength = 100;

// Item save: one new item of `confirmedId` (the id the look-up confirmed) for a kind it holds,
// enabled, under the next free 4-digit code of that taxpayer, taken inside the saving
// transaction. "保存成功！", or "保存失败！" (also for a kind the taxpayer holds no grant of).
Outcome saveInvoiceItem(platform::DbSession &db, const shell::OfficeList &operateOffices,
                        const QString &confirmedId, const QString &kindName, const QString &itemName);

// Item delete: the item `code` (its first 4 characters) of `confirmedId`; exactly one row must
// go. "删除成功！" or "保存失败！".
Outcome deleteInvoiceItem(platform::DbSession &db, const shell::OfficeList &operateOffices,
                          const QString &confirmedId, const QString &code);

} // namespace taxpayers
