/*
 * Builds the statements, sort orders and grid columns for valid house-sale invoices, voided
 * invoices and the invoices of one agreement number, and looks up house kinds, the house behind an
 * invoice and the invoices sharing a number. The list functions return a QueryBuilder for the
 * caller to run, while the lookups execute at once on the session they are given. Columns carry no
 * field name, so a list's columns pair with its selected fields by position.
 */
#include "realestate/EstateInvoiceQueries.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

#include <QSqlQuery>

namespace realestate {

namespace {

using platform::DbSession;
using platform::GridColumn;
using platform::QueryBuilder;
using shell::gridColumn;
using Kind = GridColumn::Kind;
using Footer = GridColumn::Footer;

// A null field comes out as an empty string, and so does a name the select does not return,
// because QSqlQuery then gives an invalid QVariant; a misspelt name therefore shows up as blank
// data.
QString text(const QSqlQuery &q, const char *field)
{
    return q.value(QString::fromLatin1(field)).toString().trimmed();
}

QString number(const QSqlQuery &q, const char *field)
{
    return shell::generalNumber(q.value(QString::fromLatin1(field)));
}

QString date(const QSqlQuery &q, const char *field)
{
    const QDateTime value = DbSession::toDateTime(q.value(QString::fromLatin1(field)));
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Cuts the select list at its commas and drops the table alias, so a.qy_id becomes qy_id. A name
// without a dot is kept whole, since indexOf gives -1 and mid then starts at 0. The list must hold
// plain columns: a function call with a comma inside would be cut in two.
QStringList namesOf(const QString &select)
{
    QStringList names;
    for (const QString &item : select.split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        names.append(trimmed.mid(trimmed.indexOf(QLatin1Char('.')) + 1));
    }
    return names;
}

// Fourteen fields, in the order of estateInvoiceColumns; add, move or remove one in both places.
const QString kInvoiceSelect = QStringLiteral("a.qy_id,a.skdwmc,a.skdwswdjzh,a.fkdw,a.fpdm,a.fphm,a.kpje,a."
                                              "kprq,b.sfdh,c.ytmc,b.dj,b.jzzmj,b.fwzj,b.ysje");
const QString kVoidSelect =
    QStringLiteral("a.qy_id,a.kpdwmc,f.sfdh,b.fplxmc,a.fpdm,a.fphm,g.kpxm,a.kpje,a.zfrq,a.zfbz");

} // namespace

// The item condition asks whether any line of the invoice matches, so each invoice stays one row.
const platform::QueryCondition kEstateInvoiceFuzzy[kEstateInvoiceFuzzyCount] = {
    {"收款单位", " and a.skdwmc like :dwmc1", "dwmc1"},
    {"付款单位", " and a.fkdw like :dwmc2", "dwmc2"},
    {"收款项目", " and exists (select 1 from fp_fptkmx k where k.kpwdh=a.kpwdh and k.kpxm like :kpxm)",
     "kpxm"},
    {"小区名称", " and b.xqmc like :xqmc", "xqmc"},
};
// One fuzzy and one exact condition can stand in the same statement, so these placeholders must
// differ from those of kEstateInvoiceFuzzy and from the others estateInvoiceQuery binds.
const platform::QueryCondition kEstateInvoiceExact[kEstateInvoiceExactCount] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"发票号码", " and a.fphm=:hm", "hm"},
    {"协议号码", " and b.sfdh=:sfdh", "sfdh"},
};

QStringList estateInvoiceFields()
{
    return namesOf(kInvoiceSelect);
}

