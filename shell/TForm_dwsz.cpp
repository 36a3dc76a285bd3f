/*
 * Edits the tax unit code and the office name kept in the database. The constructor loads the
 * stored values, codeLeft enables or disables saving by the length of the code, and save writes
 * both values in a transaction. After a successful save the new code also goes into the running
 * login.
 */
#include "shell/TForm_dwsz.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"
#include "shell/SystemSettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

TForm_dwsz::TForm_dwsz(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_dwsz"));
    setWindowTitle(QStringLiteral("税务参数设置"));

    ed_qyid = namedEdit(QStringLiteral("ed_qyid"), "dy_dwsz", "dwdm");
    ed_dwmc = namedEdit(QStringLiteral("ed_dwmc"), "dy_dwsz", "dwmc");
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_close);
    auto *layout = new QFormLayout(this);
    layout->addRow(namedLabel(QStringLiteral("税务代码："), QStringLiteral("lb_qyid")), ed_qyid);
    layout->addRow(namedLabel(QStringLiteral("单位名称："), QStringLiteral("lb_dwmc")), ed_dwmc);
    layout->addRow(buttons);

    // Saving stays off until ed_qyid has been left with a long enough code, even if a valid one is
    // loaded below.
    sb_save->setEnabled(false);
    try {
        // With no stored row both edits stay empty and the dialog serves to enter the first
        // values.
        if (const std::optional<TaxUnitSettings> row = readTaxUnitSettings(m_context.db())) {
            ed_qyid->setText(row->code);
            ed_dwmc->setText(row->name);
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }

    EnterToNext(ed_qyid, ed_dwmc);
    WhenLeft(ed_qyid, [this] { codeLeft(); });
    connect(sb_save, &QPushButton::clicked, this, &TForm_dwsz::save);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_dwsz::codeLeft()
{
    // Blanks around the code do not count: " 123 " has size 3 and is refused, while "1234" and
    // longer codes pass.
    const bool longEnough = ed_qyid->text().trimmed().size() >= 4;
    if (!longEnough)
        m_context.prompter().message(this, QStringLiteral("请输入4位税务代码"));
    sb_save->setEnabled(longEnough);
}

void TForm_dwsz::save()
{
    // The save does not rely on the leave handler having run: a code too short is refused here too.
    if (ed_qyid->text().trimmed().size() < 4) {
        // Called for its message and for disabling sb_save, so both paths refuse a short code in
        // the same way.
        codeLeft();
        return;
    }
    const TaxUnitSettings settings{ed_qyid->text().trimmed(), ed_dwmc->text().trimmed()};
    const bool saved = SaveInTransaction(
        m_context.db(),
        {m_context.prompter(), this, QStringLiteral("数据保存成功！"), QStringLiteral("数据保存失败！")},
        [&] { saveTaxUnitSettings(m_context.db(), settings); });
    // The session follows the database only after a successful save; after a failure it keeps the
    // old code.
    if (saved)
        m_context.login().taxUnitCode = settings.code;
}

} // namespace shell
