/*
 * Builds the statements, grid columns and sort fields for five invoice lists, and the caption
 * lists for their condition combos. A window shows the captions, puts the chosen index and typed
 * text in a filter, and the matching query function turns that into fixed SQL with bound values.
 * Each query starts from an inner join with a date range, then appends the optional conditions.
 * The select list, the column list and, for issued invoices, the field names are kept in the same
 * order by hand, so a change to one needs the same change in the others. Table aliases in the
 * condition texts belong to the statement they are added to.
 */
#include "invoices/InvoiceDataQueries.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

#include <QSqlQuery>

#include <cmath>

namespace invoices {

using shell::footed;
using shell::gridColumn;

namespace {

using platform::DbSession;
using platform::GridColumn;
using platform::QueryBuilder;
using Kind = GridColumn::Kind;
using Footer = GridColumn::Footer;

// How a condition of a combo binds the edit's text: as a key, inside "%...%", or as an invoice
// number that must lie within a range (bound to both ends).
enum class Binding
{
    Key,
    Like,
    NumberInRange,
};
// One entry of a condition combo. Its place in the array is the index a window passes back in
// TypedCondition, so reordering an array changes what a stored or passed index means.
struct Condition
{
    const char *caption;
    // For Key and Like the parameter name is read as everything after the first colon, so such a
    // text must hold one parameter and end with it.
    const char *sql;
    Binding binding;
};

// Aliases are those of receivedQuery: a for the taxpayer, c for the received range. The number
// matches when it falls inside the range: for 00000101 to 00000200, a typed 00000150 passes both
// comparisons.
const Condition kReceivedConditions[] = {
    {"纳税人识别号", " and a.qy_id=:qyid", Binding::Key},
    {"单位名称", " and a.dwmc like :dwm", Binding::Like},
    {"发票号码", " and c.fpqh<=:hm1 and c.fpzh>=:hm2", Binding::NumberInRange},
};
// Same captions and order as kReceivedConditions, but the name sits in b and the range in a,
// because stockQuery assigns its aliases differently.
const Condition kStockConditions[] = {
    {"纳税人识别号", " and a.qy_id=:qyid", Binding::Key},
    {"单位名称", " and b.dwmc like :dwm", Binding::Like},
    {"发票号码", " and a.fpqh<=:hm1 and a.fpzh>=:hm2", Binding::NumberInRange},
};
// A voided row holds one invoice number rather than a range, so the number is compared as a plain
// key here.
const Condition kVoidedConditions[] = {
    {"纳税人识别号", " and a.qy_id=:qyid", Binding::Key},
    {"开票单位", " and a.kpdwmc like :dwmc", Binding::Like},
    {"发票号码", " and a.fphm=:hm", Binding::Key},
};
const Condition kSurrenderedConditions[] = {
    {"纳税人识别号", " and a.qy_id=:qyid", Binding::Key},
    {"开票单位名称", " and b.dwmc like :mc", Binding::Like},
};
// The payer is the last item so that, without the query right, dropping it leaves every other
// index where it was.
const Condition kIssuedFuzzy[] = {
    {"收款单位", " and a.skdwmc like :dwmc1", Binding::Like},
    {"付款单位", " and a.fkdw like :dwmc2", Binding::Like},
};
// The positions are the case labels in issuedQuery. The amount must stay at index 2, the value of
// kIssuedAmountCondition.
const char *const kIssuedExactCaptions[] = {"纳税人识别号", "发票号码", "开票金额", "协议号码"};
// Indexed by the numeric value of AmountRelation, so both must keep the order at least, equal, at
// most. The three texts share the parameter je.
const char *const kAmountConditions[] = {" and a.kpje>=:je", " and a.kpje=:je", " and a.kpje<=:je"};

// Taking the array by reference keeps its length N, so the loop follows whatever entries the table
// has.
template <std::size_t N> QStringList captions(const Condition (&conditions)[N])
{
    QStringList names;
    for (const Condition &c : conditions)
        names.append(QString::fromUtf8(c.caption));
    return names;
}

// Appends the chosen condition (none when nothing is chosen); an empty edit still applies.
template <std::size_t N>
void addCondition(QueryBuilder &query, const Condition (&conditions)[N], const TypedCondition &typed)
{
    // Covers -1 for no choice as well as an index past the table; the statement is then left
    // unchanged.
    if (typed.index < 0 || typed.index >= int(N))
        return;
    const Condition &c = conditions[typed.index];
    const QString sql = QString::fromUtf8(c.sql);
    switch (c.binding) {
    case Binding::Key: {
        // Cuts the parameter name out of the text: in " and a.qy_id=:qyid" the colon is at 13, so
        // mid(14) gives "qyid".
        const int colon = int(sql.indexOf(QLatin1Char(':')));
        query.add(sql, {{sql.mid(colon + 1), DbSession::keyText(typed.text)}});
        break;
    }
    case Binding::Like: {
        // The typed text goes into the pattern without keyText. "abc" binds "%abc%", and an empty
        // edit binds "%%", which still leaves out rows whose name is null.
        const int colon = int(sql.indexOf(QLatin1Char(':')));
        query.add(sql, {{sql.mid(colon + 1), QLatin1Char('%') + typed.text + QLatin1Char('%')}});
        break;
    }
    case Binding::NumberInRange: {
        // One typed number is bound under two names, hm1 and hm2, which the condition text must
        // use exactly.
        const QString number = DbSession::keyText(typed.text);
        query.add(sql, {{QStringLiteral("hm1"), number}, {QStringLiteral("hm2"), number}});
        break;
    }
    }
}

// The text passed in must name its parameter :lxmc. The alias in front differs between statements,
// which is why the caller supplies the text.
void addKind(QueryBuilder &query, const char *sql, const QString &kindName)
{
    if (!kindName.isEmpty())
        query.add(QString::fromUtf8(sql), {{QStringLiteral("lxmc"), DbSession::keyText(kindName)}});
}

// Works only on a statement that joins dy_swjg as d. The default parameter gives " and
// d.swjgmc=:mc"; a caller can pass another name to suit its statement.
void addOffice(QueryBuilder &query, const OfficeChoice &office, const shell::OfficeList &queryOffices,
               const char *param = "mc")
{
    // Held in a local so that the pointer given to the filter stays valid until addOfficeFilter
    // returns.
    const QByteArray byName = QByteArray(" and d.swjgmc=:") + param;
    const shell::OfficeFilter filter{byName.constData(), param, " and d.swjgbm"};
    shell::addOfficeFilter(query, filter, office.all, DbSession::keyText(office.officeName), queryOffices);
}

// The statement must already contain :rq1 and :rq2. The start is moved to the beginning of its day
// here, while the end comes ready-made because the lists do not share one end-of-day time.
void bindRange(QueryBuilder &query, const QDate &from, const QDateTime &to)
{
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(from));
    query.bindDateTime(QStringLiteral("rq2"), to);
}

GridColumn count(GridColumn c)
{
    return footed(c, Footer::Count);
}

GridColumn label(GridColumn c)
{
    return footed(c, Footer::Label);
}

// A non-empty sum expression gives the column a summed footer; the default empty text leaves the
// footer out. So the stock count is totalled through a.kcfs, while the surrendered count has no
// total.
GridColumn pieces(const char *title, const char *sum = "")
{
    return shell::wholeNumberColumn(title, 70, *sum ? Footer::Sum : Footer::None, sum);
}

// The columns a range of a taxpayer's invoices opens with, behind the document's number (the
// footer's label): the taxpayer (counted), its name, the kind, the code, the first and last number.
QList<GridColumn> rangeColumns(const char *document)
{
    // These seven headings match the first seven fields selected by both receivedQuery and
    // stockQuery. Changing one here means changing both select lists.
    return {label(gridColumn(document, 80)), count(gridColumn("纳税人识别号", 130)),
            gridColumn("单位名称", 200),     gridColumn("发票类型", 140),
            gridColumn("发票代码", 110),     gridColumn("发票起号", 80),
            gridColumn("发票止号", 80)};
}

} // namespace

