#include "taxpayers/TaxpayerIdChange.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/SaveLocks.h"

using platform::DbError;
using platform::DbSession;

namespace taxpayers {

const QStringList &renumberedTables()
{
    // Other tables that hold a taxpayer id keep the old one: dy_xxbdc_jjsyf, dy_sms, fh_3no, the
    // cost ledgers hs_tdcb, hs_jagcmx, hs_fsgcmx and jk_xxbdc_zb, the deposits dj_srmxb and the
    // copies from the tax-collection system tax_fplr, tax_fphd and tax_sbzs.
    static const QStringList tables = {
        QStringLiteral("dy_czrz"),       QStringLiteral("dy_czy"),        QStringLiteral("dy_fkdw"),
        QStringLiteral("dy_jzazgc"),     QStringLiteral("dy_jzazgc_js"),  QStringLiteral("dy_kpxm"),
        QStringLiteral("dy_kpzg"),       QStringLiteral("dy_kpzgmx"),     QStringLiteral("dy_xxbdc"),
        QStringLiteral("dy_xxbdc_djgl"), QStringLiteral("dy_xxbdc_dk"),   QStringLiteral("dy_xxbdc_fckfmx"),
        QStringLiteral("dy_xxbdc_tdmx"), QStringLiteral("dy_xxbdc_tdsy"), QStringLiteral("dy_xxbdc_tfql"),
        QStringLiteral("fp_fpbyzb"),     QStringLiteral("fp_fpcjzb"),     QStringLiteral("fp_fpjx"),
        QStringLiteral("fp_fpkc"),       QStringLiteral("fp_fplr"),       QStringLiteral("fp_fptkzb"),
        QStringLiteral("fp_fptkzf"),     QStringLiteral("fp_hzfpdjb"),    QStringLiteral("fp_hzfpsq"),
        QStringLiteral("fp_hzfptk"),     QStringLiteral("fp_kpzg_rz"),    QStringLiteral("fp_kpsjbdmx"),
        QStringLiteral("dy_yphd"),       QStringLiteral("dy_kpdw"),
    };
    return tables;
}

namespace {

// Renumbers one table's rows. Another console may have taken the new id meanwhile, uncommitted
// when this one checked it: the keys refuse the second one, with the dialog's own words.
int execOnNewId(DbSession &db, const QString &sql, const QVariantMap &ids)
{
    try {
        return db.execAffected(sql, ids);
    } catch (const DbError &error) {
        if (error.kind() == DbError::Kind::DuplicateKey)
            throw DbError(newIdTakenMessage());
        throw;
    }
}

} // namespace

bool taxpayerRegistered(DbSession &db, const QString &taxpayerId)
{
    return db.exists(QStringLiteral("select qy_id from dy_kpdw where qy_id=:qyid"),
                     {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())}});
}

QString newIdMissingMessage()
{
    return QStringLiteral("请输入新纳税人识别号！");
}

QString newIdTakenMessage()
{
    return QStringLiteral("纳税人识别号已存在，请重新输入！");
}

void renumberTaxpayer(DbSession &db, const shell::OfficeList &operateOffices, const QString &oldId,
                      const QString &newId)
{
    const QString from = DbSession::keyText(oldId.trimmed());
    const QString to = DbSession::keyText(newId.trimmed());
    if (to.isEmpty())
        throw DbError(newIdMissingMessage());
    // The taxpayer's register row first: a second console renumbering the same taxpayer waits
    // for the first and then finds the old id gone.
    if (!shell::lockTaxpayer(db, from))
        throw DbError(QStringLiteral("原纳税人识别号已不存在"));
    shell::requireOperateRight(db, operateOffices, from);
    // Another console may have registered or renumbered a taxpayer to the new id since it was
    // tested; the register's key refuses a second one all the same.
    if (taxpayerRegistered(db, to))
        throw DbError(newIdTakenMessage());
    const QVariantMap ids{{QStringLiteral("xid"), to}, {QStringLiteral("yid"), from}};
    for (const QString &table : renumberedTables()) {
        const QString sql = QStringLiteral("update %1 set qy_id=:xid where qy_id=:yid").arg(table);
        if (table != QLatin1String("dy_kpdw")) {
            execOnNewId(db, sql, ids);
            continue;
        }
        // The register row itself, renumbered last: exactly the taxpayer's one row.
        if (execOnNewId(db, sql, ids) != 1)
            throw DbError(QString());
    }
}

} // namespace taxpayers
