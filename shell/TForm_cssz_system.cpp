/*
 * Builds the tabbed system settings dialog and connects the buttons of its pages to the routines
 * that load and save them. Showing the short-message or the contact page reloads it from the
 * database, while the print-password and client.ini pages act only on their buttons. The
 * short-message values and the server address are checked here before they are handed on to be
 * stored. Outcomes of the saves are shown through the context's prompter.
 */
#include "shell/TForm_cssz_system.h"

#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/ReminderContactGrid.h"
#include "shell/SaveTransaction.h"
#include "shell/SystemSettings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace shell {

TForm_cssz_system::TForm_cssz_system(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_cssz_system"));
    setWindowTitle(QStringLiteral("系统参数设置"));

    // Created without a parent; adding the widgets to the tabs and layouts below gives them their
    // Qt owners.
    pc_cssz = new QTabWidget;
    pc_cssz->setObjectName(QStringLiteral("pc_cssz"));

    ts_1 = new QWidget;
    ts_1->setObjectName(QStringLiteral("ts_1"));
    cb_sms = new QCheckBox(QStringLiteral("启用短信系统"));
    cb_sms->setObjectName(QStringLiteral("cb_sms"));
    ed_je = namedEdit(QStringLiteral("ed_je"), "dy_cssz_sms", "je_sms");
    ed_smshm = namedEdit(QStringLiteral("ed_smshm"), "dy_cssz_sms", "hm_sms");
    ed_smsdw = namedEdit(QStringLiteral("ed_smsdw"), "dy_cssz_sms", "fsdw_sms");
    sb_sms = namedButton(QStringLiteral("应用"), QStringLiteral("sb_sms"));
    auto *smsLayout = new QFormLayout(ts_1);
    smsLayout->addRow(cb_sms);
    smsLayout->addRow(namedLabel(QStringLiteral("需发送金额"), QStringLiteral("lb_je")), ed_je);
    smsLayout->addRow(namedLabel(QStringLiteral("短信系统号码"), QStringLiteral("lb_smshm")), ed_smshm);
    smsLayout->addRow(namedLabel(QStringLiteral("发送单位名称"), QStringLiteral("lb_smsdw")), ed_smsdw);
    smsLayout->addRow(sb_sms);

    ts_2 = new QWidget;
    ts_2->setObjectName(QStringLiteral("ts_2"));
    m_contacts = new ReminderContactGrid(context);
    auto *contactLayout = new QVBoxLayout(ts_2);
    contactLayout->addWidget(m_contacts);

    ts_3 = new QWidget;
    ts_3->setObjectName(QStringLiteral("ts_3"));
    ed_reportpwd = namedEdit(QStringLiteral("ed_reportpwd"), "dy_report", "bbmm");
    ed_reportpwd->setEchoMode(QLineEdit::Password);
    sb_reportsave = namedButton(QStringLiteral("保存"), QStringLiteral("sb_reportsave"));
    auto *reportLayout = new QFormLayout(ts_3);
    reportLayout->addRow(
        namedLabel(QStringLiteral("设置开票端的调整打印格密码"), QStringLiteral("lb_reportpwd")));
    reportLayout->addRow(namedLabel(QStringLiteral("输入密码："), QStringLiteral("lb_pwd")), ed_reportpwd);
    reportLayout->addRow(sb_reportsave);

    ts_4 = new QWidget;
    ts_4->setObjectName(QStringLiteral("ts_4"));
    ed_ip = namedEdit(QStringLiteral("ed_ip"));
    sb_ipsave = namedButton(QStringLiteral("生成配置文件"), QStringLiteral("sb_ipsave"));
    sb_read = namedButton(QStringLiteral("读取配置文件"), QStringLiteral("sb_read"));
    auto *ipButtons = new QHBoxLayout;
    ipButtons->addWidget(sb_ipsave);
    ipButtons->addWidget(sb_read);
    auto *ipLayout = new QFormLayout(ts_4);
    ipLayout->addRow(namedLabel(QStringLiteral("服务器外网IP："), QStringLiteral("lb_ip")), ed_ip);
    ipLayout->addRow(ipButtons);

    // The contract-review setting is kept in dy_dwsz.htsc but not changed from this dialog.
    ts_5 = new QWidget;
    ts_5->setObjectName(QStringLiteral("ts_5"));

    pc_cssz->addTab(ts_1, QStringLiteral("短信系统设置"));
    pc_cssz->addTab(ts_2, QStringLiteral("短信提醒号码设置"));
    pc_cssz->addTab(ts_3, QStringLiteral("设置调整打印格式密码"));
    pc_cssz->addTab(ts_4, QStringLiteral("维护开票端配置"));
    pc_cssz->addTab(ts_5, QStringLiteral("设置销售不动产合同审查"));
    // Index 4 is ts_5, so this number has to follow when the order of the addTab calls changes.
    pc_cssz->setTabVisible(4, false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pc_cssz);
    resize(560, 380);

    // clicked fires for user actions but not for setChecked, which is why loadSms calls
    // enableSmsEdits itself.
    connect(cb_sms, &QCheckBox::clicked, this, &TForm_cssz_system::enableSmsEdits);
    connect(sb_sms, &QPushButton::clicked, this, &TForm_cssz_system::saveSms);
    connect(sb_reportsave, &QPushButton::clicked, this, &TForm_cssz_system::saveReportPassword);
    connect(sb_ipsave, &QPushButton::clicked, this, &TForm_cssz_system::writeClientIni);
    connect(sb_read, &QPushButton::clicked, this, &TForm_cssz_system::readClientIni);
    // Connected after the pages are added, because the first addTab already changes the current
    // index and would call pageShown too early.
    connect(pc_cssz, &QTabWidget::currentChanged, this, &TForm_cssz_system::pageShown);

    pc_cssz->setCurrentIndex(0);
    // Page 0 is already current, so setCurrentIndex emits no signal and the first load needs this
    // direct call.
    pageShown(0);
}

