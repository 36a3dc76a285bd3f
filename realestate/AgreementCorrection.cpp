/*
 * Finds a developer's property sale agreement and corrects it, either one field at a time or the
 * total price together with the unit price derived from it. Both saves follow the same path: lock
 * the row, check the operator's right, read the current values, check the new one, update, and
 * write a log entry. They neither begin nor commit a transaction, so the caller must run them
 * inside one and end it according to the outcome. Expected refusals come back as a
 * CorrectionOutcome, while a number that fails its check is thrown as std::invalid_argument.
 */
#include "realestate/AgreementCorrection.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"

#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace realestate {

namespace {

using platform::DbSession;

// One row for each correctable field: its caption, its database column, the log phrases before the
// old and the new value, and whether the new text must be a number. The texts are UTF-8, the
// column plain Latin-1.
struct FieldText
{
    const char *caption;
    const char *column;
    const char *before;
    const char *after;
    bool numeric;
};

// Indexed by AgreementField.
const FieldText kFields[kAgreementFieldCount] = {
    {"购房人名称", "gfrmc", "购房人原姓名:", "  现姓名：", false},
    {"购房人身份证号码", "zjhm", "购房人原证件号:", "  现证件号：", false},
    {"房产建筑面积", "jzzmj", "原建筑面积：", "  现面积：", true},
    {"房产单价", "dj", "原单价：", "  现单价：", true},
    {"房产总金额", "fwzj", "原房产金额: ", "   现房产金额：", true},
    {"房产已收金额", "ysje", "原已收金额：", "  现已收金额：", true},
    {"房产地址", "fwdz", "原房产地址：", "  现房产地址：", false},
};

// The fixed update of each field; the column is never taken from a text.
const char *const kFieldUpdates[kAgreementFieldCount] = {
    "update dy_xxbdc set gfrmc=:v where wdh=:wdh and qy_id=:qyid",
    "update dy_xxbdc set zjhm=:v where wdh=:wdh and qy_id=:qyid",
    "update dy_xxbdc set jzzmj=:v where wdh=:wdh and qy_id=:qyid",
    "update dy_xxbdc set dj=:v where wdh=:wdh and qy_id=:qyid",
    "update dy_xxbdc set fwzj=:v where wdh=:wdh and qy_id=:qyid",
    "update dy_xxbdc set ysje=:v where wdh=:wdh and qy_id=:qyid",
    "update dy_xxbdc set fwdz=:v where wdh=:wdh and qy_id=:qyid",
};

// The enum's value is the index, here and in kFieldUpdates. A new field needs its entry at the
// same place in the enum and in both tables, or a correction would go to the wrong column.
const FieldText &textOf(AgreementField field)
{
    return kFields[static_cast<int>(field)];
}

QString amountText(const QVariant &stored)
{
    return stored.isNull() ? QString() : shell::formatAmount(stored.toDouble());
}

QVariantMap agreementKey(const FoundAgreement &found)
{
    // The row is addressed by key and developer together, so a key paired with another developer
    // matches nothing.
    return {{QStringLiteral("wdh"), DbSession::keyText(found.key)},
            {QStringLiteral("qyid"), DbSession::keyText(found.taxpayerId)}};
}

// Takes the agreement's row lock for the rest of the transaction, so that the values read next
// are the ones the change replaces. False when the agreement is gone.
bool lockAgreement(DbSession &db, const FoundAgreement &found)
{
    // Sets the column to its own value: the data stays as it is, but the database locks the row as
    // for a real update. The affected count tells whether the row still exists.
    return db.execAffected(QStringLiteral("update dy_xxbdc set wdh=wdh where wdh=:wdh and qy_id=:qyid"),
                           agreementKey(found)) == 1;
}

// The checked number, or the refusal's reason thrown before anything is written.
double storedNumber(const shell::CheckedNumber &checked)
{
    // The caller has to catch this and end its transaction, since the row lock is already held
    // when the saves get here.
    if (!checked)
        throw std::invalid_argument(checked.reason.toStdString());
    return *checked.value;
}

void writeLog(DbSession &db, const FoundAgreement &found, const CorrectionLog &log, const QString &text,
              const QString &menuText)
{
    // The log entry has its own number from the "RZ" sequence. The agreement is identified in it
    // by its agreement number, not by its key.
    const QString number =
        shell::nextOperatorDocNo(db, QStringLiteral("RZ"), log.operatorCode, log.when.date());
    db.exec(QStringLiteral("insert into dy_czrz(wdh,qy_id,dwmc,czrq,czrz,czybm,xmbm,xmmc,xmlx,czcd)"
                           " values(:wdh,:qyid,:dwmc,:czrq,:czrz,:czybm,:xmbm,:xmmc,:xmlx,:czcd)"),
            {{QStringLiteral("wdh"), number},
             {QStringLiteral("qyid"), DbSession::keyText(found.taxpayerId)},
             {QStringLiteral("dwmc"), DbSession::keyText(log.unitName)},
             {QStringLiteral("czrq"), DbSession::dateTimeValue(log.when)},
             {QStringLiteral("czrz"), text},
             {QStringLiteral("czybm"), log.operatorCode},
             {QStringLiteral("xmbm"), DbSession::keyText(found.number)},
             {QStringLiteral("xmmc"), DbSession::keyText(log.buyerName)},
             {QStringLiteral("xmlx"), QStringLiteral("361")},
             {QStringLiteral("czcd"), menuText}});
}

} // namespace

