/*
 * Reads one issued invoice from the database and turns it into the named values of its printout.
 * readSingleInvoice finds the invoice kind, picks a layout, presets all its variables to empty and
 * lets the reader of that layout fill them. buildSingleInvoiceDocument then loads a template,
 * publishes the values through the shared ReportVariables and builds the document, so the reading
 * has to come first. An invoice of an unsupported kind gets the layout None and no variables.
 */
#include "invoices/SingleInvoice.h"

#include "platform/db/DbSession.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportVariables.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>
#include <iterator>

namespace invoices {

namespace {

using platform::DbSession;

const QString kMoney = QStringLiteral("#.00");
const QString kChineseDate = QStringLiteral("yyyy年MM月dd日");
// The slot counts go with the variable names below: the construction form has one named line plus
// xm2 to xm4, the service form xm1 to xm3. Raising a count also needs new names in the list and
// places in the template.
constexpr int kConstructionLines = 4;
constexpr int kServiceLines = 3;

// The names must match the placeholders of the template and the keys the reader sets. A key
// missing here would not exist at all when the invoice is not found, instead of being blank.
const char *const kConstructionNames[] = {
    "fpdm", "fphm", "jddm",  "jdhm",     "kprq",  "gcmc",  "dxje",     "xxje",  "bz",   "wszh", "skzzh",
    "jsfs", "kpr",  "fkfmc", "fkf_sfzh", "sfzcb", "skfmc", "skf_sfzh", "sffcb", "swjg", "gcbh", "jsxm",
    "jsje", "xm2",  "je2",   "xm3",      "je3",   "xm4",   "je4",      "skm",   "jqbh"};
const char *const kRealEstateNames[] = {
    "skfmc", "skf_sfzh", "fkfmc", "fkf_sfzh", "sfzh",  "xxbdcbh", "xxbdcmc", "xxbdc_mph", "mph",  "jzmj",
    "dlmj",  "dj",       "kxxz",  "je",       "xxje",  "dxje",    "bz",      "jddm",      "fpdm", "jdhm",
    "fphm",  "jqhm",     "kprq",  "zje",      "yysje", "bcss",    "yqje",    "bztj",      "kpr",  "zgswjg"};
const char *const kServiceNames[] = {"hy",  "fpdm", "fphm", "skdwdm", "skdwmc", "fkdwmc", "xm1",
                                     "dw1", "sl1",  "dj1",  "je1",    "xm2",    "dw2",    "sl2",
                                     "dj2", "je2",  "xm3",  "dw3",    "sl3",    "dj3",    "je3",
                                     "bz",  "dxje", "xxje", "skzzh",  "skfwh",  "kprq",   "kpr"};

QStringList namesOf(const char *const *names, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QString::fromLatin1(names[i]));
    return out;
}

// Presetting each name makes a field that the reader skips print as blank. It also lets a later
// document overwrite what an earlier one left in the shared variables. The layout None gives an
// empty map.
QVariantMap emptyVariables(SingleInvoiceLayout layout)
{
    QVariantMap out;
    for (const QString &name : singleInvoiceVariableNames(layout))
        out.insert(name, QString());
    return out;
}

QString money(double value)
{
    return platform::formatNumber(value, kMoney);
}

// For 5 March 2024 this gives 2024年03月05日; a value that is not a valid date-time gives an empty
// text.
QString chineseDate(const QVariant &stored)
{
    const QDateTime when = DbSession::toDateTime(stored);
    return when.isValid() ? when.date().toString(kChineseDate) : QString();
}

// The machine-print number as the invoice carries it; empty when it has none.
QString wholeNumber(const QVariant &stored)
{
    // Null is tested first because its conversion to a number would give 0, and the form would
    // print a 0.
    return stored.isNull() ? QString() : QString::number(stored.toLongLong());
}

// One map serves the statements that look up an invoice by issuer, code and number; they must keep
// these three placeholder names.
QVariantMap binds(const QString &taxpayerId, const QString &code, const QString &number)
{
    return {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
            {QStringLiteral("fpdm"), DbSession::keyText(code)},
            {QStringLiteral("fphm"), DbSession::keyText(number)}};
}

// Both texts stay empty when no office is found; twoLines then still returns its line break.
struct Office
{
    QString name;
    QString code;
    // The name above the code, as the printouts show the issuing office.
    QString twoLines() const { return name + QStringLiteral("\n\r") + code; }
};

// Goes from the taxpayer's unit to the office it belongs to. A missing row is no error here and
// leaves an empty Office.
Office taxpayerOffice(DbSession &db, const QString &taxpayerId)
{
    Office office;
    QSqlQuery q = db.exec(QStringLiteral("select b.swjgmc,b.swjgbm from dy_kpdw a,dy_swjg b"
                                         " where a.swjgbm=b.swjgbm and a.qy_id=:qyid"),
                          {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}});
    if (q.next()) {
        office.name = q.value(0).toString();
        office.code = q.value(1).toString();
    }
    return office;
}

