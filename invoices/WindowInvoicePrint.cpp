/*
 * Prepares a window invoice for printing and finds invoices that may be reprinted. For a printout,
 * readWindowInvoicePrintout turns the stored invoice into a map of named variables, and
 * buildWindowInvoiceDocument publishes that map to the report variables before it loads the
 * layout. The map holds the full set of names, with blanks or zeros where there is no data,
 * because the report variables outlive a single printout. For a reprint, the typed number is
 * padded first and then looked up together with the code.
 */
#include "invoices/WindowInvoicePrint.h"

#include "platform/db/DbSession.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportVariables.h"
#include "shell/ConsoleSettings.h"
#include "shell/ReportTemplateFile.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace invoices {

namespace {

using platform::DbSession;

constexpr int kPrintedLines = 4;
constexpr int kCodeLength = 12;
constexpr int kNumberLength = 8;

const QString kDateFormat = QStringLiteral("yyyy年MM月dd日");

// The header variables, in the order the printout sets them; the line slots follow.
const char *const kHeaderNames[] = {"swdjh", "skdw", "fkdw",   "gcmc",  "jgrq", "gclb",
                                    "jzmj",  "cjdw", "khyhzh", "dxje",  "xxje", "bz",
                                    "jdph",  "kprq", "skzzh",  "skfwh", "kpr",  "dx"};

// A null or unreadable date prints as empty text, and 5 March 2024 prints as 2024年03月05日.
QString dateText(const QVariant &stored)
{
    const QDateTime when = DbSession::toDateTime(stored);
    return when.isValid() ? when.date().toString(kDateFormat) : QString();
}

// The floor area is kept as the operator typed it; it prints as a number when it is one.
QVariant numberOrText(const QVariant &stored)
{
    // "120.50" becomes the number 120.5, while "约120" stays text. An empty value fails the
    // conversion as well and so prints blank, not as 0.
    const QString text = stored.toString().trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QVariant(value) : QVariant(text);
}

} // namespace

// The line slots come in pairs after the header names: xm1, je1, xm2, je2 and so on up to je4.
// readWindowInvoicePrintout fills the same names from the same constants.
QStringList windowInvoiceVariableNames()
{
    QStringList names;
    for (const char *name : kHeaderNames)
        names.append(QString::fromLatin1(name));
    for (int i = 1; i <= kPrintedLines; ++i) {
        names.append(QStringLiteral("xm%1").arg(i));
        names.append(QStringLiteral("je%1").arg(i));
    }
    return names;
}

QString smsCheckNumber(const shell::ConsoleSettings &settings)
{
    return settings.installation.value(QStringLiteral("invoices"), QStringLiteral("SmsCheckNumber"));
}