std::optional<QString> developerName(DbSession &db, const QString &taxpayerId)
{
    QSqlQuery row = db.exec(QStringLiteral("select dwmc from dy_kpdw where qy_id=:qyid"),
                            {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}});
    // No row means that the developer is unknown; a developer without a stored name gives an empty
    // string instead.
    if (!row.next())
        return std::nullopt;
    return row.value(0).toString();
}

std::optional<FoundAgreement> findAgreement(DbSession &db, const QString &taxpayerId, const QString &number)
{
    // Columns are read by position below, so the select list and the indexes 0 to 14 must change
    // together. If several agreements share the number, the one with the lowest wdh is taken.
    QSqlQuery row = db.exec(
        QStringLiteral(
            "select wdh,gfrmc,zjhm,gfrdz,lxdh,xqmc,qh,lh,sh,fwdz,jzzmj,dj,fwzj,ysje,lrrq from dy_xxbdc"
            " where qy_id=:qyid and sfdh=:sfdh order by wdh"),
        {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
         {QStringLiteral("sfdh"), DbSession::keyText(number)}});
    if (!row.next())
        return std::nullopt;
    FoundAgreement a;
    a.key = row.value(0).toString();
    // The identifiers are kept in the form they were searched with, and the later saves and the
    // log use them from here.
    a.taxpayerId = DbSession::keyText(taxpayerId);
    a.number = DbSession::keyText(number);
    a.buyerName = row.value(1).toString();
    a.idNumber = row.value(2).toString();
    a.buyerAddress = row.value(3).toString();
    a.phone = row.value(4).toString();
    a.community = row.value(5).toString();
    a.phase = row.value(6).toString();
    a.building = row.value(7).toString();
    a.room = row.value(8).toString();
    a.address = row.value(9).toString();
    a.floorArea = amountText(row.value(10));
    a.unitPrice = amountText(row.value(11));
    a.totalPrice = amountText(row.value(12));
    a.received = amountText(row.value(13));
    const QDateTime entered = DbSession::toDateTime(row.value(14));
    // An agreement without a valid entry date shows an empty text.
    a.entered = entered.isValid() ? entered.toString(QStringLiteral("yyyy.MM.dd")) : QString();
    return a;
}

