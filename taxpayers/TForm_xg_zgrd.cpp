/*
 * Turns a taxpayer id into a list of grants and opens an edit window on the selected one. Leaving
 * the id field runs lookUp(), which shows the grant dates and stores the grant number behind each;
 * edit() takes that number back and passes it to TForm_xg_zgrd1. forgetList() sets the empty state
 * that construction, typing in the id and a new lookup start from, and the edit button is enabled
 * again only at the end of a successful lookup.
 */
#include "taxpayers/TForm_xg_zgrd.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "taxpayers/QualificationChange.h"
#include "taxpayers/TForm_xg_zgrd1.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace taxpayers {

using shell::namedButton;
using shell::namedEdit;
using shell::namedLabel;

TForm_xg_zgrd::TForm_xg_zgrd(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_xg_zgrd"));
    setWindowTitle(QStringLiteral("修改开票人资格"));

    ed_qyid = namedEdit(QStringLiteral("ed_qyid"));
    ed_nsrmc = namedEdit(QStringLiteral("ed_nsrmc"));
    ed_nsrmc->setReadOnly(true);
    lv_rdzg = new QListWidget;
    lv_rdzg->setObjectName(QStringLiteral("lv_rdzg"));
    lv_rdzg->setViewMode(QListView::IconMode);
    lv_rdzg->setResizeMode(QListView::Adjust);
    lv_rdzg->setMovement(QListView::Static);
    sb_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    sb_edit = namedButton(QStringLiteral("修改"), QStringLiteral("sb_edit"));
    sb_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *fields = new QGridLayout;
    fields->addWidget(namedLabel(QStringLiteral("纳税人识别号:"), QStringLiteral("lb_qyid")), 0, 0);
    fields->addWidget(ed_qyid, 0, 1);
    fields->addWidget(sb_find, 0, 2);
    fields->addWidget(namedLabel(QStringLiteral("开票人名称："), QStringLiteral("lb_nsrmc")), 1, 0);
    fields->addWidget(ed_nsrmc, 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_edit);
    buttons->addWidget(sb_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lv_rdzg, 1);
    layout->addLayout(buttons);
    resize(520, 380);

    sb_find->setVisible(false);
    shell::EnterToNext(ed_qyid, ed_nsrmc);
    ed_qyid->installEventFilter(this);
    // textEdited reports typing by the user but not text set by code, so the list goes as soon as
    // the id on screen may no longer match it.
    connect(ed_qyid, &QLineEdit::textEdited, this, [this] { forgetList(); });
    connect(sb_edit, &QPushButton::clicked, this, [this] { edit(); });
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
    forgetList();
}

bool TForm_xg_zgrd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ed_qyid && shell::leftForAnotherControl(event))
        lookUp();
    return QDialog::eventFilter(watched, event);
}

void TForm_xg_zgrd::forgetList()
{
    lv_rdzg->clear();
    ed_nsrmc->clear();
    sb_edit->setEnabled(false);
}

void TForm_xg_zgrd::lookUp()
{
    if (ed_qyid->text().isEmpty())
        return;
    // Done before the query, so a refused id or a database error leaves an empty list and a
    // disabled edit button instead of another taxpayer's grants.
    forgetList();
    try {
        QString name;
        QList<GrantListItem> grants;
        const Outcome found = findTaxpayerGrants(m_context.db(), m_context.login().operateOffices,
                                                 ed_qyid->text(), &name, &grants);
        if (!found.message.isEmpty())
            m_context.prompter().message(this, found.message, platform::Prompter::Icon::Warning);
        if (!found.ok)
            return;
        ed_nsrmc->setText(name);
        const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
        for (const GrantListItem &grant : grants) {
            // Passing the list as parent appends the item and gives the list its ownership. Two
            // grants of the same date look alike, and only the number in UserRole tells them
            // apart.
            auto *item = new QListWidgetItem(icon, grant.grantDate, lv_rdzg);
            item->setData(Qt::UserRole, grant.grantNo);
        }
        sb_edit->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_xg_zgrd::edit()
{
    const QListWidgetItem *item = lv_rdzg->currentItem();
    // The current item may be absent, as in an empty list, or present without being selected;
    // neither opens a window.
    if (!item || !item->isSelected())
        return;
    m_selectedGrantNo = item->data(Qt::UserRole).toString();
    auto *window = new TForm_xg_zgrd1(m_context, m_selectedGrantNo, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // show() returns at once; window modality is what blocks this dialog until the edit window
    // closes and deletes itself.
    window->setWindowModality(Qt::WindowModal);
    window->show();
}

} // namespace taxpayers
