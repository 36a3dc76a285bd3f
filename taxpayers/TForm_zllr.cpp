#include "taxpayers/TForm_zllr.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/ServiceBusClient.h"
#include "taxpayers/FormParts.h"
#include "taxpayers/TaxpayerRegistration.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace taxpayers {

TForm_zllr::TForm_zllr(shell::AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_zllr"));
    setWindowTitle(QStringLiteral("开票人资料录入"));

    m_qyid = namedEdit(QStringLiteral("ed_qyid"));
    m_find = namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    m_qymc = namedEdit(QStringLiteral("ed_qymc"));
    m_frdb = namedEdit(QStringLiteral("ed_frdb"));
    m_yyzhh = namedEdit(QStringLiteral("ed_yyzhh"));
    m_swdjh = namedEdit(QStringLiteral("ed_swdjh"));
    m_zy = namedEdit(QStringLiteral("ed_zy"));
    m_fy = namedEdit(QStringLiteral("ed_fy"));
    m_dz = namedEdit(QStringLiteral("ed_dz"));
    m_lxdh = namedEdit(QStringLiteral("ed_lxdh"));
    m_sjh = namedEdit(QStringLiteral("ed_sjh"));
    m_zclx = namedEdit(QStringLiteral("ed_zclx"));
    m_hymx = namedEdit(QStringLiteral("ed_hymx"));
    m_swjg = namedEdit(QStringLiteral("ed_swjg"));
    m_swlxr = namedEdit(QStringLiteral("ed_swlxr"));
    m_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    m_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    auto *grid = new QGridLayout;
    grid->addWidget(namedLabel(QStringLiteral("纳税人识别号:："), QStringLiteral("lb_qyid")), 0, 0);
    grid->addWidget(m_qyid, 0, 1, 1, 2);
    grid->addWidget(m_find, 0, 3);
    const struct
    {
        const char *caption;
        const char *name;
        QLineEdit *edit;
    } rows[] = {
        {"企业名称：", "lb_qymc", m_qymc},     {"企业法人：", "lb_frdb", m_frdb},
        {"营业执照号：", "lb_yyzhh", m_yyzhh}, {"税务登记号：", "lb_swdjh", m_swdjh},
        {"联系电话：", "lb_lxdh", m_lxdh},     {"手机号码：", "lb_sjh", m_sjh},
        {"主  营：", "lb_zy", m_zy},           {"副  营：", "lb_fy", m_fy},
        {"地  址：", "lb_dz", m_dz},           {"经济类型：", "lb_zclx", m_zclx},
        {"所属行业：", "lb_hymx", m_hymx},     {"主管税务机关：", "lb_swjg", m_swjg},
        {"税务联系人：", "lb_swlxr", m_swlxr},
    };
    int index = 0;
    for (const auto &row : rows) {
        const int line = 1 + index / 2;
        const int column = (index % 2) * 2;
        grid->addWidget(namedLabel(QString::fromUtf8(row.caption), QString::fromLatin1(row.name)), line,
                        column);
        grid->addWidget(row.edit, line, column + 1);
        ++index;
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    shell::EnterToNext(m_qyid, m_find);
    m_qyid->installEventFilter(this);
    // Editing the id forgets the id that the look-up confirmed.
    connect(m_qyid, &QLineEdit::textChanged, this, [this] { forgetConfirmedId(); });
    connect(m_find, &QPushButton::clicked, this, [this] { find(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    clearAll();
}

bool TForm_zllr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_qyid && event->type() == QEvent::FocusOut && !idLengthAcceptable(m_qyid->text()))
        m_context.prompter().message(this, idLengthMessage(), platform::Prompter::Icon::Warning);
    return QDialog::eventFilter(watched, event);
}

void TForm_zllr::forgetConfirmedId()
{
    m_confirmedId.clear();
    m_save->setEnabled(false);
}

void TForm_zllr::clearAll()
{
    m_held = TaxpayerInfo();
    for (QLineEdit *edit : {m_qyid, m_qymc, m_frdb, m_yyzhh, m_swdjh, m_lxdh, m_dz, m_zy, m_fy, m_sjh, m_zclx,
                            m_hymx, m_swjg, m_swlxr})
        edit->clear();
    forgetConfirmedId();
}

void TForm_zllr::showInfo(const TaxpayerInfo &info)
{
    m_qymc->setText(info.qymc);
    m_frdb->setText(info.frdb);
    m_yyzhh->setText(info.yyzhh);
    m_swdjh->setText(info.swdjh);
    m_lxdh->setText(info.lxdh);
    m_sjh->setText(info.sjh);
    m_zy->setText(info.zy);
    m_fy->setText(info.fy);
    m_dz->setText(info.dz);
    m_zclx->setText(info.zclx);
    m_hymx->setText(info.hymx);
    m_swjg->setText(info.swjg);
    m_swlxr->setText(info.swlxr);
}

TaxpayerInfo TForm_zllr::fieldTexts() const
{
    TaxpayerInfo fields = m_held;
    fields.qymc = m_qymc->text();
    fields.frdb = m_frdb->text();
    fields.yyzhh = m_yyzhh->text();
    fields.swdjh = m_swdjh->text();
    fields.lxdh = m_lxdh->text();
    fields.sjh = m_sjh->text();
    fields.zy = m_zy->text();
    fields.fy = m_fy->text();
    fields.dz = m_dz->text();
    return fields;
}

void TForm_zllr::find()
{
    const QString id = m_qyid->text().trimmed();
    try {
        const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
        const TaxpayerLookup lookup = QueryTaxpayerInfo(client, m_context.db(), registerEntryChannel(), id,
                                                        m_context.login().currentOperatorUnit, this);
        shell::ShowReplyCheck(m_context.prompter(), this, lookup.check);
        if (!lookup.found)
            return;
        m_held = lookup.info;
        showInfo(lookup.info);
        m_confirmedId = id;
        m_save->setEnabled(true);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_zllr::save()
{
    const Outcome outcome = saveRegisterEntry(m_context.db(), m_confirmedId, fieldTexts());
    if (!outcome.message.isEmpty()) {
        m_context.prompter().message(this, outcome.message,
                                     outcome.ok ? platform::Prompter::Icon::Information
                                                : platform::Prompter::Icon::Warning);
    }
    if (outcome.ok)
        clearAll();
}

} // namespace taxpayers