// The comparison is exact, so the caller trims the stored kind first. Kinds not listed give None,
// and nothing is read for them.
SingleInvoiceLayout layoutOfKind(const QString &kind)
{
    if (kind == QLatin1String("261"))
        return SingleInvoiceLayout::Construction;
    if (kind == QLatin1String("361"))
        return SingleInvoiceLayout::RealEstate;
    if (kind == QLatin1String("400"))
        return SingleInvoiceLayout::ServiceTrade;
    return SingleInvoiceLayout::None;
}

// Reads the head of the invoice first and then its lines by the document key found there. Without
// a head row the head variables keep their empty presets, but the line amounts are still set, to
// 0.
void readConstruction(DbSession &db, const QVariantMap &keys, const QString &code, const QString &number,
                      const Office &office, QVariantMap &v)
{
    // The inner joins need a construction record, an operator and a project; if one is missing,
    // the head counts as not found. Fields are read by position below, so the select order must
    // not change alone.
    QSqlQuery q = db.exec(
        QStringLiteral("select a.kprq,a.jdph,a.skzzh,a.kpje,a.kpjedx,a.bz1,b.gcmc,b.jsfs,c.czymc,a.kpwdh,"
                       "d.fkdw,d.fkdwdm,d.zcbr,d.skdw,d.skdwdm,d.fcbr,d.gcxmbm"
                       " from fp_fptkzb a,fp_jzazfp b,dy_czy c,dy_jzazgc d"
                       " where a.kpwdh=b.wdh and a.czybm=c.czybm and a.fwdh=d.wdh"
                       " and a.qy_id=:qyid and a.fpdm=:fpdm and a.fphm=:fphm order by a.kpwdh"),
        keys);
    QString documentKey;
    if (q.next()) {
        // These helpers read the row q stands on, so they may be used only while that row is
        // current.
        auto text = [&q](int column) {
            return q.value(column).toString();
        };
        auto trimmed = [&q](int column) {
            return q.value(column).toString().trimmed();
        };
        // A trimmed "1" gives 是; null, empty and other values give 否.
        auto yesNo = [&q](int column) {
            return q.value(column).toString().trimmed() == QLatin1String("1") ? QStringLiteral("是")
                                                                              : QStringLiteral("否");
        };
        v[QStringLiteral("fpdm")] = code;
        v[QStringLiteral("fphm")] = number;
        v[QStringLiteral("jddm")] = number;
        v[QStringLiteral("jdhm")] = wholeNumber(q.value(1));
        v[QStringLiteral("kprq")] = chineseDate(q.value(0));
        v[QStringLiteral("gcmc")] = trimmed(6);
        v[QStringLiteral("dxje")] = trimmed(4);
        // Handed over as a number, whereas the real-estate and service forms get this variable as
        // formatted text.
        v[QStringLiteral("xxje")] = q.value(3).toDouble();
        v[QStringLiteral("bz")] = text(5);
        v[QStringLiteral("wszh")] = trimmed(5);
        v[QStringLiteral("skzzh")] = text(2);
        // The caption is part of the value, so it prints even when the settlement method is blank.
        v[QStringLiteral("jsfs")] = QStringLiteral("结算方式：") + trimmed(7);
        v[QStringLiteral("kpr")] = trimmed(8);
        v[QStringLiteral("fkfmc")] = trimmed(10);
        v[QStringLiteral("fkf_sfzh")] = trimmed(11);
        v[QStringLiteral("sfzcb")] = yesNo(12);
        v[QStringLiteral("skfmc")] = trimmed(13);
        v[QStringLiteral("skf_sfzh")] = trimmed(14);
        v[QStringLiteral("sffcb")] = yesNo(15);
        v[QStringLiteral("swjg")] = office.twoLines();
        v[QStringLiteral("gcbh")] = trimmed(16);
        documentKey = text(9);
    }

    // Four line slots, filled in line-number order; an invoice with more lines shows four.
    QStringList items(kConstructionLines);
    // Slots without a line keep an empty item and the amount 0.
    QList<double> amounts(kConstructionLines, 0.0);
    if (!documentKey.isEmpty()) {
        QSqlQuery lines =
            db.exec(QStringLiteral("select kpxm,kpje from fp_fptkmx where kpwdh=:wdh order by wdxh"),
                    {{QStringLiteral("wdh"), documentKey}});
        // Slots fill by sequence and not by the stored line number: lines numbered 1 and 3 take
        // the first and second slots. The slot test stands before next(), so a fifth line is not
        // fetched.
        for (int slot = 0; slot < kConstructionLines && lines.next(); ++slot) {
            items[slot] = lines.value(0).toString();
            amounts[slot] = lines.value(1).toDouble();
        }
    }
    // The first line has names of its own on this form; the remaining ones are numbered from 2.
    v[QStringLiteral("jsxm")] = items[0];
    v[QStringLiteral("jsje")] = amounts[0];
    for (int slot = 1; slot < kConstructionLines; ++slot) {
        // Slots count from 0 and the names from 1, so slot 1 fills xm2 and slot 3 fills xm4.
        v[QStringLiteral("xm%1").arg(slot + 1)] = items[slot];
        v[QStringLiteral("je%1").arg(slot + 1)] = amounts[slot];
    }
    v[QStringLiteral("skm")] = QString();
    v[QStringLiteral("jqbh")] = QString();
}