WindowInvoicePrintout readWindowInvoicePrintout(platform::DbSession &db, const QString &windowUnit,
                                                const QString &code, const QString &number,
                                                const QString &smsCheckNumber)
{
    WindowInvoicePrintout out;
    for (const char *name : kHeaderNames)
        out.variables.insert(QString::fromLatin1(name), QString());

    // All three tables are inner-joined, so an invoice without its construction row or its issuer
    // counts as not found. If several rows match, the one with the lowest kpwdh is printed. The
    // values below are read by position, so new columns belong at the end of the select list.
    QSqlQuery header = db.exec(
        QStringLiteral("select a.skdwmc,a.skdwswdjzh,a.fkdw,a.kprq,a.jdph,a.skzzh,a.skfwh,a.kpje,a.kpjedx,"
                       "a.bz1,b.gcmc,b.gclb,b.jzmj,b.jgrq,b.cjdw,b.khyh,b.yhzh,c.czymc,a.kpwdh"
                       " from fp_fptkzb a,fp_jzazfp b,dy_czy c"
                       " where a.kpwdh=b.wdh and a.czybm=c.czybm and a.qy_id=:qyid and a.fpdm=:fpdm"
                       " and a.fphm=:fphm order by a.kpwdh"),
        {{QStringLiteral("qyid"), DbSession::keyText(windowUnit)},
         {QStringLiteral("fpdm"), DbSession::keyText(code)},
         {QStringLiteral("fphm"), DbSession::keyText(number)}});
    QString documentKey;
    if (header.next()) {
        out.found = true;
        auto text = [&header](int column) {
            return header.value(column).toString();
        };
        QVariantMap &v = out.variables;
        v[QStringLiteral("swdjh")] = text(1);
        v[QStringLiteral("skdw")] = text(0);
        v[QStringLiteral("fkdw")] = text(2);
        v[QStringLiteral("gcmc")] = text(10);
        v[QStringLiteral("jgrq")] = dateText(header.value(13));
        v[QStringLiteral("gclb")] = text(11);
        v[QStringLiteral("jzmj")] = numberOrText(header.value(12));
        v[QStringLiteral("cjdw")] = text(14);
        v[QStringLiteral("khyhzh")] = text(15) + QStringLiteral("\r\n") + text(16);
        v[QStringLiteral("dxje")] = text(8);
        v[QStringLiteral("xxje")] = header.value(7).toDouble();
        v[QStringLiteral("bz")] = text(9);
        // The null test keeps an absent value blank; converting it directly would print "0".
        v[QStringLiteral("jdph")] =
            header.value(4).isNull() ? QString() : QString::number(header.value(4).toLongLong());
        v[QStringLiteral("kprq")] = dateText(header.value(3));
        v[QStringLiteral("skzzh")] = text(5);
        v[QStringLiteral("skfwh")] = text(6);
        v[QStringLiteral("kpr")] = text(17);
        // Without a number the sentence would send the buyer nowhere: it is left off.
        if (!smsCheckNumber.trimmed().isEmpty())
            v[QStringLiteral("dx")] = QStringLiteral("编辑短信:tarn#") + DbSession::keyText(code) +
                                      DbSession::keyText(number) + QStringLiteral("发送到") +
                                      smsCheckNumber.trimmed() + QStringLiteral(",可查询发票真伪!");
        // This key ties the item lines to the very header row that was read, even if the code and
        // number matched more than one.
        documentKey = text(18);
    }

    // Slots start out empty and zero, so an invoice with two lines still sets xm3 and xm4 to blank
    // and je3 and je4 to 0. A fifth line is not printed.
    QStringList names(kPrintedLines);
    QList<double> amounts(kPrintedLines, 0.0);
    if (out.found) {
        QSqlQuery lines =
            db.exec(QStringLiteral("select kpxm,kpje from fp_fptkmx where kpwdh=:wdh order by wdxh"),
                    {{QStringLiteral("wdh"), documentKey}});
        for (int slot = 0; slot < kPrintedLines && lines.next(); ++slot) {
            names[slot] = lines.value(0).toString();
            amounts[slot] = lines.value(1).toDouble();
        }
    }
    for (int i = 0; i < kPrintedLines; ++i) {
        out.variables.insert(QStringLiteral("xm%1").arg(i + 1), names[i]);
        out.variables.insert(QStringLiteral("je%1").arg(i + 1), amounts[i]);
    }
    return out;
}

platform::ReportDocument buildWindowInvoiceDocument(const QString &templatePath, const QVariantMap &variables,
                                                    QString *error)
{
    // The variables are set before the layout is laid out, since the document is built from the
    // values current at that moment. A name missing from the map is not reset here, so callers
    // should pass the complete map.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        platform::ReportVariables::set(it.key(), it.value());
    const shell::ReportTemplateFile file = shell::loadReportTemplateFile(templatePath);
    // The reason is handed over before the validity test, so the caller receives it along with the
    // empty document.
    if (error)
        *error = file.error;
    if (!file.layout.isValid())
        return platform::ReportDocument();
    return platform::ReportDocument(file.layout);
}

QString padInvoiceNumber(const QString &text)
{
    // "123" becomes "00000123", and a text longer than eight characters comes back uncut. An empty
    // text stays empty, so a blank field does not turn into "00000000".
    return text.isEmpty() ? text : text.rightJustified(kNumberLength, QLatin1Char('0'));
}

ReprintLookup findReprintableInvoice(platform::DbSession &db, const QString &windowUnit, const QString &code,
                                     const QString &number)
{
    // Only the lengths are tested, and they must match exactly: "123" is BadInput until
    // padInvoiceNumber has widened it.
    if (code.size() != kCodeLength || number.size() != kNumberLength)
        return ReprintLookup::BadInput;
    // This looks at fp_fptkzb alone, while the printout also needs the construction and issuer
    // rows. After Found, the found flag of the printout still has to be checked.
    const bool found = db.exists(
        QStringLiteral(
            "select fkdw from fp_fptkzb where qy_id=:qyid and fpdm=:fpdm and fphm=:fphm and fpztbj=:zt"),
        {{QStringLiteral("qyid"), DbSession::keyText(windowUnit)},
         {QStringLiteral("fpdm"), DbSession::keyText(code)},
         {QStringLiteral("fphm"), DbSession::keyText(number)},
         {QStringLiteral("zt"), QStringLiteral("01")}});
    return found ? ReprintLookup::Found : ReprintLookup::NotFound;
}

} // namespace invoices
