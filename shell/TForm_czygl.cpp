/*
 * Registers a login for an invoicing unit and prints the letter that carries it. Control runs from
 * find, which checks the operator's right and fills the labels, through loginLeft, which tests the
 * typed login name, to save, which inserts the user in a transaction. m_unit ties these steps
 * together: find sets it, a changed id or clearInputs empties it, and save refuses to run without
 * it. The m_print fields live apart from the inputs, so the letter can still be printed after a
 * save has emptied the form.
 */
#include "shell/TForm_czygl.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/EnterpriseUsers.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportDisplay.h"
#include "shell/SaveTransaction.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

TForm_czygl::TForm_czygl(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_czygl"));
    setWindowTitle(QStringLiteral("操作员管理"));

    ed_qyid = namedEdit(QStringLiteral("ed_qyid"));
    ed_qyid->setMaxLength(20);
    sb_find = namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    lb_kpdw = namedLabel(QString(), QStringLiteral("lb_kpdw"));
    lb_qyfr = namedLabel(QString(), QStringLiteral("lb_qyfr"));
    lb_zgswjg = namedLabel(QString(), QStringLiteral("lb_zgswjg"));
    lb_dwdz = namedLabel(QString(), QStringLiteral("lb_dwdz"));
    lb_kyrq = namedLabel(QString(), QStringLiteral("lb_kyrq"));
    ed_dlm = namedEdit(QStringLiteral("ed_dlm"));
    ed_dlm->setMaxLength(50);
    me_password = namedPasswordEdit(QStringLiteral("me_password"));
    sb_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_print = namedButton(QStringLiteral("打印"), QStringLiteral("sb_print"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(namedLabel(QStringLiteral("纳税人识别号:"), QStringLiteral("lb_qyid")), 0, 0);
    layout->addWidget(ed_qyid, 0, 1);
    layout->addWidget(sb_find, 0, 2);
    const struct
    {
        const char *caption;
        const char *name;
        QLabel *value;
    } rows[] = {{"开票单位:", "lb_kpdw_t", lb_kpdw},
                {"企业法人:", "lb_qyfr_t", lb_qyfr},
                {"主管税务机关:", "lb_zgswjg_t", lb_zgswjg},
                {"单位地址:", "lb_dwdz_t", lb_dwdz},
                {"开业日期:", "lb_kyrq_t", lb_kyrq}};
    // The counter numbers the grid rows: the captions in the table take rows 1 to 5, the login
    // name row 6, the password row 7 and the buttons row 8, so a new table entry moves the rest
    // down by itself.
    int row = 1;
    for (const auto &r : rows) {
        layout->addWidget(namedLabel(QString::fromUtf8(r.caption), QString::fromLatin1(r.name)), row, 0);
        layout->addWidget(r.value, row++, 1, 1, 2);
    }
    layout->addWidget(namedLabel(QStringLiteral("登录名:"), QStringLiteral("lb_dlm")), row, 0);
    layout->addWidget(ed_dlm, row++, 1, 1, 2);
    layout->addWidget(namedLabel(QStringLiteral("初始密码:"), QStringLiteral("lb_password")), row, 0);
    layout->addWidget(me_password, row++, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sb_save);
    buttons->addWidget(sb_print);
    buttons->addWidget(sb_close);
    layout->addLayout(buttons, row, 0, 1, 3);

    EnterToNext(ed_qyid, sb_find);
    EnterToNext(ed_dlm, me_password);
    // This filter is what calls loginLeft, the one place that enables sb_save; without it nothing
    // could be saved.
    ed_dlm->installEventFilter(this);

    connect(ed_qyid, &QLineEdit::textChanged, this, [this] {
        // A changed id is no longer the unit the find confirmed.
        m_unit.clear();
        sb_save->setEnabled(false);
    });
    connect(sb_find, &QPushButton::clicked, this, &TForm_czygl::find);
    connect(sb_save, &QPushButton::clicked, this, &TForm_czygl::save);
    connect(sb_print, &QPushButton::clicked, this, &TForm_czygl::print);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);

    clearInputs();
}

// Leaves the m_print fields alone, because save calls this right after filling them for the
// letter.
void TForm_czygl::clearInputs()
{
    ed_qyid->clear();
    for (QLabel *label : {lb_kpdw, lb_qyfr, lb_zgswjg, lb_dwdz, lb_kyrq})
        label->clear();
    ed_dlm->clear();
    me_password->clear();
    m_unit.clear();
    m_unitName.clear();
    sb_save->setEnabled(false);
}

// Runs before ed_dlm handles the event and hands it on to the base class, so the edit still gets
// it.
bool TForm_czygl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ed_dlm && leftForAnotherControl(event))
        loginLeft();
    return QDialog::eventFilter(watched, event);
}