std::optional<double> amountFromText(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "NaN" and "inf" would filter on nothing sensible: they are no amount.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// kStockConditions has the same captions in the same order, so these names fit the stock filter's
// indexes too.
QStringList receivedConditionNames()
{
    return captions(kReceivedConditions);
}

QStringList voidedConditionNames()
{
    return captions(kVoidedConditions);
}

QStringList surrenderedConditionNames()
{
    return captions(kSurrenderedConditions);
}

// issuedQuery tests the payer's index again, so hiding the item here and leaving out its condition
// there must change together.
QStringList issuedFuzzyNames(bool canQuery)
{
    QStringList names = captions(kIssuedFuzzy);
    if (!canQuery)
        names.removeLast();
    return names;
}

QStringList issuedExactNames()
{
    QStringList names;
    for (const char *caption : kIssuedExactCaptions)
        names.append(QString::fromUtf8(caption));
    return names;
}

// ---- received

QueryBuilder receivedQuery(const ReceivedFilter &filter, const shell::OfficeList &queryOffices)
{
    // The selected fields follow receivedColumns. Because the joins are inner, a received range
    // without a matching taxpayer, kind or office row does not appear.
    QueryBuilder query(
        QStringLiteral("c.pzhm,a.qy_id,a.dwmc,b.fplxmc,c.fpdm,c.fpqh,c.fpzh,c.lrfs,c.lrrq"),
        QStringLiteral("from dy_kpdw a,bm_fplx b,fp_fplr c,dy_swjg d where a.qy_id=c.qy_id and "
                       "b.fplxbm=c.fplxbm and a.swjgbm=d.swjgbm and c.lrrq>=:rq1 and "
                       "c.lrrq<=:rq2"));
    bindRange(query, filter.from, shell::EndOfDay(filter.to));
    addCondition(query, kReceivedConditions, filter.condition);
    addKind(query, " and b.fplxmc=:lxmc", filter.kindName);
    addOffice(query, filter.office, queryOffices);
    return query;
}

// Gives the bare sort field without "order by"; its alias must exist in receivedQuery's from
// clause.
QString receivedOrder()
{
    return QStringLiteral("a.qy_id");
}

QList<GridColumn> receivedColumns()
{
    // Adds the last two fields of the select list, c.lrfs and c.lrrq, behind the seven shared
    // columns.
    return rangeColumns("单据号") << pieces("领入份数", "c.lrfs")
                                  << gridColumn("领入日期", 140, Kind::DateTime);
}

// ---- stock

QueryBuilder stockQuery(const StockFilter &filter, const shell::OfficeList &queryOffices)
{
    // Rolls with nothing left are excluded by a.kcfs>0 before any chosen condition is added. Here
    // a is the roll and b the taxpayer, unlike in receivedQuery.
    QueryBuilder query(
        QStringLiteral("a.pzhm,a.qy_id,b.dwmc,c.fplxmc,a.fpdm,a.fpqh,a.fpzh,a.kcfs,a.lrrq,a.fpdqhm,a.fpzt"),
        QStringLiteral("from fp_fpkc a,dy_kpdw b,bm_fplx c,dy_swjg d where a.qy_id=b.qy_id and "
                       "a.fplxbm=c.fplxbm and b.swjgbm=d.swjgbm and a.lrrq>=:rq1 and a.lrrq<=:rq2 and "
                       "a.kcfs>0"));
    bindRange(query, filter.from, shell::EndOfDay50(filter.to));
    addCondition(query, kStockConditions, filter.condition);
    // Each row holds a condition text, its parameter name and the state code to bind.
    static const char *const states[][3] = {{" and a.fpzt=:zt", "zt", "00"},
                                            {" and a.fpzt=:zt1", "zt1", "01"},
                                            {" and a.fpzt=:zt2", "zt2", "02"}};
    // State 0 means no restriction, so the table starts at state 1: state 2 reads states[1] and
    // binds "01" to zt1. Values outside 1 to 3 add nothing.
    if (filter.state >= 1 && filter.state <= 3) {
        const auto &s = states[filter.state - 1];
        query.add(QString::fromLatin1(s[0]), {{QString::fromLatin1(s[1]), QString::fromLatin1(s[2])}});
    }
    addKind(query, " and c.fplxmc=:lxmc", filter.kindName);
    addOffice(query, filter.office, queryOffices);
    return query;
}

QString stockOrder()
{
    return QStringLiteral("a.qy_id");
}

QList<GridColumn> stockColumns()
{
    // The four columns after the shared seven follow a.kcfs, a.lrrq, a.fpdqhm and a.fpzt in the
    // select list.
    return rangeColumns("票据单号") << pieces("库存份数", "a.kcfs")
                                    << gridColumn("领入日期", 140, Kind::DateTime)
                                    << gridColumn("当前号码", 80) << gridColumn("状态", 50);
}

// ---- issued

QString invoiceKindCode(DbSession &db, const QString &kindName)
{
    QSqlQuery row = db.exec(QStringLiteral("select fplxbm from bm_fplx where fplxmc=:mc"),
                            {{QStringLiteral("mc"), DbSession::keyText(kindName)}});
    // Trimmed because issuedQuery compares the code with kSaleKind exactly, and padding from a
    // fixed-width field would make "361" differ. The first row counts if several share the name.
    return row.next() ? row.value(0).toString().trimmed() : QString();
}

// Names without aliases, in the order issuedQuery selects them. Position 3 is fkdw, which
// kIssuedPayerColumn relies on. The flag must agree with the kind code given to the query, since
// sfdh is selected only for the sale kind.
QStringList issuedFields(bool withAgreement)
{
    QStringList fields{QStringLiteral("qy_id"), QStringLiteral("skdwmc"), QStringLiteral("skdwswdjzh"),
                       QStringLiteral("fkdw"),  QStringLiteral("fplxmc"), QStringLiteral("fpdm"),
                       QStringLiteral("fphm"),  QStringLiteral("jdph"),   QStringLiteral("kpje"),
                       QStringLiteral("kprq"),  QStringLiteral("skzzh"),  QStringLiteral("skfwh")};
    if (withAgreement)
        fields.append(QStringLiteral("sfdh"));
    return fields;
}

QueryBuilder issuedQuery(const IssuedFilter &filter, const shell::OfficeList &queryOffices)
{
    // The code decides the shape of the statement only; the rows are restricted by kindName
    // further down. A caller therefore has to set both from the same choice.
    const bool sale = filter.kindCode == kSaleKind;
    QString columns =
        QStringLiteral("a.qy_id,a.skdwmc,a.skdwswdjzh,a.fkdw,b.fplxmc,a.fpdm,a.fphm,a.jdph,a.kpje,"
                       "a.kprq,a.skzzh,a.skfwh");
    QString from = QStringLiteral("from fp_fptkzb a,bm_fplx b,dy_kpdw c,dy_swjg d");
    QString where = QStringLiteral(" where a.fplxbm=b.fplxbm and a.qy_id=c.qy_id and c.swjgbm=d.swjgbm");
    // The extra table is joined for the sale kind alone. As an inner join on a.fwdh=e.wdh, it
    // would drop invoices of other kinds that have no matching row.
    if (sale) {
        columns += QStringLiteral(",e.sfdh");
        from += QStringLiteral(",dy_xxbdc e");
        where += QStringLiteral(" and a.fwdh=e.wdh");
    }
    // The state code "01" is bound at construction, so it applies whatever conditions follow.
    QueryBuilder query(columns,
                       from + where + QStringLiteral(" and a.kprq>=:rq1 and a.kprq<=:rq2 and a.fpztbj=:zt"),
                       {{QStringLiteral("zt"), QStringLiteral("01")}});
    bindRange(query, filter.from, shell::EndOfDay50(filter.to));

    // The payer is not searched without the query right, whatever index the caller passes.
    if (filter.canQuery || filter.fuzzy.index != 1)
        addCondition(query, kIssuedFuzzy, filter.fuzzy);
    // At most one exact condition applies, and it combines with the fuzzy one through "and".
    switch (filter.exact.index) {
    case 0:
        query.add(QStringLiteral(" and a.qy_id=:qyid"),
                  {{QStringLiteral("qyid"), DbSession::keyText(filter.exact.text)}});
        break;
    case 1:
        query.add(QStringLiteral(" and a.fphm=:hm"),
                  {{QStringLiteral("hm"), DbSession::keyText(filter.exact.text)}});
        break;
    // The amount is taken from filter.amount, not from exact.text, so the caller must have
    // converted the text first. It is rounded to cents before the comparison.
    case kIssuedAmountCondition:
        query.add(QString::fromLatin1(kAmountConditions[int(filter.relation)]),
                  {{QStringLiteral("je"), shell::roundToCents(filter.amount)}});
        break;
    case 3:
        // Without the sale join there is no alias e, and a condition on e.sfdh would make the
        // statement invalid. The choice is ignored for other kinds.
        if (sale)
            query.add(QStringLiteral(" and e.sfdh=:sfdh"),
                      {{QStringLiteral("sfdh"), DbSession::keyText(filter.exact.text)}});
        break;
    default:
        break;
    }
    if (!filter.kindName.isEmpty())
        query.add(QStringLiteral(" and b.fplxmc=:fplxmc"),
                  {{QStringLiteral("fplxmc"), DbSession::keyText(filter.kindName)}});
    // Binds the office name as :swjgmc in this statement instead of the default :mc.
    addOffice(query, filter.office, queryOffices, "swjgmc");
    return query;
}

QString issuedOrder()
{
    return QStringLiteral("a.kprq");
}

QList<GridColumn> issuedColumns(bool withAgreement)
{
    // The order is that of issuedQuery's select list and of issuedFields, with the payer at
    // position 3. The amount footer sums a.kpje, so it depends on the alias a.
    QList<GridColumn> columns{label(gridColumn("纳税人识别号:", 130)),
                              count(gridColumn("收款单位", 200)),
                              gridColumn("登记证号", 130),
                              gridColumn("付款单位", 180),
                              gridColumn("发票类型", 140),
                              gridColumn("发票代码", 110),
                              gridColumn("发票号码", 80),
                              gridColumn("机打票号", 70),
                              gridColumn("开票金额", 100, Kind::Number, Footer::Sum, "a.kpje"),
                              gridColumn("开票日期", 140, Kind::DateTime),
                              gridColumn("税控装置号", 110),
                              gridColumn("税控防伪号", 110)};
    // Must get the same flag as issuedFields, and the query must be for the sale kind; otherwise
    // the thirteenth heading has no field behind it.
    if (withAgreement)
        columns.append(gridColumn("协议号码", 110));
    return columns;
}

// ---- voided

QueryBuilder voidedQuery(const VoidedFilter &filter, const shell::OfficeList &queryOffices)
{
    // Here c is joined only to reach the taxpayer's office; the name shown is a.kpdwmc from the
    // voided row itself.
    QueryBuilder query(
        QStringLiteral("a.qy_id,a.kpdwmc,b.fplxmc,a.fpdm,a.fphm,a.kpje,a.zfrq,a.zfbz"),
        QStringLiteral("from fp_fptkzf a,bm_fplx b,dy_kpdw c,dy_swjg d where a.fplxbm=b.fplxbm "
                       "and a.qy_id=c.qy_id and c.swjgbm=d.swjgbm and a.zfrq>=:rq1 and "
                       "a.zfrq<=:rq2"));
    bindRange(query, filter.from, shell::EndOfDay50(filter.to));
    addCondition(query, kVoidedConditions, filter.condition);
    // amountText only shows that something was typed; the bound value is filter.amount. With Equal
    // and an amount of 100 the added text is " and a.kpje=:je" with je as 100.
    if (filter.relation && !filter.amountText.isEmpty())
        query.add(QString::fromLatin1(kAmountConditions[int(*filter.relation)]),
                  {{QStringLiteral("je"), shell::roundToCents(filter.amount)}});
    addKind(query, " and b.fplxmc=:lxmc", filter.kindName);
    addOffice(query, filter.office, queryOffices);
    return query;
}

QString voidedOrder()
{
    return QStringLiteral("a.qy_id");
}

QList<GridColumn> voidedColumns()
{
    // Follows the eight fields of voidedQuery. The amount has no footer sum here, unlike in the
    // issued list.
    return {label(gridColumn("纳税人识别号", 130)),
            count(gridColumn("开票单位", 200)),
            gridColumn("发票类型", 140),
            gridColumn("发票代码", 110),
            gridColumn("发票号码", 80),
            gridColumn("开票金额", 100, Kind::Number),
            gridColumn("作废日期", 140, Kind::DateTime),
            gridColumn("作废原因", 120)};
}

// ---- surrendered

QueryBuilder surrenderedQuery(const SurrenderedFilter &filter)
{
    // dy_swjg is not joined, so addOffice cannot be used on this statement: its conditions refer
    // to the alias d.
    QueryBuilder query(
        QStringLiteral("a.qy_id,b.dwmc,c.fplxmc,a.tkdh,a.fpdm,a.fpqh,a.fpzh,a.tkfs,a.tkrq,a.bz"),
        QStringLiteral("from fp_fpjx a,dy_kpdw b,bm_fplx c where a.qy_id=b.qy_id and "
                       "a.fplxbm=c.fplxbm and a.tkrq>=:rq1 and a.tkrq<=:rq2"));
    bindRange(query, filter.from, shell::EndOfDay50(filter.to));
    addCondition(query, kSurrenderedConditions, filter.condition);
    // A number alone does not identify an invoice, so it is used only together with its code. The
    // names fpdm, hm1 and hm2 do not occur in kSurrenderedConditions, so both conditions can apply
    // at once.
    if (!filter.invoiceCode.isEmpty() && !filter.invoiceNumber.isEmpty()) {
        const QString number = DbSession::keyText(filter.invoiceNumber);
        query.add(QStringLiteral(" and a.fpdm=:fpdm and a.fpqh<=:hm1 and a.fpzh>=:hm2"),
                  {{QStringLiteral("fpdm"), DbSession::keyText(filter.invoiceCode)},
                   {QStringLiteral("hm1"), number},
                   {QStringLiteral("hm2"), number}});
    }
    addKind(query, " and c.fplxmc=:lxmc", filter.kindName);
    return query;
}

QString surrenderedOrder()
{
    // Listed by surrender date, so the same conditions always show the same order.
    return QStringLiteral("a.tkrq");
}

QList<GridColumn> surrenderedColumns()
{
    // Follows the ten fields of surrenderedQuery, where the return slip number a.tkdh comes
    // fourth, ahead of the invoice code.
    return {label(gridColumn("纳税人识别号", 130)),
            count(gridColumn("单位名称", 200)),
            gridColumn("发票类型", 140),
            gridColumn("退库单号", 110),
            gridColumn("发票代码", 110),
            gridColumn("发票起号", 80),
            gridColumn("发票止号", 80),
            pieces("退库份数"),
            gridColumn("退库日期", 140, Kind::DateTime),
            gridColumn("退库原因", 120)};
}

} // namespace invoices