QString invoiceNotice(DbSession &db, const QString &taxpayerId, const QString &number)
{
    // One matching invoice in state "01" is enough. The result is advice to the operator; neither
    // save function consults it.
    const bool issued = db.exists(
        QStringLiteral("select b.fphm from dy_xxbdc a,fp_fptkzb b where a.wdh=b.fwdh and a.qy_id=:qyid"
                       " and a.sfdh=:sfdh and b.fpztbj=:zt"),
        {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
         {QStringLiteral("sfdh"), DbSession::keyText(number.trimmed())},
         {QStringLiteral("zt"), QStringLiteral("01")}});
    return issued ? QStringLiteral("该协议有填用发票，修改协议后，请通知开票人及时作废！")
                  : QStringLiteral("该协议无填用发票");
}

QString refusalText(CorrectionOutcome outcome)
{
    // Without a default label a compiler can warn when a new outcome has no text here. Saved
    // leaves the switch and gives the empty string.
    switch (outcome) {
    case CorrectionOutcome::Saved:
        break;
    case CorrectionOutcome::NoOperateRight:
        return QStringLiteral("您没有该户的操作权限！");
    case CorrectionOutcome::AgreementGone:
        return QStringLiteral("该协议已不存在，请重新查询！");
    case CorrectionOutcome::NotAboveReceived:
        return QStringLiteral("调整后的房价要大于已收金额！");
    case CorrectionOutcome::NoArea:
        return QStringLiteral("该协议的建筑面积为0，不能计算单价！");
    }
    return QString();
}

QString fieldCaption(AgreementField field)
{
    return QString::fromUtf8(textOf(field).caption);
}

QString fieldColumn(AgreementField field)
{
    // Goes straight into the text of a select, which is acceptable because it comes from the fixed
    // table and not from input.
    return QString::fromLatin1(textOf(field).column);
}

bool isNumericField(AgreementField field)
{
    return textOf(field).numeric;
}

shell::NumberField numberField(AgreementField field)
{
    // The settings after the caption equal those of newTotalField(), so a total price is checked
    // alike on both ways of correcting it.
    return {fieldCaption(field), 18, 2, true};
}

shell::NumberField newTotalField()
{
    return {QStringLiteral("调整房价"), 18, 2, true};
}

QString fieldLogText(AgreementField field, const QString &oldValue, const QString &newValue)
{
    // The phrases bring their own spacing and punctuation: a unit price changed from 5000 to 5200
    // reads "原单价：5000  现单价：5200".
    const FieldText &t = textOf(field);
    return QString::fromUtf8(t.before) + oldValue + QString::fromUtf8(t.after) + newValue;
}

std::optional<double> typedNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives no price for an area of zero, which would make the quotient infinite or undefined. A total
// of 500000 over 96 is 5208.333..., or 520833 hundredths, hence 5208.33. An exact half goes to the
// even neighbour: 1 over 8 is 12.5 hundredths and becomes 0.12.
std::optional<double> derivedUnitPrice(double totalPrice, double floorArea)
{
    if (floorArea == 0.0)
        return std::nullopt;
    // RoundTo(x, -2): the quotient in hundredths, rounded halves to even.
    return std::nearbyint(totalPrice / floorArea / 0.01) * 0.01;
}

CorrectionOutcome saveFieldCorrection(DbSession &db, const FoundAgreement &found, AgreementField field,
                                      const QString &newText, const CorrectionLog &log,
                                      const shell::OfficeList &operateOffices)
{
    // The lock comes first, so that what is read afterwards cannot be changed by another console
    // before the update.
    if (!lockAgreement(db, found))
        return CorrectionOutcome::AgreementGone;
    if (!shell::hasOperateRight(db, operateOffices, found.taxpayerId))
        return CorrectionOutcome::NoOperateRight;
    // The old value of the log is the one this change replaces, also when another console
    // changed it after the look-up.
    const QVariant old = db.scalar(QStringLiteral("select ") + fieldColumn(field) +
                                       QStringLiteral(" from dy_xxbdc where wdh=:wdh and qy_id=:qyid"),
                                   agreementKey(found));
    QVariant value;
    QString oldText;
    if (isNumericField(field)) {
        // May throw, which is why it stands before the update and the log entry.
        value = storedNumber(shell::checkTypedNumber(newText, numberField(field)));
        oldText = shell::generalNumber(old);
    } else {
        value = DbSession::keyText(newText);
        oldText = old.toString();
    }
    QVariantMap binds = agreementKey(found);
    binds.insert(QStringLiteral("v"), value);
    // Changes the one column of the field and nothing else: a new unit price does not recompute
    // the total here. saveTotalPrice() is the way that keeps the two in step.
    if (db.execAffected(QString::fromLatin1(kFieldUpdates[static_cast<int>(field)]), binds) != 1)
        return CorrectionOutcome::AgreementGone;
    // Written after the update has succeeded and through the same session, so both belong to one
    // transaction. The log shows the new text as it was typed.
    writeLog(db, found, log, fieldLogText(field, oldText, newText), QStringLiteral("修改销售不动产协议"));
    return CorrectionOutcome::Saved;
}

