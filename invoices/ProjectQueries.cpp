/*
 * Supplies the project and invoice query windows with their SQL, sort orders and grid columns, and
 * reads single projects into plain structs. A list is made of three parts that must agree: a
 * QueryBuilder with the selected fields and bound values, an order text using the same table
 * aliases, and a column list in the order of the selected fields. The functions that return a
 * QueryBuilder run nothing; a grid opens it later together with the order text. Those taking a
 * DbSession execute at once and read the result by field position. No state is kept between calls.
 */
#include "invoices/ProjectQueries.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

#include <QSqlQuery>

namespace invoices {

using shell::gridColumn;

namespace {

using platform::DbSession;
using platform::GridColumn;
using platform::QueryBuilder;
using Kind = GridColumn::Kind;
using Footer = GridColumn::Footer;

// A value that does not convert to a valid date-time gives an empty text. For 5 March 2024 the
// default format gives 2024-03-05, while the project summary passes its own and gets 2024.03.05.
QString dayText(const QVariant &stored, const QString &format = QStringLiteral("yyyy-MM-dd"))
{
    const QDateTime value = DbSession::toDateTime(stored);
    return value.isValid() ? value.toString(format) : QString();
}

// A statement using this map has to name its placeholders :qyid and :bm. Both values pass through
// keyText, like the other keys bound here.
QVariantMap projectKey(const QString &taxpayerId, const QString &projectCode)
{
    return {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
            {QStringLiteral("bm"), DbSession::keyText(projectCode)}};
}

} // namespace

// ---- window invoice list

const platform::QueryCondition kWindowInvoiceFuzzy[kWindowInvoiceFuzzyCount] = {
    {"付款单位", " and a.fkdw like :fkdw", "fkdw"},
    {"项目名称", " and b.gcmc like :gcmc", "gcmc"},
};
// Each entry holds the caption shown in the combo, the clause to append and the name of the
// placeholder in that clause, so the last two must be changed together. conditionCombo fills the
// combo in this order and conditionInput hands on its index, so moving an entry moves its meaning
// too.
const platform::QueryCondition kWindowInvoiceExact[kWindowInvoiceExactCount] = {
    {"发票号码", " and a.fphm=:fphm", "fphm"},
    {"项目编码", " and b.gcxmbm=:xmbm", "xmbm"},
};

// Starts from the invoices of one unit within the dates and appends a clause for each filter that
// is set. The joins are inner: an invoice without a matching construction record or operator is
// not listed.
QueryBuilder windowInvoiceQuery(const WindowInvoiceFilter &filter)
{
    QueryBuilder query(
        QStringLiteral("a.fkdw,a.fpdm,a.fphm,a.kpje,a.kprq,a.jdph,b.gcxmbm,b.gcmc,b.jzmj,b.cjdw"),
        QStringLiteral("from fp_fptkzb a,fp_jzazfp b,dy_czy c where a.kpwdh=b.wdh and "
                       "a.czybm=c.czybm and a.qy_id=:qyid and a.kprq>=:rq1 and a.kprq<=:rq2"),
        {{QStringLiteral("qyid"), DbSession::keyText(filter.windowUnit)}});
    // The SQL includes both bounds, so the range must run from the first to the last moment. With
    // both dates on 5 March the whole of that day is still covered.
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay(filter.to));
    shell::addTypedConditions(query, kWindowInvoiceFuzzy, kWindowInvoiceFuzzyCount, kWindowInvoiceExact,
                              kWindowInvoiceExactCount, filter.conditions);
    // The operator table is already joined under the alias c, so the name needs just this one
    // clause.
    if (!filter.operatorName.isEmpty())
        query.add(QStringLiteral(" and c.czymc=:mc"),
                  {{QStringLiteral("mc"), DbSession::keyText(filter.operatorName)}});
    // Status 1 binds 01 and status 2 binds 02. Other values, 0 included, add no clause and list
    // valid and voided invoices together.
    if (filter.status == 1 || filter.status == 2)
        query.add(QStringLiteral(" and a.fpztbj=:bj"),
                  {{QStringLiteral("bj"), filter.status == 1 ? QStringLiteral("01") : QStringLiteral("02")}});
    return query;
}