void TForm_czygl::find()
{
    const QString id = ed_qyid->text();
    if (id.isEmpty())
        return;
    try {
        if (!check_czqx(m_context, this, id))
            return;
        const EnterpriseUnit unit = findEnterpriseUnit(m_context.db(), id);
        if (unit.found) {
            lb_kpdw->setText(unit.name);
            lb_qyfr->setText(unit.legalRep);
            lb_zgswjg->setText(unit.office);
            lb_dwdz->setText(unit.address);
            // A date comes out as, say, 2008.03.05; an invalid one gives an empty label.
            lb_kyrq->setText(unit.opened.toString(QStringLiteral("yyyy.MM.dd")));
        }
        if (unit.hasUser) {
            ed_dlm->setText(unit.userLogin);
            m_printLogin = unit.userLogin;
            m_printUnit = unit.name;
        } else {
            m_printLogin.clear();
            m_printUnit.clear();
        }
        // A find yields no password, so a letter printed after it has an empty yhmm value until a
        // save supplies one.
        m_printPassword.clear();
        // Set after the right check and the read, so a refusal or a DbError does not mark a new
        // unit as confirmed.
        m_unit = platform::DbSession::keyText(id);
        m_unitName = unit.name;
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

// A free login name enables sb_save if a unit is confirmed, and a taken one disables it; an empty
// name or a DbError leaves the button as it was.
void TForm_czygl::loginLeft()
{
    if (ed_dlm->text().isEmpty())
        return;
    try {
        if (enterpriseLoginTaken(m_context.db(), ed_dlm->text())) {
            m_context.prompter().message(this, QStringLiteral("该操作员登录名已存在,请重新输入!"));
            sb_save->setEnabled(false);
        } else {
            sb_save->setEnabled(!m_unit.isEmpty());
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_czygl::save()
{
    if (m_unit.isEmpty())
        return;
    // The login name is trimmed and the password is not: a name of blanks counts as empty below, a
    // password of blanks does not.
    const QString login = ed_dlm->text().trimmed();
    const QString password = me_password->text();
    try {
        // Asks the database again instead of relying on the find, so a user added in between still
        // brings up the question. An existing user is no bar: Yes goes on and adds another.
        if (findEnterpriseUnit(m_context.db(), m_unit).hasUser) {
            m_context.prompter().message(this, QStringLiteral("该开票单位的操作员已存在!"));
            if (m_context.prompter().question(this, QStringLiteral("您真的为该企业增加一名开票员吗?"),
                                              platform::Prompter::Icon::Information) !=
                platform::Prompter::Answer::Yes)
                return;
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // An empty login name or password is never stored.
    if (login.isEmpty() || password.isEmpty())
        return;
    // Copies keep the unit fixed through the transaction and the steps after it, even if a changed
    // id empties m_unit.
    const QString unit = m_unit;
    const QString unitName = m_unitName;
    // The success text stays empty here because the message below is shown only once the letter's
    // values are in place.
    const bool saved = SaveInTransaction(
        m_context.db(), {m_context.prompter(), this, QString(), QStringLiteral("操作员保存失败!")}, [&] {
            insertEnterpriseUser(m_context.db(), m_context.settings().passwordKey,
                                 m_context.login().operateOffices, unit, login, password);
        });
    if (!saved)
        return;
    m_printLogin = login;
    m_printPassword = password;
    m_printUnit = unitName;
    m_context.prompter().message(this, QStringLiteral("操作员保存成功!"));
    clearInputs();
    sb_print->setEnabled(true);
}

void TForm_czygl::print()
{
    ShowReportTemplate(m_context, this, QStringLiteral("report_sqs.rmf"),
                       {{QStringLiteral("nsrmc"), m_printUnit},
                        {QStringLiteral("yhdlm"), m_printLogin},
                        {QStringLiteral("yhmm"), m_printPassword}},
                       MissingTemplate::Silent);
}

} // namespace shell