QueryBuilder estateInvoiceQuery(const EstateInvoiceFilter &filter, const shell::OfficeList &queryOffices)
{
    // Each valid invoice once, when it has a line.
    QueryBuilder query(kInvoiceSelect,
                       QStringLiteral("from fp_fptkzb a,dy_xxbdc b,dy_fwyt c,dy_xxbdc_fckfmx e,dy_kpdw f,"
                                      "dy_swjg g where a.fwdh=b.wdh and b.fwdh=e.wdh and e.fclx=c.lxbm and "
                                      "a.qy_id=f.qy_id and f.swjgbm=g.swjgbm and exists (select 1 from "
                                      "fp_fptkmx h where h.kpwdh=a.kpwdh) and b.lrrq>=:rq1 and b.lrrq<=:rq2 "
                                      "and a.fpztbj=:zt"),
                       {{QStringLiteral("zt"), QStringLiteral("01")}});
    // The range applies to b.lrrq of the agreement, while estateInvoiceOrder sorts by a.kprq of
    // the invoice, so the dates listed may lie outside the days chosen.
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    // The fuzzy input matches also when empty; the exact one is compared as typed.
    if (filter.fuzzyIndex >= 0 && filter.fuzzyIndex < kEstateInvoiceFuzzyCount) {
        // Empty text gives the pattern %%, which matches every value except null, so an item
        // chosen with nothing typed still leaves out the rows where its field is null.
        const platform::QueryCondition &c = kEstateInvoiceFuzzy[filter.fuzzyIndex];
        query.add(QString::fromLatin1(c.sql), {{QString::fromLatin1(c.placeholder),
                                                QLatin1Char('%') + filter.fuzzyText + QLatin1Char('%')}});
    }
    query.addEquals(kEstateInvoiceExact, kEstateInvoiceExactCount, filter.exactIndex, filter.exactText);
    if (!filter.houseKind.isEmpty())
        query.add(QStringLiteral(" and c.ytmc=:ytmc"), {{QStringLiteral("ytmc"), filter.houseKind}});
    // The alias must be that of dy_swjg in the from clause above, which is g. In voidQuery the
    // same table is d and g holds the invoice lines, so the two filters cannot be swapped.
    static constexpr shell::OfficeFilter kOffice{" and g.swjgmc=:mc", "mc", " and g.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString estateInvoiceOrder()
{
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

QList<GridColumn> estateInvoiceColumns()
{
    return {gridColumn("纳税人识别号", 110, Kind::Text, Footer::Label),
            gridColumn("收款单位", 160, Kind::Text, Footer::Count),
            gridColumn("登记证号", 120),
            gridColumn("付款单位", 100),
            gridColumn("发票代码", 100),
            gridColumn("发票号码", 90),
            gridColumn("开票金额", 100, Kind::Number, Footer::Sum, "a.kpje"),
            gridColumn("开票日期", 90, Kind::Date),
            gridColumn("协议号码", 100),
            gridColumn("房产类型", 70),
            gridColumn("单价", 80, Kind::Number, Footer::Sum, "b.dj"),
            gridColumn("建筑面积", 80, Kind::Number),
            gridColumn("房产金额", 100, Kind::Number, Footer::Sum, "b.fwzj"),
            gridColumn("已开金额", 100, Kind::Number, Footer::Sum, "b.ysje")};
}

QStringList houseKindNames(platform::DbSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("select ytmc from dy_fwyt where qybj=:1 order by lxbm"),
                          {{QStringLiteral("1"), QStringLiteral("01")}});
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

// voidQuery refers to these by index: 1 is searched with like, 0 and 2 are compared for equality,
// so a new or moved entry needs a change there.
const platform::QueryCondition kVoidConditions[kVoidConditionCount] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"开票单位", " and a.kpdwmc like :dwmc", "dwmc"},
    {"发票号码", " and a.fphm=:hm", "hm"},
};
// The three share the placeholder je, which voidQuery binds by that literal name; this works
// because at most one of them is added.
const platform::QueryCondition kVoidAmounts[kVoidAmountCount] = {
    {">=", " and a.kpje>=:je", "je"},
    {"=", " and a.kpje=:je", "je"},
    {"<=", " and a.kpje<=:je", "je"},
};

QStringList voidFields()
{
    return namesOf(kVoidSelect);
}

QueryBuilder voidQuery(const VoidFilter &filter, const shell::OfficeList &queryOffices)
{
    // Joining fp_fptkmx as g gives one row per invoice line, so an invoice with three lines
    // appears three times with the same a.kpje. The joins through e and f leave out voided
    // invoices without an agreement in dy_xxbdc.
    QueryBuilder query(kVoidSelect,
                       QStringLiteral("from fp_fptkzf a,bm_fplx b,dy_kpdw c,dy_swjg d,fp_fptkzb e,dy_xxbdc f,"
                                      "fp_fptkmx g where a.fplxbm=b.fplxbm and a.qy_id=c.qy_id and "
                                      "c.swjgbm=d.swjgbm and a.kpwdh=e.kpwdh and e.fwdh=f.wdh and "
                                      "e.kpwdh=g.kpwdh and a.zfrq>=:rq1 and a.zfrq<=:rq2 and a.fplxbm=:1"),
                       {{QStringLiteral("1"), QStringLiteral("361")}});
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    if (filter.conditionIndex == 1)
        query.addLike(kVoidConditions, kVoidConditionCount, 1, filter.conditionText);
    else if (filter.conditionIndex == 0 || filter.conditionIndex == 2)
        query.addEquals(kVoidConditions, kVoidConditionCount, filter.conditionIndex, filter.conditionText);
    if (filter.amountIndex >= 0 && filter.amountIndex < kVoidAmountCount)
        query.add(QString::fromLatin1(kVoidAmounts[filter.amountIndex].sql),
                  {{QStringLiteral("je"), filter.amount}});
    static constexpr shell::OfficeFilter kOffice{" and d.swjgmc=:mc", "mc", " and d.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString voidOrder()
{
    return QStringLiteral("a.qy_id,a.zfrq,a.fpdm,a.fphm,g.wdxh");
}

QList<GridColumn> voidColumns()
{
    return {gridColumn("纳税人识别号", 110, Kind::Text, Footer::Label),
            gridColumn("开票单位", 160, Kind::Text, Footer::Count),
            gridColumn("协议号码", 100),
            gridColumn("发票类型", 120),
            gridColumn("发票代码", 100),
            gridColumn("发票号码", 90),
            gridColumn("开票项目", 100),
            gridColumn("开票金额", 100, Kind::Number, Footer::Sum,
                       "case when g.wdxh=(select min(m.wdxh) from fp_fptkmx m where m.kpwdh=a.kpwdh) "
                       "then a.kpje else 0 end"),
            gridColumn("作废日期", 140, Kind::DateTime),
            gridColumn("作废原因", 160)};
}

// If several rows match, the first by kpwdh is used and the rest are ignored. Without a match, or
// when the invoice has no agreement or house row to join, found stays false and the texts stay
// empty.
InvoiceHouse houseOfInvoice(platform::DbSession &db, const QString &code, const QString &invoiceNumber)
{
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "select a.qy_id,a.dwmc,d.kfxqmc,d.kfxqdz,d.qh,d.lh,d.fh,d.jzmj,d.dj,d.je,d.sybz,c.sfdh "
                    "from dy_kpdw a,fp_fptkzb b,dy_xxbdc c,dy_xxbdc_fckfmx d where a.qy_id=b.qy_id and "
                    "b.fwdh=c.wdh and c.fwdh=d.wdh and b.fphm=:hm and b.fpdm=:dm order by b.kpwdh"),
                {{QStringLiteral("hm"), DbSession::keyText(invoiceNumber)},
                 {QStringLiteral("dm"), DbSession::keyText(code.trimmed())}});
    InvoiceHouse house;
    if (!q.next())
        return house;
    house.found = true;
    house.taxpayerId = text(q, "qy_id");
    house.name = text(q, "dwmc");
    house.community = text(q, "kfxqmc");
    house.address = text(q, "kfxqdz");
    house.phase = text(q, "qh");
    house.building = text(q, "lh");
    house.room = text(q, "fh");
    house.area = number(q, "jzmj");
    house.unitPrice = number(q, "dj");
    house.price = number(q, "je");
    // Anything but 1, null included, reads as unsold.
    house.state = text(q, "sybz") == QLatin1String("1") ? QStringLiteral("已售") : QStringLiteral("待售");
    house.agreement = text(q, "sfdh");
    return house;
}

// The same number can occur under several codes, so all matches are kept and each row carries its
// code to tell them apart. Status 01 reads as in use and every other value, null included, as
// voided.
QList<NumberedInvoice> invoicesNumbered(platform::DbSession &db, const QString &invoiceNumber)
{
    QSqlQuery q = db.exec(QStringLiteral("select a.qy_id,a.dwmc,b.fpdm,b.fphm,b.kprq,b.kpje,b.fpztbj,b.fkdw "
                                         "from dy_kpdw a,fp_fptkzb b where a.qy_id=b.qy_id and b.fphm=:hm "
                                         "order by b.fpdm,b.kpwdh"),
                          {{QStringLiteral("hm"), DbSession::keyText(invoiceNumber)}});
    QList<NumberedInvoice> found;
    while (q.next()) {
        found.append(
            {text(q, "qy_id"), text(q, "dwmc"), text(q, "fpdm"), text(q, "fphm"), number(q, "kpje"),
             date(q, "kprq"),
             text(q, "fpztbj") == QLatin1String("01") ? QStringLiteral("填用") : QStringLiteral("作废"),
             text(q, "fkdw")});
    }
    return found;
}

// The five fields pair with agreementNumberInvoiceColumns by position; the query returns fpztbj as
// the stored code.
QueryBuilder agreementNumberInvoiceQuery(const QString &agreementNumber)
{
    return QueryBuilder(QStringLiteral("a.kprq,a.fpdm,a.fphm,a.kpje,a.fpztbj"),
                        QStringLiteral("from fp_fptkzb a,dy_xxbdc b where a.fwdh=b.wdh and b.sfdh=:1"),
                        {{QStringLiteral("1"), DbSession::keyText(agreementNumber.trimmed())}});
}

QString agreementNumberInvoiceOrder()
{
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

QList<GridColumn> agreementNumberInvoiceColumns()
{
    return {gridColumn("开票日期", 90, Kind::Date), gridColumn("发票代码", 110), gridColumn("发票号码", 90),
            gridColumn("开票金额", 100, Kind::Number), gridColumn("发票状态", 70)};
}

} // namespace realestate