void readRealEstate(DbSession &db, const QVariantMap &keys, const QString &code, const QString &number,
                    const Office &office, QVariantMap &v)
{
    // The agreement the invoice belongs to, of the developer that issued it.
    double floorArea = 0;
    double totalPrice = 0;
    double unitPrice = 0;
    double received = 0;
    QSqlQuery agreement =
        db.exec(QStringLiteral("select a.jzzmj,a.fwzj,a.dj,a.ysje from dy_xxbdc a,fp_fptkzb b"
                               " where a.wdh=b.fwdh and a.qy_id=:qyid and b.fpdm=:fpdm"
                               " and b.fphm=:fphm order by a.wdh"),
                keys);
    // If no agreement is found, the four figures stay 0, and so does the outstanding sum computed
    // from them.
    if (agreement.next()) {
        floorArea = agreement.value(0).toDouble();
        totalPrice = agreement.value(1).toDouble();
        unitPrice = agreement.value(2).toDouble();
        received = agreement.value(3).toDouble();
    }

    // The invoice with its first line (by line number), the agreement and the issuer.
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "select a.skdwmc,a.skdwswdjzh,a.fkdw,a.kprq,b.kpxm,a.kpje,a.kpjedx,a.bz1,a.jdph,a.skzzh,"
                    "c.zjhm,c.xqmc,c.lh,c.sh,c.sfdh,d.czymc"
                    " from fp_fptkzb a,fp_fptkmx b,dy_xxbdc c,dy_czy d"
                    " where a.kpwdh=b.kpwdh and a.fwdh=c.wdh and a.czybm=d.czybm"
                    " and a.qy_id=:qyid and a.fpdm=:fpdm and a.fphm=:fphm order by b.wdxh"),
                keys);
    // The code and number are set further down, so without an invoice row even they stay blank.
    if (!q.next())
        return;
    auto text = [&q](int column) {
        return q.value(column).toString();
    };
    const double amount = q.value(5).toDouble();
    const QString item = text(4);
    // Compared in whole cents: a price received in full owes nothing, however the sums round.
    const qint64 outstandingCents = std::llround(totalPrice * 100.0) - std::llround(received * 100.0);
    // Either an open balance or a presale payment rules out the title deed. With a price of
    // 500000.00 and 499999.99 received, 1 cent is open and the refusal prints; with the full price
    // received, it prints only for a presale payment.
    const bool noTitleDeed = outstandingCents > 0 || item.trimmed() == QLatin1String("预售款");

    v[QStringLiteral("skfmc")] = text(0);
    v[QStringLiteral("skf_sfzh")] = text(1);
    v[QStringLiteral("fkfmc")] = text(2);
    v[QStringLiteral("fkf_sfzh")] = text(10);
    v[QStringLiteral("sfzh")] = text(10);
    v[QStringLiteral("xxbdcbh")] = text(14);
    v[QStringLiteral("xxbdcmc")] = text(11);
    // The form has two versions of the house number: building 3 and room 502 give 3幢502# here and
    // 3幢502室 in mph, which is also trimmed.
    v[QStringLiteral("xxbdc_mph")] = text(12) + QStringLiteral("幢") + text(13) + QStringLiteral("#");
    v[QStringLiteral("mph")] =
        text(12).trimmed() + QStringLiteral("幢") + text(13).trimmed() + QStringLiteral("室");
    v[QStringLiteral("jzmj")] = money(floorArea);
    v[QStringLiteral("dlmj")] = QString();
    v[QStringLiteral("dj")] = money(unitPrice);
    v[QStringLiteral("kxxz")] = item;
    v[QStringLiteral("je")] = money(amount);
    v[QStringLiteral("xxje")] = money(amount);
    v[QStringLiteral("dxje")] = text(6);
    v[QStringLiteral("bz")] = text(7);
    v[QStringLiteral("jddm")] = number;
    v[QStringLiteral("fpdm")] = code;
    v[QStringLiteral("jdhm")] = wholeNumber(q.value(8));
    v[QStringLiteral("fphm")] = number;
    v[QStringLiteral("jqhm")] = text(9);
    v[QStringLiteral("kprq")] = chineseDate(q.value(3));
    v[QStringLiteral("zje")] = money(totalPrice);
    // Takes this invoice out of the sum received: with 300000 received and 100000 on this invoice,
    // 200000 is shown as paid before.
    v[QStringLiteral("yysje")] = money(received - amount);
    v[QStringLiteral("bcss")] = money(amount);
    // Dividing by 100.0 and not by 100 keeps the cents: 12345 becomes 123.45. The result is
    // negative when more was received than the price.
    v[QStringLiteral("yqje")] = money(outstandingCents / 100.0);
    v[QStringLiteral("bztj")] =
        noTitleDeed ? QStringLiteral("【此票不能办证】") : QStringLiteral("【凭此票办证】");
    v[QStringLiteral("kpr")] = text(15);
    v[QStringLiteral("zgswjg")] = office.twoLines();
}

