#pragma once

#include "shell/OfficeList.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace platform {
class DbSession;
}

namespace shell {
struct ConsoleSettings;
struct LoginState;
} // namespace shell

namespace invoices {

// The texts the issuing window shows for the outcomes of a save.
inline const QString kIssueSaved = QStringLiteral("发票保存成功！");
inline const QString kIssueFailed = QStringLiteral("发票保存失败！");
inline const QString kIssueNumberTaken =
    QStringLiteral("该发票号码已被其他窗口使用，本张发票未保存！请核对新的发票号码后重新填开。");
inline const QString kOverLimit = QStringLiteral("您的开票金额大于限开金额！");
inline const QString kOverBudget = QStringLiteral("您的开票金额已超过工程预算,请补充协议后再开票!");

// IsNumericText: non-empty, and every character a digit 0-9 or ".". "1.2.3" passes and is
// still no number.
bool isNumericText(const QString &text);
// The value of a text that passes isNumericText; none for a text that is no number.
std::optional<double> numericValue(const QString &text);

// PrintCounterKey of the installation ([invoices] PrintCounterKey of installation.ini).
QString printCounterKey(const shell::ConsoleSettings &settings);

// The window's invoicing permission under the window unit: the first grant of the kind whose
// validity includes `today`, with its single-invoice limit in whole yuan.
struct IssuePermission
{
    bool found = false;
    qint64 limitYuan = 0;
    QString deviceNo;      // skzzh
    QString antiForgeryNo; // skfwh
    QDate validFrom;
    QDate validTo;
    QString status; // syzt

    // Status "01" and today within the validity, both days included.
    bool isValid(const QDate &today) const;
    // The text of lb_ts for a valid (green) or suspended (red) permission.
    QString describe(const QDate &today) const;
};
IssuePermission loadIssuePermission(platform::DbSession &db, const QString &unit, const QString &kind,
                                    const QDate &today);

// The name of an invoice kind, empty when unknown.
QString invoiceKindName(platform::DbSession &db, const QString &kind);

// The payee of a window invoice: a registered taxpayer within the query jurisdiction (an empty
// jurisdiction is unrestricted).
struct Payee
{
    QString taxpayerId;
    QString name;  // dwmc
    QString regNo; // swdjzh
};
std::optional<Payee> lookUpPayee(platform::DbSession &db, const QString &taxpayerId,
                                 const shell::OfficeList &queryOffices);
inline const QString kPayeeNotFound = QStringLiteral("输入的微机编码不存在或对该用户无操作权限");

// A construction project of the taxpayer, as the issuing window shows it.
struct Project
{
    QString key; // dy_jzazgc.wdh
    QString code;
    QString name;
    QString floorArea; // jzmj in the general number form
    QString budget;    // gcys in the general number form
    QString manager;
    QDate completion;
    QString category;
    QString contractor;
    QString owner;             // jsdw, who pays
    qint64 remainderCents = 0; // budget less the amount invoiced so far

    QString remainderText() const; // "工程余款:" + remainder in "#.00"
};
std::optional<Project> lookUpProject(platform::DbSession &db, const QString &taxpayerId, const QString &code);
inline const QString kProjectNotFound = QStringLiteral("该工程未找到，请重新输入！");

// The picker's search: the taxpayer's projects whose name contains `name`, by code.
struct ProjectMatch
{
    QString code;
    QString name;
};
QList<ProjectMatch> findProjectsByName(platform::DbSession &db, const QString &taxpayerId,
                                       const QString &name);

// The amount of an item from its quantity and unit price, when both are numeric texts; an
// error text when one of them passes the character test but is no number.
struct ItemAmount
{
    std::optional<QString> amount; // "#.00"
    QString error;
};
ItemAmount itemAmount(const QString &quantity, const QString &unitPrice);

// RecalcTotal over the three item amounts and the management fee, in this order: every
// numeric text is rewritten "#.00" and added. A total above 0 gives its figures and words;
// otherwise both are empty. `error` names a text that is no number, or an amount or a sum the
// invoice cannot hold (nothing else is valid then).
struct Total
{
    QStringList amounts;
    qint64 cents = 0;
    QString figures;
    QString words;
    QString error;
};
Total recalcTotal(const QStringList &amounts);

struct IssueItem
{
    QString name;
    QString unit;
    QString quantity;
    QString unitPrice;
    QString amount;
};

// The conversion error of the first quantity or unit price that passes the character test
// but is no number; empty when every figure of the items can be taken.
QString itemFiguresError(const std::array<IssueItem, 3> &items);

// Everything a save takes: the confirmed payee and project, the texts of the form and the
// window's state (stock number shown, permission).
struct IssueRequest
{
    QString windowUnit;
    QString operatorCode;
    QString counterKey; // PrintCounterKey
    QDate today;

    Payee payee;
    QString projectKey;
    QString projectCode;
    QString projectName;
    QString floorArea;
    QString completion; // "yyyy.mm.dd" or empty
    QString category;
    QString contractor;

    QString payer;
    QString settlement;
    QString bank;
    QString account;
    QString remark;
    std::array<IssueItem, 3> items;
    QString fee;

    QString invoiceCode;
    QString invoiceNumber;
    IssuePermission permission;
};

// The checks of a save that need only the form, in their order (payer, limit, items); the first
// failing check's message, or empty. The total is recomputed from the amounts.
QString checkIssueForm(const IssueRequest &request);
// The four checks of a save in their order (payer, limit, items, budget); the first failing
// check's message, or empty. The total is recomputed from the amounts. Throws DbError.
QString checkIssue(platform::DbSession &db, const IssueRequest &request);

enum class IssueStatus
{
    Saved,
    NumberTaken, // another console issued the shown number meanwhile; nothing written
    Refused,     // the permission or the project's budget no longer allows it; nothing written
    Failed,      // rolled back; nothing written
};

struct IssueResult
{
    IssueStatus status = IssueStatus::Failed;
    QString documentNo;         // kpwdh
    int printNo = 0;            // jdph
    QString error;              // the database's reason for a failure
    QString errorDetail;        // the driver's own words behind it, for the box's details
    QString refusal;            // the window's text for a refusal
    IssuePermission permission; // as read inside the save (empty when the save did not get there)
    // Saved: the roll's current number after the save; empty when the roll is used up or its
    // range was not read, so the window reads the stock again.
    QString nextNumber;
};

// The save in one transaction: the shown number re-read under the roll's lock, the window's
// permission re-read under its lock (status, validity, limit) and the project's remaining
// budget, get_wdh "FP", the print counter, header, lines, project link, the project's invoiced
// total raised only while its budget allows the total, and update_fphm. Another console may
// have suspended the permission or spent the budget since the window checked them; the save is
// then refused. After the commit the invoice becomes the login's selected invoice. Runs none of
// the window's checks of the form and shows nothing. The shared server runs all of it in one call
// of its procedure save_fptk_jzaz; the embedded database statement by statement.
IssueResult issueInvoice(platform::DbSession &db, const IssueRequest &request, shell::LoginState &login);

} // namespace invoices