void TForm_cssz_system::pageShown(int index)
{
    // Comparing widgets instead of indexes keeps this right when tabs are reordered. Each return
    // to the short-message page reads it afresh, so unsaved edits there are replaced by the stored
    // values.
    if (pc_cssz->widget(index) == ts_1)
        loadSms();
    else if (pc_cssz->widget(index) == ts_2)
        m_contacts->reload();
}

void TForm_cssz_system::loadSms()
{
    try {
        if (const std::optional<SmsSettings> s = readSmsSettings(m_context.db())) {
            ed_je->setText(s->amount);
            ed_smshm->setText(s->number);
            ed_smsdw->setText(s->sender);
            cb_sms->setChecked(s->enabled);
        } else {
            // Without a row only the check box is reset; the edits keep their text.
            cb_sms->setChecked(false);
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    // Runs after a failed read too, so the edits match whatever state the box is in.
    enableSmsEdits();
}

void TForm_cssz_system::enableSmsEdits()
{
    for (QLineEdit *edit : {ed_je, ed_smshm, ed_smsdw})
        edit->setEnabled(cb_sms->isChecked());
}

void TForm_cssz_system::saveSms()
{
    // The values must follow the member order of SmsSettings. Disabled edits are read and checked
    // as well, so switching the system off still stores their texts, and a malformed amount still
    // blocks the save. An empty amount is let through by the separate test below, because
    // isAmountText alone would refuse it.
    const SmsSettings s{cb_sms->isChecked(), ed_je->text(), ed_smshm->text(), ed_smsdw->text()};
    // Nonsense is refused before anything is written, naming the field.
    if (!s.amount.trimmed().isEmpty() && !isAmountText(s.amount)) {
        m_context.prompter().message(this, QStringLiteral("需发送金额必须是数字！"),
                                     platform::Prompter::Icon::Warning);
        return;
    }
    // An empty number needs no exception here, since isDigitsText accepts it.
    if (!isDigitsText(s.number)) {
        m_context.prompter().message(this, QStringLiteral("短信系统号码只能输入数字！"),
                                     platform::Prompter::Icon::Warning);
        return;
    }
    try {
        // There are two ways to fail: false means that no row was updated, while a DbError brings
        // its own message, which is shown along with the failure text.
        m_context.prompter().message(this, saveSmsSettings(m_context.db(), s) ? QStringLiteral("保存成功！")
                                                                              : QStringLiteral("保存失败！"));
    } catch (const platform::DbError &error) {
        ShowFailure(m_context.prompter(), this, QStringLiteral("保存失败！"), error.message());
    }
}

void TForm_cssz_system::saveReportPassword()
{
    try {
        savePrintLayoutPassword(m_context.db(), ed_reportpwd->text());
        // Reached only after the transaction was committed, as savePrintLayoutPassword throws when
        // the row was not written.
        m_context.prompter().message(this, QStringLiteral("数据保存成功！"));
    } catch (const platform::DbError &error) {
        ShowFailure(m_context.prompter(), this, QStringLiteral("数据保存失败！"), error.message());
    }
}

void TForm_cssz_system::writeClientIni()
{
    // Trimmed once, so the text that is checked is exactly the one handed on for writing.
    const QString address = ed_ip->text().trimmed();
    if (address.isEmpty()) {
        m_context.prompter().message(this, QStringLiteral("请输入服务器外网IP！"));
        return;
    }
    if (!isIpv4Address(address)) {
        m_context.prompter().message(this, QStringLiteral("服务器外网IP不是有效的IP地址！"),
                                     platform::Prompter::Icon::Warning);
        return;
    }
    try {
        if (!writeClientAddress(m_context.settings(), address, m_startValues)) {
            // A false result carries no text of its own, so the path is shown to tell the user
            // which file is concerned.
            m_context.prompter().error(this, clientIniPath(m_context.settings()));
            return;
        }
    } catch (const std::invalid_argument &error) {
        m_context.prompter().error(this, QString::fromUtf8(error.what()));
        return;
    }
    m_context.prompter().message(this, QStringLiteral("写入成功！"));
}

void TForm_cssz_system::readClientIni()
{
    if (!QFileInfo::exists(clientIniPath(m_context.settings()))) {
        m_context.prompter().message(this, QStringLiteral("client.ini文件不存在！"));
        return;
    }
    try {
        // If reading throws, setText is not reached and the field keeps its previous content.
        ed_ip->setText(readClientAddress(m_context.settings()));
    } catch (const std::invalid_argument &error) {
        m_context.prompter().error(this, QString::fromUtf8(error.what()));
    }
}

} // namespace shell