// Quantities and unit prices print as the numbers they are; a zero price (printed ".000" on the
// old forms) prints as nothing.
QString quantityText(const QVariant &stored)
{
    // Null prints as nothing, while a stored zero passes through as a number; readServiceTrade
    // blanks a zero price itself.
    return stored.isNull() ? QString() : platform::formatReportValue(stored.toDouble());
}

// Reads the head, sets the fixed texts, then places the lines in the slots their numbers name. No
// office is needed, as this form has no variable for it.
void readServiceTrade(DbSession &db, const QVariantMap &keys, const QString &code, const QString &number,
                      QVariantMap &v)
{
    QSqlQuery q = db.exec(QStringLiteral("select a.kpwdh,a.skdwmc,a.fkdw,a.skdwswdjzh,a.skzzh,a.skfwh,a.kprq,"
                                         "a.kpje,a.kpjedx,a.bz1,b.czymc from fp_fptkzb a,dy_czy b"
                                         " where a.czybm=b.czybm and a.qy_id=:qyid and a.fpdm=:fpdm"
                                         " and a.fphm=:fphm order by a.kpwdh"),
                          keys);
    QString documentKey;
    if (q.next()) {
        auto text = [&q](int column) {
            return q.value(column).toString();
        };
        documentKey = text(0);
        v[QStringLiteral("skdwmc")] = text(1);
        v[QStringLiteral("fkdwmc")] = text(2);
        v[QStringLiteral("skdwdm")] = text(3);
        v[QStringLiteral("skzzh")] = text(4);
        v[QStringLiteral("skfwh")] = text(5);
        const QDateTime when = DbSession::toDateTime(q.value(6));
        // An invalid date leaves the preset blank. Month and day print without leading zeros, so 5
        // March 2024 becomes 2024.3.5.
        if (when.isValid()) {
            const QDate date = when.date();
            v[QStringLiteral("kprq")] =
                QStringLiteral("%1.%2.%3").arg(date.year()).arg(date.month()).arg(date.day());
        }
        // Always two decimals and the unit: 1234.5 prints as 1234.50元.
        v[QStringLiteral("xxje")] = QString::number(q.value(7).toDouble(), 'f', 2) + QStringLiteral("元");
        v[QStringLiteral("dxje")] = text(8);
        v[QStringLiteral("bz")] = text(9);
        v[QStringLiteral("kpr")] = text(10);
    }
    // Set outside the head block, so the trade, code and number appear even when the head query
    // finds no row, for instance because the operator is missing.
    v[QStringLiteral("hy")] = QStringLiteral("社会服务业");
    v[QStringLiteral("fpdm")] = code;
    v[QStringLiteral("fphm")] = number;

    if (documentKey.isEmpty())
        return;
    QSqlQuery lines = db.exec(
        QStringLiteral("select wdxh,kpxm,kpje,xm1,sl1,sl2 from fp_fptkmx where kpwdh=:wdh order by wdxh"),
        {{QStringLiteral("wdh"), documentKey}});
    while (lines.next()) {
        const int slot = lines.value(0).toInt();
        if (slot < 1 || slot > kServiceLines)
            continue;
        // A null price would also convert to 0, so it is excluded here and left to quantityText.
        // The unit is taken from xm1, the quantity from sl1 and the price from sl2.
        const bool zeroPrice = !lines.value(5).isNull() && lines.value(5).toDouble() == 0.0;
        v[QStringLiteral("xm%1").arg(slot)] = lines.value(1).toString();
        v[QStringLiteral("dw%1").arg(slot)] = lines.value(3).toString();
        v[QStringLiteral("sl%1").arg(slot)] = quantityText(lines.value(4));
        v[QStringLiteral("dj%1").arg(slot)] = zeroPrice ? QString() : quantityText(lines.value(5));
        v[QStringLiteral("je%1").arg(slot)] = money(lines.value(2).toDouble());
    }
}

