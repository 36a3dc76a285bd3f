#pragma once

#include "shell/ServiceBusReply.h"

#include <QString>

namespace platform {
class DbSession;
}

namespace shell {
class ServiceBusClient;
}

namespace taxpayers {

// What a successful getNsrxx look-up puts into the register entry and the registration change:
// the texts of the fields and the four codes the dialog holds and stores.
struct TaxpayerInfo
{
    QString qymc;  // ed_qymc, NSRMC
    QString frdb;  // ed_frdb, FDDBR_MC
    QString yyzhh; // ed_yyzhh, NSRSBH
    QString swdjh; // ed_swdjh, NSRSBH
    QString lxdh;  // ed_lxdh, SCJYD_DH
    QString sjh;   // ed_sjh, SCJYD_DH
    QString zy;    // ed_zy, always empty
    QString fy;    // ed_fy, the industry code HYMX_DM itself
    QString dz;    // ed_dz, SCJYD_DZ
    QString zclx;  // ed_zclx, name of the economic-type code
    QString hymx;  // ed_hymx, name of the industry code
    QString swjg;  // ed_swjg, name of the operator's own office
    QString swlxr; // ed_swlxr, the tax-officer code

    // Held codes: what the save stores, whatever the fields show.
    QString jjlxbm;    // DJZCLX_DM
    QString hybm;      // HYMX_DM
    QString swjgbm;    // NSR_SWJG_DM
    QString swlxrCode; // ZGSWRY_DM
};

// ParseTaxpayerInfo's mapping of the first taxpayer record of a reply; the names come from
// dy_jjxz, dy_hy and dy_swjg (the office of `operatorUnit`). A name not found stays empty.
// Throws DbError.
TaxpayerInfo taxpayerInfoFromRecord(platform::DbSession &db, const shell::ServiceBusRecord &record,
                                    const QString &operatorUnit);

// The outcome of QueryTaxpayerInfo: the reader's check (error or message to show) and, only
// when the reply was a success with a record, the filled info.
struct TaxpayerLookup
{
    shell::ReplyCheck check;
    bool found = false;
    TaxpayerInfo info;
};

// QueryTaxpayerInfo + ParseTaxpayerInfo: sends one getNsrxx request for `taxpayerId` on
// `channelId` and reads the reply. Throws DbError from the name look-ups.
TaxpayerLookup QueryTaxpayerInfo(const shell::ServiceBusClient &client, platform::DbSession &db,
                                 const QString &channelId, const QString &taxpayerId,
                                 const QString &operatorUnit, QWidget *window = nullptr);

} // namespace taxpayers