CorrectionOutcome saveTotalPrice(DbSession &db, const FoundAgreement &found, const QString &newTotalText,
                                 const CorrectionLog &log, const shell::OfficeList &operateOffices,
                                 double *unitPrice)
{
    if (!lockAgreement(db, found))
        return CorrectionOutcome::AgreementGone;
    if (!shell::hasOperateRight(db, operateOffices, found.taxpayerId))
        return CorrectionOutcome::NoOperateRight;
    // Read again under the lock instead of being taken from found, whose amounts are display texts
    // from the look-up and may be outdated.
    QSqlQuery row =
        db.exec(QStringLiteral("select fwzj,dj,jzzmj,ysje from dy_xxbdc where wdh=:wdh and qy_id=:qyid"),
                agreementKey(found));
    if (!row.next())
        return CorrectionOutcome::AgreementGone;
    const QVariant oldTotal = row.value(0);
    const QVariant oldPrice = row.value(1);
    // A missing area reads as 0 and ends as NoArea below.
    const double area = row.value(2).toDouble();
    const qint64 receivedCents = shell::toCents(row.value(3).toDouble());
    const shell::CheckedNumber total = shell::checkTypedNumber(newTotalText, newTotalField());
    if (!total)
        throw std::invalid_argument(total.reason.toStdString());
    // Compared as whole numbers, which avoids the rounding noise of doubles. Equality is refused
    // as well: with 300000.00 received, a new total of 300000.00 fails and 300000.01 passes. A
    // missing received amount counts as 0.
    if (receivedCents >= total.units)
        return CorrectionOutcome::NotAboveReceived;
    const std::optional<double> price = derivedUnitPrice(*total.value, area);
    if (!price)
        return CorrectionOutcome::NoArea;
    QVariantMap binds = agreementKey(found);
    binds.insert(QStringLiteral("fwzj"), *total.value);
    // The derived price must pass the same check as a typed unit price; if it does not, the
    // exception leaves before the update. Total and price are set by one statement, so neither
    // changes without the other.
    binds.insert(QStringLiteral("dj"),
                 storedNumber(shell::checkNumber(*price, numberField(AgreementField::UnitPrice))));
    if (db.execAffected(
            QStringLiteral("update dy_xxbdc set fwzj=:fwzj,dj=:dj where wdh=:wdh and qy_id=:qyid"), binds) !=
        1)
        return CorrectionOutcome::AgreementGone;
    // The same rounded price goes to the row, the log and the caller.
    const QString priceText = shell::generalNumber(*price);
    const QString text =
        QStringLiteral("【税务调整金额】原房产总价") + shell::formatAmount(oldTotal.toDouble()) +
        QStringLiteral(" 现改为：") + newTotalText + QStringLiteral("  原单价为：") +
        shell::formatAmount(oldPrice.toDouble()) + QStringLiteral("  现单价为：") + priceText;
    writeLog(db, found, log, text, QStringLiteral("税务 修改销售不动产合同金额"));
    // Optional output, set after the log entry is written; on a refusal the caller's variable
    // keeps its value.
    if (unitPrice)
        *unitPrice = *price;
    return CorrectionOutcome::Saved;
}

} // namespace realestate