// The [name] placeholders of a template's texts, without the page numbers the engine fills.
QStringList placeholdersOf(const platform::ReportTemplate &layout)
{
    // Matches a bracketed name that contains no further bracket. A text "[fpdm] [PAGE]" yields
    // just fpdm, and a name used twice is listed once.
    static const QRegularExpression placeholder(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QStringList names;
    for (const platform::ReportBand *band : {&layout.header(), &layout.footer()}) {
        for (const platform::ReportItem &item : band->items) {
            auto it = placeholder.globalMatch(item.text);
            while (it.hasNext()) {
                const QString name = it.next().captured(1);
                if (name != QLatin1String("PAGE") && name != QLatin1String("PAGES") && !names.contains(name))
                    names.append(name);
            }
        }
    }
    return names;
}

} // namespace

// Returns a bare file name, so the caller must add the folder before passing it to
// buildSingleInvoiceDocument. None gives an empty text.
QString singleInvoiceTemplate(SingleInvoiceLayout layout)
{
    switch (layout) {
    case SingleInvoiceLayout::Construction:
        return QStringLiteral("dpcx_jzaz.rmf");
    case SingleInvoiceLayout::RealEstate:
        return QStringLiteral("dpcx_xxbdc.rmf");
    case SingleInvoiceLayout::ServiceTrade:
        return QStringLiteral("dpcx_fwy.rmf");
    case SingleInvoiceLayout::None:
        break;
    }
    return QString();
}

