/*
 * Checks a typed construction project and writes it as one row of dy_jzazgc. Three checks return
 * their result for a form to show: required fields, numeric text, and figures that fit their
 * columns. Registration repeats the figure check while it builds the row and throws on a refusal,
 * but it does not look for missing fields, so those must be checked beforehand. The taxpayer and
 * project code lookups pass their keys through the same keyText as the insert, so searched and
 * stored values agree.
 */
#include "invoices/ConstructionProject.h"

#include "invoices/WindowIssuing.h"
#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/TypedNumber.h"

#include <QSqlQuery>

#include <stdexcept>

namespace invoices {

namespace {

using platform::DbError;
using platform::DbSession;

// The three figures as their numeric(18,2) columns hold them, never negative.
const struct
{
    // A pointer to member, so one loop can read each figure from whichever registration it is
    // given.
    QString ProjectRegistration::*text;
    const char *name;
} kFigures[] = {
    {&ProjectRegistration::floorArea, "建筑面积"},
    {&ProjectRegistration::budget, "工程预算"},
    {&ProjectRegistration::paid, "已付金额"},
};

// Shared by projectFigureRefusal and storedFigure, so the limits that refuse a figure in the form
// are also those applied when it is stored.
shell::CheckedNumber checkedFigure(const QString &text, const char *name)
{
    return shell::checkTypedNumber(text, {QString::fromUtf8(name), 18, 2, true});
}

// A typed figure as stored, so both databases keep the same two decimals.
double storedFigure(const QString &text, const char *name)
{
    const shell::CheckedNumber checked = checkedFigure(text, name);
    // Throws std::invalid_argument rather than DbError; a caller avoids it by first getting an
    // empty answer from projectFigureRefusal.
    if (!checked)
        throw std::invalid_argument(checked.reason.toStdString());
    return *checked.value;
}

// Text of spaces alone counts as missing.
bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString missingProjectField(const ProjectRegistration &p)
{
    // Every later step finds a project by its code, so a project without one could never be
    // invoiced or corrected.
    const struct
    {
        // References into p, valid because the table does not outlive this call.
        const QString &text;
        const char *message;
    } required[] = {
        {p.projectCode, "项目编码不能为空!"}, {p.name, "工程名称不能为空"},
        {p.address, "工程地址不能为空!"},     {p.category, "工程类别不能为空!"},
        {p.floorArea, "建筑面积不能为空!"},   {p.budget, "工程预算不能为空!"},
        {p.manager, "项目经理名称不能为空!"}, {p.phone, "联系电话不能为空!"},
        {p.mobile, "手机号码不能为空!"},      {p.period, "建设工期不能为空!"},
        {p.contractor, "承建单位不能为空!"},  {p.owner, "建筑单位不能为空!"},
    };
    // Table order decides the message: with both name and phone blank, only the one for name is
    // returned. The paid amount is not in the table, so a blank one is not reported here.
    for (const auto &field : required) {
        if (blank(field.text))
            return QString::fromUtf8(field.message);
    }
    return {};
}

// Covers floor area and budget only; the paid amount is first checked in projectFigureRefusal.
bool projectFiguresAreNumeric(const ProjectRegistration &project)
{
    return isNumericText(project.floorArea) && isNumericText(project.budget);
}

// Returns the reason for the first refused figure in kFigures order, or an empty string when all
// three pass. With a good floor area and a bad budget, the paid amount is not looked at.
QString projectFigureRefusal(const ProjectRegistration &project)
{
    for (const auto &figure : kFigures) {
        const shell::CheckedNumber checked = checkedFigure(project.*figure.text, figure.name);
        if (!checked)
            return checked.reason;
    }
    return {};
}

std::optional<ProjectTaxpayer> findProjectTaxpayer(DbSession &db, const QString &taxpayerId)
{
    const QString id = DbSession::keyText(taxpayerId);
    QSqlQuery row = db.exec(QStringLiteral("select dwmc,swdjzh,frdb,kyrq from dy_kpdw where qy_id=:qyid"),
                            {{QStringLiteral("qyid"), id}});
    if (!row.next())
        return std::nullopt;
    ProjectTaxpayer taxpayer;
    // The id as it was looked up, which may differ from the text the caller passed.
    taxpayer.id = id;
    taxpayer.name = row.value(0).toString();
    taxpayer.registrationNo = row.value(1).toString();
    taxpayer.legalRepresentative = row.value(2).toString();
    taxpayer.openedOn = DbSession::toDateTime(row.value(3));
    return taxpayer;
}

bool projectCodeExists(DbSession &db, const QString &projectCode)
{
    return db.exists(QStringLiteral("select gcxmmc from dy_jzazgc where gcxmbm=:xmbm"),
                     {{QStringLiteral("xmbm"), DbSession::keyText(projectCode)}});
}

// Returns the new row's document number. Throws DbError when the project code is taken. No
// transaction is opened here, so the commit is left to the caller.
QString registerConstructionProject(DbSession &db, const ProjectRegistration &p, const QString &operatorCode,
                                    const QDateTime &now)
{
    const QString wdh = shell::nextOperatorDocNo(db, QStringLiteral("JA"), operatorCode, now.date(),
                                                 shell::CounterWrap::AtOrAbove99999);
    // Building the map converts the figures, so a refused one throws before the insert is tried.
    const QVariantMap values = {
        {QStringLiteral("wdh"), wdh},
        {QStringLiteral("gcxmbm"), DbSession::keyText(p.projectCode)},
        {QStringLiteral("qyid"), DbSession::keyText(p.taxpayerId)},
        {QStringLiteral("gcxmmc"), DbSession::keyText(p.name)},
        {QStringLiteral("gcdz"), DbSession::keyText(p.address)},
        {QStringLiteral("xmjl"), DbSession::keyText(p.manager)},
        {QStringLiteral("lxdh"), DbSession::keyText(p.phone)},
        {QStringLiteral("lxsj"), DbSession::keyText(p.mobile)},
        {QStringLiteral("qdrq"), DbSession::dateValue(p.contractDate)},
        {QStringLiteral("gcys"), storedFigure(p.budget, "工程预算")},
        {QStringLiteral("kpje"), storedFigure(p.paid, "已付金额")},
        {QStringLiteral("jzmj"), storedFigure(p.floorArea, "建筑面积")},
        {QStringLiteral("cjdw"), DbSession::keyText(p.contractor)},
        {QStringLiteral("jsdw"), DbSession::keyText(p.owner)},
        {QStringLiteral("gclb"), DbSession::keyText(p.category)},
        {QStringLiteral("jsgq"), DbSession::keyText(p.period)},
        {QStringLiteral("jgrq"), DbSession::dateValue(p.completionDate)},
        {QStringLiteral("gcly"), QStringLiteral("02")},
        {QStringLiteral("lrrq"), DbSession::dateTimeValue(now)},
    };
    // The project code is unique over all taxpayers: one registered meanwhile by another
    // console is refused with the dialog's own text, whether it is seen here or by the index.
    const QString exists = QStringLiteral("项目编码已存在,请重新输入!");
    if (projectCodeExists(db, p.projectCode))
        throw DbError(exists);
    // The final accounts (sfjs) start open through the column default, so the budget
    // correction accepts the project.
    try {
        // Each placeholder needs an entry of the same name in values; note :qyid for the column
        // qy_id.
        db.exec(QStringLiteral(
                    "insert into dy_jzazgc(wdh,gcxmbm,qy_id,gcxmmc,gcdz,xmjl,lxdh,lxsj,qdrq,gcys,kpje,"
                    "jzmj,cjdw,jsdw,gclb,jsgq,jgrq,gcly,lrrq) values(:wdh,:gcxmbm,:qyid,:gcxmmc,:gcdz,"
                    ":xmjl,:lxdh,:lxsj,:qdrq,:gcys,:kpje,:jzmj,:cjdw,:jsdw,:gclb,:jsgq,:jgrq,:gcly,:lrrq)"),
                values);
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::DuplicateKey)
            throw DbError(exists);
        // Other database errors go on unchanged, keeping their kind and text for the caller.
        throw;
    }
    return wdh;
}

} // namespace invoices