// The fields carry the alias a of windowInvoiceQuery, so renaming it there breaks the sort. Code
// and number settle the order of invoices with the same date and time.
QString windowInvoiceOrder()
{
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

// Ten columns for the ten fields selected by windowInvoiceQuery, matched by position: a field
// added there needs its column at the same place here.
QList<GridColumn> windowInvoiceColumns()
{
    return {gridColumn("付款单位", 180),
            gridColumn("发票代码", 110),
            gridColumn("发票号码", 90),
            gridColumn("开票金额", 100, Kind::Number),
            gridColumn("开票日期", 140, Kind::DateTime),
            gridColumn("机打号", 70),
            gridColumn("项目编码", 100),
            gridColumn("项目名称", 180),
            gridColumn("建筑面积", 80),
            gridColumn("承建单位", 180)};
}

// Names are not made unique: two operators called alike appear twice, and choosing either one
// filters for both, because windowInvoiceQuery compares the name and not the code.
QStringList windowOperatorNames(DbSession &db, const QString &windowUnit)
{
    QSqlQuery rows = db.exec(QStringLiteral("select czymc from dy_czy where qy_id=:qyid order by czybm"),
                             {{QStringLiteral("qyid"), DbSession::keyText(windowUnit)}});
    QStringList names;
    while (rows.next())
        names.append(rows.value(0).toString());
    return names;
}

// ---- project list and final-accounts list

const platform::QueryCondition kProjectListFuzzy[kProjectFuzzyCount] = {
    {"项目名称", " and a.gcxmmc like :mh", "mh"},
    {"开票单位", " and b.dwmc like :mh", "mh"},
    {"建设单位", " and a.jsdw like :mh", "mh"},
    {"承建单位", " and a.cjdw like :mh", "mh"},
};
// The entries can share the placeholder :jq because the input carries a single index for the exact
// table, so one of them at most is chosen. The fuzzy table shares :mh in the same way.
const platform::QueryCondition kProjectListExact[kProjectExactCount] = {
    {"纳税人识别号", " and a.qy_id=:jq", "jq"},
    {"项目编码", " and a.gcxmbm=:jq", "jq"},
};
// The captions are those of the project list, but the aliases differ: here b is the project and c
// the issuing unit. One table therefore cannot serve both queries.
const platform::QueryCondition kFinalAccountsFuzzy[kProjectFuzzyCount] = {
    {"项目名称", " and b.gcxmmc like :mh", "mh"},
    {"开票单位", " and c.dwmc like :mh", "mh"},
    {"建设单位", " and b.jsdw like :mh", "mh"},
    {"承建单位", " and b.cjdw like :mh", "mh"},
};
// The clauses read like those of kProjectListExact, yet a is the final-accounts table here. A
// change of alias in one query must not be copied blindly to the other table.
const platform::QueryCondition kFinalAccountsExact[kProjectExactCount] = {
    {"纳税人识别号", " and a.qy_id=:jq", "jq"},
    {"项目编码", " and a.gcxmbm=:jq", "jq"},
};

// Reaches the tax office through the issuing unit. Since these joins are inner, a project whose
// unit or office row is absent drops out of the list, whether or not an office is chosen.
QueryBuilder projectListQuery(const ProjectListFilter &filter, const shell::OfficeList &queryOffices)
{
    QueryBuilder query(
        QStringLiteral(
            "a.qy_id,b.dwmc,a.gcxmbm,a.gcxmmc,a.gcdz,a.jsdw,a.cjdw,a.xmjl,a.lxdh,a.lxsj,a.qdrq,a.gcys,"
            "a.jzmj,a.gclb,a.jsgq,a.jgrq"),
        QStringLiteral("from dy_jzazgc a,dy_kpdw b,dy_swjg c where a.qy_id=b.qy_id and b.swjgbm=c.swjgbm and "
                       "a.lrrq>=:rq1 and a.lrrq<=:rq2"));
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    // This end bound is earlier than the one of the window invoice list: a project entered at
    // 23:59:55 on the last day falls outside the range.
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    shell::addTypedConditions(query, kProjectListFuzzy, kProjectFuzzyCount, kProjectListExact,
                              kProjectExactCount, filter.conditions);
    // The office table is joined as c, so its name can be compared directly. The last text stops
    // after the field, to be completed with the offices of the jurisdiction.
    static constexpr shell::OfficeFilter kOffice{" and c.swjgmc=:mc", "mc", " and c.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    // Origin 1 binds 01 and origin 2 binds 02; with other values the clause is left out and both
    // kinds of entry are listed.
    if (filter.origin == 1 || filter.origin == 2)
        query.add(QStringLiteral(" and a.gcly=:ly"),
                  {{QStringLiteral("ly"), filter.origin == 1 ? QStringLiteral("01") : QStringLiteral("02")}});
    return query;
}

QString projectListOrder()
{
    return QStringLiteral("a.gcxmbm");
}

// The footer sum names its field as the query does, alias included, so a.gcys must follow a change
// of alias in projectListQuery. The taxpayer id and project code must stay at positions 0 and 2,
// where kListTaxpayerColumn and kListProjectColumn expect them.
QList<GridColumn> projectListColumns()
{
    return {gridColumn("纳税人识别号", 130, Kind::Text, Footer::Label),
            gridColumn("开票单位", 180, Kind::Text, Footer::Count),
            gridColumn("项目编号", 100),
            gridColumn("项目名称", 180),
            gridColumn("工程地址", 180),
            gridColumn("建设单位", 160),
            gridColumn("承建单位", 160),
            gridColumn("项目经理", 70),
            gridColumn("联系电话", 100),
            gridColumn("手机号码", 100),
            gridColumn("合同签订", 90, Kind::Date),
            gridColumn("工程预算", 110, Kind::Number, Footer::Sum, "a.gcys"),
            gridColumn("建筑面积", 90, Kind::Number),
            gridColumn("工程类别", 90),
            gridColumn("建设工期", 90),
            gridColumn("竣工日期", 90, Kind::Date)};
}

// Led by the final-accounts records, so a project without one is absent, and the dates apply to
// the record and not to the entry of the project. The origin in the filter has no effect here.
QueryBuilder finalAccountsQuery(const ProjectListFilter &filter, const shell::OfficeList &queryOffices)
{
    QueryBuilder query(
        QStringLiteral(
            "a.qy_id,c.dwmc,a.gcxmbm,b.gcxmmc,b.jsdw,b.cjdw,a.kpje,b.jzmj,b.gcys,b.jsmj,a.jsje,a.czrq"),
        QStringLiteral(
            "from dy_jzazgc_js a,dy_jzazgc b,dy_kpdw c where a.lrwdh=b.wdh and a.qy_id=c.qy_id and "
            "a.czrq>=:rq1 and a.czrq<=:rq2"));
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    shell::addTypedConditions(query, kFinalAccountsFuzzy, kProjectFuzzyCount, kFinalAccountsExact,
                              kProjectExactCount, filter.conditions);
    // The taxpayers of one office, named by the combo; or those of the query jurisdiction.
    static constexpr shell::OfficeFilter kOffice{
        " and c.swjgbm in (select swjgbm from dy_swjg where swjgmc=:mc)", "mc", " and c.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString finalAccountsOrder()
{
    return QStringLiteral("a.gcxmbm");
}

// Positions 0 and 2 are bound by the same column constants as the project list, so the two lists
// must keep the taxpayer id and project code in the same places.
QList<GridColumn> finalAccountsColumns()
{
    return {gridColumn("纳税人识别号", 130, Kind::Text, Footer::Count),
            gridColumn("开票单位", 180),
            gridColumn("项目代码", 100),
            gridColumn("项目名称", 180),
            gridColumn("建设单位", 160),
            gridColumn("承建单位", 160),
            gridColumn("开票金额", 110, Kind::Number),
            gridColumn("预算面积", 90, Kind::Number),
            gridColumn("预算金额", 110, Kind::Number),
            gridColumn("决算面积", 90, Kind::Number),
            gridColumn("决算金额", 110, Kind::Number),
            gridColumn("决算日期", 90, Kind::Date)};
}

// ---- project detail

std::optional<ProjectDetail> findProjectDetail(DbSession &db, const QString &taxpayerId,
                                               const QString &projectCode)
{
    // Projects entered at the tax office carry no project kind; they are shown all the same.
    QSqlQuery row =
        db.exec(QStringLiteral(
                    "select a.gcxmbm,a.gcxmmc,a.gcdz,a.xmjl,a.lxdh,a.lxsj,a.qdrq,a.gcys,a.jzmj,a.cjdw,a.jsdw,"
                    "a.gclb,a.jsgq,a.jgrq,a.kpje,a.fkdw,a.fkdwdm,a.zcbr,a.skdw,a.skdwdm,a.fcbr,b.xmjc "
                    "from dy_jzazgc a left join dy_jzxmfl b on a.xmfl=b.xmbm "
                    "where a.qy_id=:qyid and a.gcxmbm=:bm"),
                projectKey(taxpayerId, projectCode));
    // The taxpayer id and the code must both match; a project of another taxpayer with this code
    // counts as not found.
    if (!row.next())
        return std::nullopt;
    // The fields are read by their position in the select list, 0 to 21. A field inserted in the
    // middle shifts all later numbers, so a new one is best added at the end.
    ProjectDetail p;
    p.code = row.value(0).toString();
    p.name = row.value(1).toString();
    p.address = row.value(2).toString();
    p.manager = row.value(3).toString();
    p.phone = row.value(4).toString();
    p.mobile = row.value(5).toString();
    // A date that is not valid becomes a null QDate, which the caller has to test before
    // formatting it.
    p.contractDate = DbSession::toDateTime(row.value(6)).date();
    p.budget = shell::generalNumber(row.value(7));
    p.floorArea = shell::generalNumber(row.value(8));
    p.contractor = row.value(9).toString();
    p.owner = row.value(10).toString();
    p.category = row.value(11).toString();
    p.period = row.value(12).toString();
    p.completionDate = DbSession::toDateTime(row.value(13)).date();
    p.invoiced = shell::generalNumber(row.value(14));
    p.payer = row.value(15).toString();
    p.payerCode = row.value(16).toString();
    // The text is trimmed first, so a padded "1 " still counts as set. Null, empty and other
    // values read as false.
    p.generalContractor = row.value(17).toString().trimmed() == QLatin1String("1");
    p.payee = row.value(18).toString();
    p.payeeCode = row.value(19).toString();
    p.subContractor = row.value(20).toString().trimmed() == QLatin1String("1");
    // The left join leaves this field null when no kind matches, and toString turns the null into
    // an empty text.
    p.kind = row.value(21).toString();
    return p;
}

// Nullopt means that no final-accounts row exists, which differs from a record with blank values.
// The braces fill area, amount and date in the order ProjectAccounts declares them, so the members
// cannot be reordered alone.
std::optional<ProjectAccounts> findProjectAccounts(DbSession &db, const QString &taxpayerId,
                                                   const QString &projectCode)
{
    QSqlQuery row =
        db.exec(QStringLiteral("select jsmj,jsje,czrq from dy_jzazgc_js where qy_id=:qyid and gcxmbm=:bm"),
                projectKey(taxpayerId, projectCode));
    if (!row.next())
        return std::nullopt;
    return ProjectAccounts{shell::generalNumber(row.value(0)), shell::generalNumber(row.value(1)),
                           dayText(row.value(2))};
}

// Kinds whose flag is not 1 are left out. findProjectDetail does not test that flag, so a project
// may show a kind missing from this list.
QStringList enabledProjectKinds(DbSession &db)
{
    QSqlQuery rows = db.exec(QStringLiteral("select xmjc from dy_jzxmfl where qybj=:bj order by xmbm"),
                             {{QStringLiteral("bj"), QStringLiteral("1")}});
    QStringList kinds;
    while (rows.next())
        kinds.append(rows.value(0).toString());
    return kinds;
}

// Gives one row per invoice line, with the invoice's date, code and number repeated: an invoice of
// three lines takes three rows. No status clause is added, so voided invoices stay in.
QueryBuilder projectInvoiceLinesQuery(const QString &taxpayerId, const QString &projectCode)
{
    // The remark column stays empty; the issuer's id hands the invoice to the single-invoice display.
    return QueryBuilder(QStringLiteral("a.kprq,a.fpdm,a.fphm,b.kpxm,b.kpje,cast(null as varchar(1)),a.qy_id"),
                        QStringLiteral("from fp_fptkzb a,fp_fptkmx b,dy_jzazgc c where a.kpwdh=b.kpwdh and "
                                       "a.fwdh=c.wdh and c.qy_id=:qyid and c.gcxmbm=:bm"),
                        projectKey(taxpayerId, projectCode));
}

QString projectInvoiceLinesOrder()
{
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

// The footer adds b.kpje, the amount of the line. The invoice total would be counted once for each
// of its lines.
QList<GridColumn> projectInvoiceLinesColumns()
{
    QList<GridColumn> columns{gridColumn("开票日期", 140, Kind::DateTime, Footer::Label),
                              gridColumn("发票代码", 110, Kind::Text, Footer::Count),
                              gridColumn("发票号码", 90),
                              gridColumn("开票项目", 160),
                              gridColumn("金额", 100, Kind::Number, Footer::Sum, "b.kpje"),
                              gridColumn("备注", 120),
                              gridColumn("开票单位", 0)};
    // The issuer id is hidden but remains among the fields, to be read at kLineIssuerColumn. This
    // call hides whatever stands last, so a new column must go before it and that constant must
    // move along.
    columns.last().hidden = true;
    return columns;
}

// ---- project invoices and the code picker

QString projectUnitName(DbSession &db, const QString &projectCode)
{
    // The code is the sole key here, without a taxpayer id, so the lookup counts on a code
    // belonging to one project.
    return db
        .scalar(QStringLiteral("select b.dwmc from dy_jzazgc a,dy_kpdw b where a.qy_id=b.qy_id and "
                               "a.gcxmbm=:bm"),
                {{QStringLiteral("bm"), DbSession::keyText(projectCode)}})
        .toString();
}

std::optional<ProjectSummary> findProjectSummary(DbSession &db, const QString &projectCode)
{
    QSqlQuery row =
        db.exec(QStringLiteral("select a.gcxmbm,a.gcxmmc,a.jsdw,a.gcdz,a.cjdw,a.gcys,a.xmjl,a.lxdh,"
                               "a.kpje,a.qdrq,a.sfjs,b.dwmc from dy_jzazgc a,dy_kpdw b "
                               "where a.qy_id=b.qy_id and a.gcxmbm=:bm"),
                {{QStringLiteral("bm"), DbSession::keyText(projectCode)}});
    if (!row.next())
        return std::nullopt;
    ProjectSummary p;
    p.name = row.value(1).toString();
    p.owner = row.value(2).toString();
    p.address = row.value(3).toString();
    p.contractor = row.value(4).toString();
    // A null amount converts to 0 before it is formatted, whereas findProjectDetail passes the
    // stored value itself to generalNumber.
    p.budget = shell::formatAmount(row.value(5).toDouble());
    p.manager = row.value(6).toString();
    p.phone = row.value(7).toString();
    p.invoiced = shell::formatAmount(row.value(8).toDouble());
    p.contractDate = dayText(row.value(9), QStringLiteral("yyyy.MM.dd"));
    // The stored code 02 means settled; null, empty or another code gives the unsettled text.
    p.settled = DbSession::keyText(row.value(10).toString()) == QLatin1String("02")
                    ? QStringLiteral("已决算")
                    : QStringLiteral("未决算");
    return p;
}

// The status is fixed at 01, so voided invoices are left out, unlike in projectInvoiceLinesQuery.
// The code is trimmed first, so spaces around it do not matter.
QueryBuilder projectValidInvoicesQuery(const QString &projectCode)
{
    return QueryBuilder(QStringLiteral("a.kprq,a.fpdm,a.fphm,a.kpje,a.fpztbj"),
                        QStringLiteral("from fp_fptkzb a,dy_jzazgc b where a.fwdh=b.wdh and b.gcxmbm=:bm and "
                                       "a.fpztbj=:bj"),
                        {{QStringLiteral("bm"), DbSession::keyText(projectCode.trimmed())},
                         {QStringLiteral("bj"), QStringLiteral("01")}});
}

QString projectValidInvoicesOrder()
{
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

// Rows are invoices and not their lines, so the footer sums the invoice total a.kpje.
QList<GridColumn> projectValidInvoicesColumns()
{
    QList<GridColumn> columns{
        gridColumn("开票日期", 140, Kind::DateTime, Footer::Label),
        gridColumn("发票代码", 110, Kind::Text, Footer::Count), gridColumn("发票号码", 90),
        gridColumn("开票金额", 110, Kind::Number, Footer::Sum, "a.kpje"), gridColumn("发票状态", 0)};
    // The status is selected but hidden; it must remain the last column for this call to hit it.
    columns.last().hidden = true;
    return columns;
}

// The percent signs on both sides let the name match anywhere in the project name. An empty name
// gives %% and so lists every project that has a name.
QueryBuilder projectCodesQuery(const QString &name)
{
    return QueryBuilder(QStringLiteral("gcxmbm,gcxmmc"),
                        QStringLiteral("from dy_jzazgc where gcxmmc like :mc"),
                        {{QStringLiteral("mc"), QStringLiteral("%") + name + QStringLiteral("%")}});
}

QString projectCodesOrder()
{
    return QStringLiteral("gcxmbm");
}

// The code comes first and the name second, as projectCodesQuery selects them.
QList<GridColumn> projectCodesColumns()
{
    return {gridColumn("项目编码", 120), gridColumn("项目名称", 260)};
}

} // namespace invoices