// The lengths come from the arrays themselves, so a name can be added to a list without changing a
// count.
QStringList singleInvoiceVariableNames(SingleInvoiceLayout layout)
{
    switch (layout) {
    case SingleInvoiceLayout::Construction:
        return namesOf(kConstructionNames, int(std::size(kConstructionNames)));
    case SingleInvoiceLayout::RealEstate:
        return namesOf(kRealEstateNames, int(std::size(kRealEstateNames)));
    case SingleInvoiceLayout::ServiceTrade:
        return namesOf(kServiceNames, int(std::size(kServiceNames)));
    case SingleInvoiceLayout::None:
        break;
    }
    return {};
}

// The kind is read before anything else of the invoice, since it decides which tables are joined.
// An invoice that is not found has an empty kind and ends as None.
SingleInvoice readSingleInvoice(platform::DbSession &db, const QString &taxpayerId, const QString &code,
                                const QString &number)
{
    SingleInvoice out;
    const Office office = taxpayerOffice(db, taxpayerId);
    const QVariantMap keys = binds(taxpayerId, code, number);
    const QString kind =
        db.scalar(
              QStringLiteral("select fplxbm from fp_fptkzb where qy_id=:qyid and fpdm=:fpdm and fphm=:fphm"),
              keys)
            .toString()
            .trimmed();
    out.layout = layoutOfKind(kind);
    // A service-trade invoice is shown only when both its code and number were handed over.
    if (out.layout == SingleInvoiceLayout::ServiceTrade && (code.isEmpty() || number.isEmpty()))
        out.layout = SingleInvoiceLayout::None;
    // The presets must be in place before the reader runs; assigned afterwards, they would wipe
    // what it read.
    out.variables = emptyVariables(out.layout);
    switch (out.layout) {
    case SingleInvoiceLayout::Construction:
        readConstruction(db, keys, code, number, office, out.variables);
        break;
    case SingleInvoiceLayout::RealEstate:
        readRealEstate(db, keys, code, number, office, out.variables);
        break;
    case SingleInvoiceLayout::ServiceTrade:
        readServiceTrade(db, keys, code, number, out.variables);
        break;
    case SingleInvoiceLayout::None:
        break;
    }
    return out;
}

platform::ReportDocument buildSingleInvoiceDocument(const QString &templatePath, const QVariantMap &variables,
                                                    QString *error)
{
    platform::ReportTemplate layout;
    // A missing file does not touch the error text; the template just stays in its default state.
    if (QFileInfo::exists(templatePath))
        layout = platform::ReportTemplate::load(templatePath, error);
    // The report variables outlive a document. Placeholders that the map does not cover are
    // therefore blanked, or they could print values left by an earlier report.
    for (const QString &name : placeholdersOf(layout)) {
        if (!variables.contains(name))
            platform::ReportVariables::set(name, QString());
    }
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        platform::ReportVariables::set(it.key(), it.value());
    // The variables have been set by now, even when no usable template was loaded and an empty
    // document is returned.
    if (!layout.isValid())
        return platform::ReportDocument();
    return platform::ReportDocument(layout);
}

} // namespace invoices
