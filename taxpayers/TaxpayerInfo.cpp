/*
 * Turns the tax service's answer about a taxpayer into the values that the register dialogs show
 * and store. A request goes out through the service bus client, and the first record of a
 * successful reply is mapped field by field, with names for three codes read from local code
 * tables. Codes and the texts shown for them are kept apart, so a missing name never loses the
 * code. Nothing is written to the database.
 */
#include "taxpayers/TaxpayerInfo.h"

#include "platform/db/DbSession.h"
#include "shell/ServiceBusClient.h"

namespace taxpayers {

namespace {

QString nameOf(platform::DbSession &db, const QString &sql, const QString &code)
{
    // A code without a row gives an invalid QVariant, which becomes an empty name and not an
    // error.
    const QVariant name = db.scalar(sql, {{QStringLiteral("code"), platform::DbSession::keyText(code)}});
    return name.isValid() ? name.toString() : QString();
}

} // namespace

TaxpayerInfo taxpayerInfoFromRecord(platform::DbSession &db, const shell::ServiceBusRecord &record,
                                    const QString &operatorUnit)
{
    TaxpayerInfo info;
    info.qymc = record.field(QStringLiteral("NSRMC"));
    info.frdb = record.field(QStringLiteral("FDDBR_MC"));
    info.yyzhh = record.field(QStringLiteral("NSRSBH"));
    // One reply field feeds both the licence number and the tax registration number.
    info.swdjh = info.yyzhh;
    info.lxdh = record.field(QStringLiteral("SCJYD_DH"));
    info.sjh = info.lxdh;
    info.zy.clear();
    // This takes the bare industry code; its name goes to hymx below.
    info.fy = record.field(QStringLiteral("HYMX_DM"));
    info.dz = record.field(QStringLiteral("SCJYD_DZ"));

    info.jjlxbm = record.field(QStringLiteral("DJZCLX_DM"));
    info.zclx = nameOf(db, QStringLiteral("select jjxzmc from dy_jjxz where jjxzbm=:code order by jjxzbm"),
                       info.jjlxbm);
    info.hybm = record.field(QStringLiteral("HYMX_DM"));
    info.hymx =
        nameOf(db, QStringLiteral("select hymc from dy_hy where hybm=:code order by hybm"), info.hybm);
    info.swjgbm = record.field(QStringLiteral("NSR_SWJG_DM"));
    // The office shown is the operator's own, not the reply's; the reply's code is what is stored.
    info.swjg = nameOf(db, QStringLiteral("select swjgmc from dy_swjg where swjgbm=:code order by swjgbm"),
                       operatorUnit);
    info.swlxrCode = record.field(QStringLiteral("ZGSWRY_DM"));
    info.swlxr = info.swlxrCode;
    return info;
}

TaxpayerLookup QueryTaxpayerInfo(const shell::ServiceBusClient &client, platform::DbSession &db,
                                 const QString &channelId, const QString &taxpayerId,
                                 const QString &operatorUnit, QWidget *window)
{
    TaxpayerLookup lookup;
    lookup.check = client.getNsrxx(channelId, taxpayerId, window);
    // An answer can succeed yet carry no record, so the list is tested before first(), which needs
    // a non-empty list.
    if (lookup.check.ok() && lookup.check.hasData && !lookup.check.records.isEmpty()) {
        lookup.found = true;
        lookup.info = taxpayerInfoFromRecord(db, lookup.check.records.first(), operatorUnit);
    }
    return lookup;
}

} // namespace taxpayers
