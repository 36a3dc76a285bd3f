#include "invoices/ProjectCorrection.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"

#include <QSqlQuery>

namespace invoices {

namespace {

using platform::DbSession;

QString dayText(const QVariant &stored)
{
    const QDateTime value = DbSession::toDateTime(stored);
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString amountText(const QVariant &stored)
{
    return stored.isNull() ? QString() : shell::formatAmount(stored.toDouble());
}

QVariantMap projectKey(const QString &key, const QString &taxpayerId)
{
    return {{QStringLiteral("wdh"), DbSession::keyText(key)},
            {QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}};
}

// Why a guarded change of the project changed nothing: the state, or the amount invoiced, read
// again under the lock of this transaction.
CorrectionOutcome whyUnchanged(DbSession &db, ProjectCorrection kind, const QString &key,
                               const QString &taxpayerId, qint64 newCents)
{
    QSqlQuery row = db.exec(QStringLiteral("select sfjs,kpje from dy_jzazgc where wdh=:wdh and qy_id=:qyid"),
                            projectKey(key, taxpayerId));
    if (!row.next())
        return CorrectionOutcome::Failed;
    if (DbSession::keyText(row.value(0).toString()) != requiredSettlement(kind))
        return CorrectionOutcome::WrongSettlement;
    if (shell::toCents(row.value(1).toDouble()) > newCents)
        return CorrectionOutcome::BelowInvoiced;
    return CorrectionOutcome::Failed;
}

} // namespace

QString requiredSettlement(ProjectCorrection kind)
{
    return kind == ProjectCorrection::Budget ? QStringLiteral("01") : QStringLiteral("02");
}

QString wrongSettlementText(ProjectCorrection kind)
{
    return kind == ProjectCorrection::Budget ? QStringLiteral("该项目已做决算处理，请在决算项目中修改！")
                                             : QStringLiteral("该项目还未决算处理！");
}

QString belowInvoicedText(ProjectCorrection kind)
{
    return kind == ProjectCorrection::Budget ? QStringLiteral("预算金额不能小于开票金额")
                                             : QStringLiteral("决算金额不能小于开票金额");
}

QString correctionMenuText(ProjectCorrection kind)
{
    return kind == ProjectCorrection::Budget ? QStringLiteral("修改建筑安装预算数据")
                                             : QStringLiteral("修改建筑安装决算数据");
}

std::optional<QString> taxpayerName(DbSession &db, const QString &taxpayerId)
{
    QSqlQuery row = db.exec(QStringLiteral("select dwmc from dy_kpdw where qy_id=:qyid"),
                            {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}});
    if (!row.next())
        return std::nullopt;
    return row.value(0).toString();
}

bool hasRequiredSettlement(DbSession &db, ProjectCorrection kind, const QString &taxpayerId,
                           const QString &projectCode)
{
    const QVariant state =
        db.scalar(QStringLiteral("select sfjs from dy_jzazgc where qy_id=:qyid and gcxmbm=:bm"),
                  {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                   {QStringLiteral("bm"), DbSession::keyText(projectCode.trimmed())}});
    return state.isValid() && DbSession::keyText(state.toString()) == requiredSettlement(kind);
}

std::optional<CorrectedProject> findCorrectedProject(DbSession &db, ProjectCorrection kind,
                                                     const QString &taxpayerId, const QString &projectCode)
{
    const QString columns = QStringLiteral(
        "select a.wdh,a.gcxmbm,a.gcxmmc,a.jzmj,a.jsdw,a.jsgq,a.fkdw,a.kgrq,a.skdw,a.kpje,a.gcys,"
        "a.jgrq,a.sfjs");
    const QString sql =
        kind == ProjectCorrection::Budget
            ? columns + QStringLiteral(" from dy_jzazgc a where a.qy_id=:qyid and a.gcxmbm=:bm")
            : columns + QStringLiteral(",b.jsmj,b.jsje,b.czrq from dy_jzazgc a,dy_jzazgc_js b"
                                       " where a.wdh=b.lrwdh and a.qy_id=:qyid and a.gcxmbm=:bm");
    QSqlQuery row = db.exec(sql, {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
                                  {QStringLiteral("bm"), DbSession::keyText(projectCode)}});
    if (!row.next())
        return std::nullopt;
    CorrectedProject p;
    p.key = row.value(0).toString();
    p.taxpayerId = DbSession::keyText(taxpayerId);
    p.projectCode = row.value(1).toString();
    p.name = row.value(2).toString();
    p.floorArea = amountText(row.value(3));
    p.owner = row.value(4).toString();
    p.period = row.value(5).toString();
    p.payer = row.value(6).toString();
    p.startDate = dayText(row.value(7));
    p.payee = row.value(8).toString();
    p.invoiced = amountText(row.value(9));
    p.budget = amountText(row.value(10));
    p.completion = dayText(row.value(11));
    p.state = row.value(12).toString();
    if (kind == ProjectCorrection::Budget) {
        p.oldArea = shell::generalNumber(row.value(3));
        p.oldAmount = shell::generalNumber(row.value(10));
    } else {
        p.oldArea = shell::generalNumber(row.value(13));
        p.oldAmount = shell::generalNumber(row.value(14));
        p.accountsDate = dayText(row.value(15));
    }
    return p;
}

std::optional<qint64> invoicedCents(DbSession &db, const QString &key, const QString &taxpayerId)
{
    const QVariant kpje =
        db.scalar(QStringLiteral("select kpje from dy_jzazgc where wdh=:wdh and qy_id=:qyid"),
                  projectKey(key, taxpayerId));
    if (!kpje.isValid())
        return std::nullopt;
    return shell::toCents(kpje.toDouble());
}

shell::NumberField areaField(ProjectCorrection kind)
{
    return {kind == ProjectCorrection::Budget ? QStringLiteral("工程预算面积")
                                              : QStringLiteral("工程决算面积"),
            18, 2, true};
}

shell::NumberField amountField(ProjectCorrection kind)
{
    return {kind == ProjectCorrection::Budget ? QStringLiteral("工程预算金额")
                                              : QStringLiteral("工程决算金额"),
            18, 2, true};
}

QString correctionLogText(ProjectCorrection kind, const CorrectedProject &project, const QString &newArea,
                          const QString &newAmount)
{
    if (kind == ProjectCorrection::Budget)
        return QStringLiteral("原预算面积为：") + project.oldArea + QStringLiteral("  现预算面积：") +
               newArea + QStringLiteral("  原预算金额为：") + project.oldAmount +
               QStringLiteral("  现预算金额：") + newAmount;
    return QStringLiteral("原决算面积为：") + project.oldArea + QStringLiteral("  现决算面积：") + newArea +
           QStringLiteral("  原决算金额为：") + project.oldAmount + QStringLiteral("  现决算金额：") +
           newAmount;
}

CorrectionOutcome saveProjectCorrection(DbSession &db, ProjectCorrection kind, const CorrectionInput &input,
                                        const shell::OfficeList &operateOffices, const QDateTime &now)
{
    const CorrectedProject &p = input.project;
    if (!shell::hasOperateRight(db, operateOffices, p.taxpayerId))
        return CorrectionOutcome::NoOperateRight;
    // A figure its column cannot hold never reaches the cent arithmetic below.
    const shell::CheckedNumber area = shell::checkTypedNumber(input.newArea, areaField(kind));
    const shell::CheckedNumber amount = shell::checkTypedNumber(input.newAmount, amountField(kind));
    if (!area || !amount)
        return CorrectionOutcome::Failed;
    const qint64 cents = amount.units;

    // The project changes only while it is still in the state "查询" found and nothing beyond
    // the new amount has been invoiced on it: both are checked in the statement that changes it,
    // under its row lock, so a console settling or invoicing meanwhile is not overwritten. The
    // invoiced amount is compared in whole cents (half a cent above the new amount is the bound).
    QVariantMap binds = projectKey(p.key, p.taxpayerId);
    binds.insert(QStringLiteral("mj"), *area.value);
    binds.insert(QStringLiteral("je"), *amount.value);
    binds.insert(QStringLiteral("sfjs"), requiredSettlement(kind));
    binds.insert(QStringLiteral("bound"), (double(cents) + 0.5) / 100.0);
    const QString guard = QStringLiteral(" where wdh=:wdh and qy_id=:qyid and sfjs=:sfjs and kpje<:bound");
    const QString update = kind == ProjectCorrection::Budget
                               ? QStringLiteral("update dy_jzazgc set jzmj=:mj,gcys=:je")
                               : QStringLiteral("update dy_jzazgc set jsmj=:mj,jsje=:je");
    if (db.execAffected(update + guard, binds) != 1)
        return whyUnchanged(db, kind, p.key, p.taxpayerId, cents);
    if (kind == ProjectCorrection::FinalAccounts &&
        db.execAffected(QStringLiteral("update dy_jzazgc_js set jsmj=:mj,jsje=:je where lrwdh=:wdh"),
                        binds) != 1)
        return CorrectionOutcome::Failed;

    const QString logNumber =
        shell::nextOperatorDocNo(db, QStringLiteral("RZ"), input.operatorCode, now.date());
    db.exec(QStringLiteral("insert into dy_czrz(wdh,qy_id,dwmc,czrq,czrz,czybm,xmbm,xmmc,xmlx,czcd)"
                           " values(:wdh,:qyid,:dwmc,:czrq,:czrz,:czybm,:xmbm,:xmmc,:xmlx,:czcd)"),
            {{QStringLiteral("wdh"), logNumber},
             {QStringLiteral("qyid"), p.taxpayerId},
             {QStringLiteral("dwmc"), DbSession::keyText(input.unitName)},
             {QStringLiteral("czrq"), DbSession::dateTimeValue(now)},
             {QStringLiteral("czrz"), correctionLogText(kind, p, input.newArea, input.newAmount)},
             {QStringLiteral("czybm"), input.operatorCode},
             {QStringLiteral("xmbm"), DbSession::keyText(p.projectCode.trimmed())},
             {QStringLiteral("xmmc"), DbSession::keyText(p.name)},
             {QStringLiteral("xmlx"), QStringLiteral("261")},
             {QStringLiteral("czcd"), correctionMenuText(kind)}});
    return CorrectionOutcome::Saved;
}

} // namespace invoices
