/*
 * Looks a project up by its code and shows its details above a grid of the invoices belonging to
 * it. Leaving the code field fetches just the unit name through lookUpUnit(), while the find
 * button runs find(), which refills the project fields and then opens the grid. The code can also
 * be chosen in a picker window that is given the code field. The display fields are made by
 * field(), which collects them in m_fields so that they can be locked and cleared together.
 */
#include "invoices/TForm_fpcx_jaxm.h"

#include "invoices/CaptionedFields.h"
#include "invoices/ProjectQueries.h"
#include "invoices/TForm_fpcx_xmbm.h"
#include "platform/grid/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/QueryWindowKit.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

TForm_fpcx_jaxm::TForm_fpcx_jaxm(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_fpcx_jaxm"));
    setWindowTitle(QStringLiteral("由建安项目查询发票开具信息"));

    // The code field is made without field(), so it stays out of m_fields: it remains editable,
    // and find() does not clear the code being searched for.
    ed_xmbm = shell::namedEdit(QStringLiteral("ed_xmbm"));
    sb_xmbm = shell::namedButton(QStringLiteral("项目编码"), QStringLiteral("sb_xmbm"));
    ed_kpdw = field(QStringLiteral("ed_kpdw"));
    auto *lookUp = new QHBoxLayout;
    lookUp->addWidget(sb_xmbm);
    lookUp->addWidget(ed_xmbm);
    lookUp->addWidget(shell::namedLabel(QStringLiteral("开票单位:"), QStringLiteral("lb_kpdw")));
    lookUp->addWidget(ed_kpdw, 1);

    auto *project = new QGroupBox(QStringLiteral("项目信息"));
    project->setObjectName(QStringLiteral("gb_xmxx"));
    auto *projectLayout = new QGridLayout(project);
    addCaptionedFields(projectLayout,
                       {{"项目名称:", "lb_xmmc", field(QStringLiteral("ed_xmmc"))},
                        {"建设单位:", "lb_jsdw", field(QStringLiteral("ed_jsdw"))},
                        {"项目地址:", "lb_xmdz", field(QStringLiteral("ed_xmdz"))},
                        {"承建单位:", "lb_cjdw", field(QStringLiteral("ed_cjdw"))},
                        {"工程预算:", "lb_gcys", field(QStringLiteral("ed_gcys"))},
                        {"项目经理:", "lb_xmjl", field(QStringLiteral("ed_xmjl"))},
                        {"联系电话:", "lb_lxdh", field(QStringLiteral("ed_lxdh"))},
                        {"开票金额:", "lb_kpje", field(QStringLiteral("ed_kpje"))},
                        {"签订日期:", "lb_qdrq", field(QStringLiteral("ed_qdrq"))},
                        {"是否决算:", "lb_sfjs", field(QStringLiteral("ed_sfjs"))}},
                       2);

    DBGridEh_fpkj = shell::resultGrid(QStringLiteral("DBGridEh_fpkj"), projectValidInvoicesColumns());
    auto *invoices = new QGroupBox(QStringLiteral("发票开具信息"));
    invoices->setObjectName(QStringLiteral("gb_fpkj"));
    auto *invoicesLayout = new QVBoxLayout(invoices);
    invoicesLayout->addWidget(DBGridEh_fpkj);

    // This call sets the three button pointers, which are null until then, so it has to come
    // before the buttons are laid out and connected.
    shell::makeQueryButtons(this, sb_find, sb_print, sb_close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {sb_find, sb_print, sb_close})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lookUp);
    layout->addWidget(project);
    layout->addWidget(invoices, 1);
    layout->addLayout(buttons);
    resize(800, 600);

    // By now each call of field() has run, so the loop reaches the unit field and the ten project
    // fields alike.
    for (QLineEdit *e : std::as_const(m_fields))
        e->setReadOnly(true);
    shell::EnterToNext(ed_xmbm, sb_find);
    // Without this filter eventFilter() would not see the events of the code field, and the unit
    // name would not be looked up on leaving it.
    ed_xmbm->installEventFilter(this);

    connect(sb_xmbm, &QPushButton::clicked, this, &TForm_fpcx_jaxm::pickCode);
    connect(sb_find, &QPushButton::clicked, this, &TForm_fpcx_jaxm::find);
    // The print button of this window prints nothing.
}

// Creates a display field and registers it in m_fields. The object name matters as well, because
// find() fetches the project fields by that name.
QLineEdit *TForm_fpcx_jaxm::field(const QString &name)
{
    QLineEdit *e = shell::namedEdit(name);
    m_fields.append(e);
    return e;
}

bool TForm_fpcx_jaxm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ed_xmbm && shell::leftForAnotherControl(event))
        lookUpUnit();
    return QDialog::eventFilter(watched, event);
}

void TForm_fpcx_jaxm::lookUpUnit()
{
    // An empty code starts no query, and the unit name shown before stays.
    if (ed_xmbm->text().isEmpty())
        return;
    try {
        // A code that names no project leaves no earlier project's unit behind.
        ed_kpdw->setText(projectUnitName(m_context.db(), ed_xmbm->text()));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_fpcx_jaxm::find()
{
    const QString code = ed_xmbm->text();
    // With an empty code nothing is cleared either, so the last project and its invoices stay on
    // screen.
    if (code.isEmpty())
        return;
    try {
        // A code that is not found shows nothing of the project shown before it.
        for (QLineEdit *e : std::as_const(m_fields)) {
            // The unit name comes from lookUpUnit() and is not set again below, so clearing it
            // here would leave it blank after a search.
            if (e != ed_kpdw)
                e->clear();
        }
        // When no project is found the fields stay blank, but the grid is still opened for the
        // code, so it does not keep the invoices of an earlier project.
        if (const auto p = findProjectSummary(m_context.db(), code)) {
            // The result of findChild() is used unchecked, so each name below must match one given
            // to field() in the constructor. The search goes through all levels, which is why
            // fields inside the group box are found.
            const auto set = [this](const char *name, const QString &text) {
                findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
            };
            set("ed_xmmc", p->name);
            set("ed_jsdw", p->owner);
            set("ed_xmdz", p->address);
            set("ed_cjdw", p->contractor);
            set("ed_gcys", p->budget);
            set("ed_xmjl", p->manager);
            set("ed_lxdh", p->phone);
            set("ed_kpje", p->invoiced);
            set("ed_qdrq", p->contractDate);
            set("ed_sfjs", p->settled);
        }
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        // Returning here keeps the grid query from running after the project query has failed.
        return;
    }
    shell::openGrid(DBGridEh_fpkj, m_context, this, projectValidInvoicesQuery(code),
                    projectValidInvoicesOrder());
}

void TForm_fpcx_jaxm::pickCode()
{
    // The picker receives the code field itself. With WA_DeleteOnClose it is freed once exec()
    // ends, so the pointer must not be used after that.
    auto *picker = new TForm_fpcx_xmbm(m_context, ed_xmbm, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->exec();
}

} // namespace invoices
