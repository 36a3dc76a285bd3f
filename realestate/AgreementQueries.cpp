/*
 * Builds the SQL, sort orders and grid columns for the agreement lists and their invoices, and
 * loads a single agreement for display. Each list is made of three parts that belong together: a
 * query, an order clause that uses the query's table aliases, and columns in the order of its
 * select list. A change to a select list therefore has to be repeated in its columns. Filter
 * values are bound as parameters and not written into the SQL; only loadAgreement() runs a
 * statement itself.
 */
#include "realestate/AgreementQueries.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

#include <QSqlQuery>

namespace realestate {

namespace {

using platform::GridColumn;
using platform::QueryBuilder;
using shell::gridColumn;
using Kind = GridColumn::Kind;
using Footer = GridColumn::Footer;

// agreementQuery() selects these items, agreementFields() derives the field names from them, and
// agreementColumns() lists its columns in the same order, so all three must change together.
const char *const kAgreementSelect[] = {"a.qy_id",
                                        "a.dwmc",
                                        "b.sfdh",
                                        "b.qdrq",
                                        "b.gfrmc",
                                        "b.zjhm",
                                        "b.lxdh",
                                        "b.gfrdz",
                                        "b.fwdz",
                                        "b.xqmc",
                                        "b.qh",
                                        "b.lh",
                                        "b.sh",
                                        "b.jzzmj",
                                        "b.dj",
                                        "b.yhzk",
                                        "b.ysje",
                                        "b.fwzj",
                                        "b.fwzj-b.ysje as wsje",
                                        "b.xgrq",
                                        "b.zt"};

// The name a select item is read by: its alias, or the column without its table.
QString nameOf(const QString &item)
{
    // The alias is looked for first because an expression also contains dots: "b.fwzj-b.ysje as
    // wsje" gives "wsje", where cutting at the first dot would give "fwzj-b.ysje as wsje". A plain
    // "b.sfdh" gives "sfdh".
    const int alias = int(item.lastIndexOf(QLatin1String(" as ")));
    if (alias >= 0)
        return item.mid(alias + 4);
    const int dot = int(item.indexOf(QLatin1Char('.')));
    return dot >= 0 ? item.mid(dot + 1) : item;
}

GridColumn grouped(GridColumn c, const char *group)
{
    c.group = QString::fromUtf8(group);
    return c;
}

GridColumn hiddenColumn(const char *title)
{
    // A hidden column still takes its place in the list, which keeps the columns after it in line
    // with the select items.
    GridColumn c = gridColumn(title, 40);
    c.hidden = true;
    return c;
}

QString text(const QSqlQuery &q, const char *field)
{
    // A null database value comes back as an empty string.
    return q.value(QString::fromLatin1(field)).toString();
}

} // namespace

// The position in this table is the filter's conditionIndex. agreementQuery() treats entry 0 as an
// equality and the others as patterns, so reordering the entries would change how they match. The
// third text of an entry must equal the placeholder in its SQL.
const platform::QueryCondition kAgreementConditions[kAgreementConditionCount] = {
    {"纳税人识别号", " and b.qy_id=:qyid", "qyid"},
    {"购房人名称", " and b.gfrmc like :gfrmc", "gfrmc"},
    {"小区名称", " and b.xqmc like :xqmc", "xqmc"},
};

QStringList agreementFields(bool withKey)
{
    QStringList fields;
    for (const char *item : kAgreementSelect)
        fields.append(nameOf(QString::fromLatin1(item)));
    // The key goes last, as it does in agreementQuery() and agreementColumns(), so the positions
    // of the other fields are the same with and without it.
    if (withKey)
        fields.append(QStringLiteral("wdh"));
    return fields;
}

int fieldIndex(const QStringList &fields, const QString &field)
{
    // Gives -1 when the name is absent; the comparison is case-sensitive.
    return int(fields.indexOf(field));
}

QueryBuilder agreementQuery(const AgreementFilter &filter, const shell::OfficeList &queryOffices,
                            bool withKey)
{
    QStringList select;
    for (const char *item : kAgreementSelect)
        select.append(QString::fromLatin1(item));
    if (withKey)
        select.append(QStringLiteral("b.wdh"));
    const bool returned = filter.status == AgreementFilter::Status::Returned;
    // The joins are inner ones: an agreement is listed only if its developer exists in dy_kpdw and
    // that developer's office in dy_swjg. Refunded agreements are picked by their change date
    // xgrq, the others by their entry date lrrq; both variants use rq1 and rq2, so the two binds
    // below serve either.
    QueryBuilder query(select.join(QLatin1Char(',')),
                       QStringLiteral("from dy_kpdw a,dy_xxbdc b,dy_swjg c where a.qy_id=b.qy_id and "
                                      "a.swjgbm=c.swjgbm ") +
                           (returned ? QStringLiteral("and b.xgrq>=:rq1 and b.xgrq<=:rq2")
                                     : QStringLiteral("and b.lrrq>=:rq1 and b.lrrq<=:rq2")));
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    // The taxpayer id is compared as typed, an empty one matching nothing; the names match their
    // pattern also when nothing is typed.
    if (filter.conditionIndex == 0) {
        // An index of -1, or one past the table, matches neither branch and adds no condition.
        query.addEquals(kAgreementConditions, kAgreementConditionCount, 0, filter.conditionText);
    } else if (filter.conditionIndex > 0 && filter.conditionIndex < kAgreementConditionCount) {
        // The text is matched anywhere in the name: "abc" is bound as "%abc%". With nothing typed
        // the pattern is "%%", which still leaves out rows whose name is null. A percent sign or
        // underscore in the typed text acts as a wildcard.
        const platform::QueryCondition &c = kAgreementConditions[filter.conditionIndex];
        query.add(QString::fromLatin1(c.sql), {{QString::fromLatin1(c.placeholder),
                                                QLatin1Char('%') + filter.conditionText + QLatin1Char('%')}});
    }
    // In SQL a null zt is neither equal to nor different from "02", so an agreement without a
    // status is listed under All only. The two branches exclude each other, which lets them share
    // the placeholder zt1.
    if (filter.status == AgreementFilter::Status::Valid)
        query.add(QStringLiteral(" and b.zt<>:zt1"), {{QStringLiteral("zt1"), QStringLiteral("02")}});
    else if (returned)
        query.add(QStringLiteral(" and b.zt=:zt1"), {{QStringLiteral("zt1"), QStringLiteral("02")}});
    // The conditions rely on the alias c that the from clause gives to dy_swjg.
    static constexpr shell::OfficeFilter kOffice{" and c.swjgmc=:mc", "mc", " and c.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString agreementOrder()
{
    // The entry date leads under every status, the refunded list included. It is not in the select
    // list, which a plain select allows but a select distinct generally would not.
    return QStringLiteral("b.lrrq,b.qy_id,b.sfdh");
}

// Returns one column per select item of agreementQuery(): 21 for the agreement query, 22 for the
// master/detail query, whose last one is the key. masterDetail therefore has to agree with the
// withKey given to the query.
QList<GridColumn> agreementColumns(bool masterDetail, AgreementFilter::Status status)
{
    const char *buyer = "购房人信息";
    const char *house = "房产信息";
    const char *changed = status == AgreementFilter::Status::Returned ? "退房日期" : "修改日期";
    if (masterDetail) {
        return {gridColumn("纳税人识别号", 110),
                gridColumn("开票单位", 160),
                gridColumn("协议号", 100),
                gridColumn("签订日期", 90, Kind::Date),
                grouped(gridColumn("购房人", 80), buyer),
                grouped(gridColumn("证件号码", 140), buyer),
                grouped(gridColumn("联系电话", 100), buyer),
                grouped(gridColumn("地址", 140), buyer),
                grouped(gridColumn("房产地址", 160), house),
                grouped(gridColumn("小区名称", 100), house),
                grouped(gridColumn("期数", 50), house),
                grouped(gridColumn("楼号", 50), house),
                grouped(gridColumn("室号", 50), house),
                grouped(gridColumn("建筑面积", 80, Kind::Number), house),
                grouped(gridColumn("单价", 80, Kind::Number), house),
                gridColumn("优惠金额", 80, Kind::Number),
                gridColumn("已收金额", 100, Kind::Number),
                gridColumn("房产金额", 100, Kind::Number),
                hiddenColumn("未收金额"),
                gridColumn(changed, 140, Kind::DateTime),
                hiddenColumn("状态"),
                hiddenColumn("文档号")};
    }
    // The sum footers name the columns of b as aliased in agreementQuery(); renaming that alias
    // there means changing these texts too.
    return {gridColumn("纳税人识别号", 110, Kind::Text, Footer::Label),
            gridColumn("单位名称", 160, Kind::Text, Footer::Count),
            gridColumn("协议号", 100),
            gridColumn("签订日期", 90, Kind::Date),
            grouped(gridColumn("名称", 80, Kind::Text, Footer::Count), buyer),
            grouped(gridColumn("证件号码", 140), buyer),
            grouped(gridColumn("联系电话", 100), buyer),
            grouped(gridColumn("住址", 140), buyer),
            grouped(gridColumn("房产地址", 160), house),
            grouped(gridColumn("小区", 100), house),
            grouped(gridColumn("期号", 50), house),
            grouped(gridColumn("楼幢号", 50), house),
            grouped(gridColumn("层室号", 50), house),
            grouped(gridColumn("建筑面积", 80, Kind::Number, Footer::Sum, "b.jzzmj"), house),
            grouped(gridColumn("单价", 80, Kind::Number), house),
            grouped(gridColumn("优惠", 80, Kind::Number), house),
            grouped(gridColumn("已收金额", 100, Kind::Number, Footer::Sum, "b.ysje"), house),
            grouped(gridColumn("房屋金额", 100, Kind::Number, Footer::Sum, "b.fwzj"), house),
            grouped(gridColumn("未收金额", 100, Kind::Number), house),
            gridColumn(changed, 140, Kind::DateTime),
            hiddenColumn("状态")};
}

// The column fwdh means two things here: in fp_fptkzb it holds the agreement's key, in dy_xxbdc
// the key of the house unit in dy_xxbdc_fckfmx, whose fclx leads to the house kind. Tables f and g
// supply no column but still restrict the result to invoices whose developer and office exist.
// Joining the lines instead of testing them with exists would list an invoice with three lines
// three times.
QueryBuilder agreementInvoiceQuery(const QString &agreementKey)
{
    // Each invoice once: the lines only decide that it is listed.
    QueryBuilder query(
        QStringLiteral("a.fkdw,a.kprq,a.fpdm,a.fphm,a.kpje,c.ytmc,b.jzzmj,b.dj,b.ysje,b.fwzj"),
        QStringLiteral("from fp_fptkzb a,dy_xxbdc b,dy_fwyt c,dy_xxbdc_fckfmx e,dy_kpdw f,dy_swjg g where "
                       "a.fwdh=b.wdh and b.fwdh=e.wdh and e.fclx=c.lxbm and a.qy_id=f.qy_id and "
                       "f.swjgbm=g.swjgbm and exists (select 1 from fp_fptkmx h where h.kpwdh=a.kpwdh) "
                       "and a.fwdh=:wdh"),
        {{QStringLiteral("wdh"), agreementKey}});
    return query;
}

QString agreementInvoiceOrder()
{
    // Invoices of the same moment are ordered by code and then by number, which keeps the sequence
    // stable between runs.
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

QList<GridColumn> agreementInvoiceColumns()
{
    const char *group = "发票开具明细";
    // The ten columns stand in the order of the select list in agreementInvoiceQuery().
    QList<GridColumn> columns{gridColumn("付款单位(我)", 120),
                              gridColumn("开票日期", 140, Kind::DateTime),
                              gridColumn("发票代码", 100),
                              gridColumn("发票号码", 90),
                              gridColumn("开票金额", 100, Kind::Number),
                              gridColumn("房产用途", 80),
                              gridColumn("建筑面积", 80, Kind::Number),
                              gridColumn("单价", 80, Kind::Number),
                              gridColumn("已收金额", 100, Kind::Number),
                              gridColumn("总金额", 100, Kind::Number)};
    // The loop variable is a reference, so the group title is set on the columns in the list and
    // not on copies.
    for (GridColumn &c : columns)
        c.group = QString::fromUtf8(group);
    return columns;
}

AgreementView loadAgreement(platform::DbSession &db, const QString &taxpayerId,
                            const QString &agreementNumber, bool canQuery)
{
    // Several agreements can match one number; the sort by wdh makes the one with the lowest key
    // the row that is read. An agreement whose developer is missing from dy_kpdw is not found at
    // all.
    QSqlQuery q = db.exec(
        QStringLiteral("select a.wdh,a.gfrmc,a.zjhm,a.gfrdz,a.lxdh,a.xqmc,a.qh,a.lh,a.sh,a.fwdz,a.jzzmj,a.dj,"
                       "a.fwzj,a.ysje,a.lrrq,b.dwmc from dy_xxbdc a,dy_kpdw b where a.qy_id=b.qy_id and "
                       "a.qy_id=:qyid and a.sfdh=:sfdh order by a.wdh"),
        {{QStringLiteral("qyid"), platform::DbSession::keyText(taxpayerId)},
         {QStringLiteral("sfdh"), platform::DbSession::keyText(agreementNumber)}});
    AgreementView view;
    // Without a row the view goes back with found still false and its texts empty.
    if (!q.next())
        return view;
    const QString hidden = QStringLiteral("####");
    view.found = true;
    view.developerName = text(q, "dwmc");
    // Without the right the mask replaces the value even when the column is empty, so the display
    // does not reveal whether anything is recorded. The developer, house and price fields are
    // shown either way.
    view.buyer = canQuery ? text(q, "gfrmc") : hidden;
    view.idNumber = canQuery ? text(q, "zjhm") : hidden;
    view.buyerAddress = canQuery ? text(q, "gfrdz") : hidden;
    view.phone = canQuery ? text(q, "lxdh") : hidden;
    view.houseAddress = text(q, "fwdz");
    view.community = text(q, "xqmc");
    view.phase = text(q, "qh");
    view.building = text(q, "lh");
    view.room = text(q, "sh");
    view.area = shell::formatAmount(q.value(QStringLiteral("jzzmj")).toDouble());
    view.unitPrice = shell::formatAmount(q.value(QStringLiteral("dj")).toDouble());
    view.totalPrice = shell::formatAmount(q.value(QStringLiteral("fwzj")).toDouble());
    view.received = shell::formatAmount(q.value(QStringLiteral("ysje")).toDouble());
    const QDateTime entered = platform::DbSession::toDateTime(q.value(QStringLiteral("lrrq")));
    // A missing or unreadable date gives an empty text. In Qt's format "MM" is the month, whereas
    // "mm" would be minutes; 5 March 2024 reads "2024.03.05".
    view.entered = entered.isValid() ? entered.toString(QStringLiteral("yyyy.MM.dd")) : QString();
    return view;
}

QueryBuilder agreementDisplayInvoiceQuery(const QString &taxpayerId, const QString &agreementNumber)
{
    // Joining fp_fptkmx gives one row per invoice line, so a.kpje repeats on each line of an
    // invoice, and an invoice without lines is not listed. Only invoices whose fpztbj is "01" are
    // taken. The ids go through keyText() as in loadAgreement(), so both look for the same key
    // values.
    return QueryBuilder(QStringLiteral("a.kprq,a.fpdm,a.fphm,b.kpxm,a.kpje,a.bz1"),
                        QStringLiteral("from fp_fptkzb a,fp_fptkmx b,dy_xxbdc c where a.kpwdh=b.kpwdh and "
                                       "a.fwdh=c.wdh and c.qy_id=:qyid and c.sfdh=:sfdh and a.fpztbj=:zt"),
                        {{QStringLiteral("qyid"), platform::DbSession::keyText(taxpayerId)},
                         {QStringLiteral("sfdh"), platform::DbSession::keyText(agreementNumber)},
                         {QStringLiteral("zt"), QStringLiteral("01")}});
}

QString agreementDisplayInvoiceOrder()
{
    // The line number wdxh comes last, so the lines of an invoice follow each other in ascending
    // order.
    return QStringLiteral("a.kprq,a.fpdm,a.fphm,b.wdxh");
}

QList<GridColumn> agreementDisplayInvoiceColumns()
{
    // Every line of an invoice shows the invoice's amount; the sum takes it from its first line only.
    return {gridColumn("开票日期", 140, Kind::DateTime, Footer::Label),
            gridColumn("发票代码", 100, Kind::Text, Footer::Count),
            gridColumn("发票号码", 90),
            gridColumn("开票项目", 120),
            gridColumn("金额", 100, Kind::Number, Footer::Sum,
                       "case when b.wdxh=(select min(m.wdxh) from fp_fptkmx m where m.kpwdh=a.kpwdh) "
                       "then a.kpje else 0 end"),
            gridColumn("备注", 160)};
}

} // namespace realestate
