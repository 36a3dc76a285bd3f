#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class DbSession;
}

namespace shell {
class OfficeList;
}

namespace taxpayers {

// The tables that file data under a taxpayer id and follow the taxpayer to a new one, in the
// order they are renumbered; the register row (dy_kpdw) comes last.
const QStringList &renumberedTables();

// Whether `taxpayerId` (trimmed) is registered in dy_kpdw. Throws DbError.
bool taxpayerRegistered(platform::DbSession &db, const QString &taxpayerId);

// The refusals of the renumbering.
QString newIdMissingMessage();
QString newIdTakenMessage();

// Renumbers the taxpayer `oldId` to `newId` (both trimmed) in every table of renumberedTables(),
// inside the caller's transaction. The operate right on the old id and the new id being free are
// checked again here, so that the write rests on what holds now; the register row must change
// exactly once. A refusal or failure throws DbError (with the refusal's text, or with none for a
// register row that did not change) so that the caller's transaction rolls everything back.
void renumberTaxpayer(platform::DbSession &db, const shell::OfficeList &operateOffices, const QString &oldId,
                      const QString &newId);

} // namespace taxpayers
