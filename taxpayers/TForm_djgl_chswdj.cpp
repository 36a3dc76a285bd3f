#include "taxpayers/TForm_djgl_chswdj.h"

#include "shell/AppContext.h"
#include "shell/ServiceBusClient.h"
#include "taxpayers/FormParts.h"
#include "taxpayers/TaxpayerRegistration.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace taxpayers {

TForm_djgl_chswdj::TForm_djgl_chswdj(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_djgl_chswdj"));
    setWindowTitle(QStringLiteral("变更税务登记信息"));

    m_qyid = namedEdit(QStringLiteral("ed_qyid"));
    m_find = namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    auto *top = new QHBoxLayout;
    top->addWidget(namedLabel(QStringLiteral("纳税人识别号："), QStringLiteral("lb_qyid")));
    top->addWidget(m_qyid);
    top->addWidget(m_find);

    m_nsrmc = namedLabel(QString(), QStringLiteral("lb_nsrmc"));
    m_swdjhOld = namedLabel(QString(), QStringLiteral("lb_swdjh"));
    m_fr = namedLabel(QString(), QStringLiteral("lb_fr"));
    auto *old = new QGroupBox(QStringLiteral("原税务登记信息"));
    old->setObjectName(QStringLiteral("gb_yxx"));
    auto *oldLayout = new QGridLayout(old);
    oldLayout->addWidget(namedLabel(QStringLiteral("纳税人名称："), QStringLiteral("lb_nsrmc_t")), 0, 0);
    oldLayout->addWidget(m_nsrmc, 0, 1);
    oldLayout->addWidget(namedLabel(QStringLiteral("税务登记号："), QStringLiteral("lb_swdjh_t")), 1, 0);
    oldLayout->addWidget(m_swdjhOld, 1, 1);
    oldLayout->addWidget(namedLabel(QStringLiteral("法人："), QStringLiteral("lb_fr_t")), 2, 0);
    oldLayout->addWidget(m_fr, 2, 1);

    m_qymc = namedEdit(QStringLiteral("ed_qymc"));
    m_frdb = namedEdit(QStringLiteral("ed_frdb"));
    m_yyzhh = namedEdit(QStringLiteral("ed_yyzhh"));
    m_swdjh = namedEdit(QStringLiteral("ed_swdjh"));
    m_lxdh = namedEdit(QStringLiteral("ed_lxdh"));
    m_zy = namedEdit(QStringLiteral("ed_zy"));
    m_fy = namedEdit(QStringLiteral("ed_fy"));
    m_sjh = namedEdit(QStringLiteral("ed_sjh"));
    m_dz = namedEdit(QStringLiteral("ed_dz"));
    m_zclx = namedEdit(QStringLiteral("ed_zclx"));
    m_hymx = namedEdit(QStringLiteral("ed_hymx"));
    m_swjg = namedEdit(QStringLiteral("ed_swjg"));
    m_swlxr = namedEdit(QStringLiteral("ed_swlxr"));
    auto *changed = new QGroupBox(QStringLiteral("变更后登记信息"));
    changed->setObjectName(QStringLiteral("gb_bghxx"));
    auto *changedLayout = new QGridLayout(changed);
    const struct
    {
        const char *caption;
        const char *name;
        QLineEdit *edit;
    } rows[] = {
        {"企业名称：", "lb_qymc", m_qymc},     {"企业法人：", "lb_frdb", m_frdb},
        {"营业执照号：", "lb_yyzhh", m_yyzhh}, {"税务登记号：", "lb_swdjh2", m_swdjh},
        {"联系电话：", "lb_lxdh", m_lxdh},     {"主  营：", "lb_zy", m_zy},
        {"副  营：", "lb_fy", m_fy},           {"手机号码：", "lb_sjh", m_sjh},
        {"地  址：", "lb_dz", m_dz},           {"经济类型：", "lb_zclx", m_zclx},
        {"所属行业：", "lb_hymx", m_hymx},     {"主管税务机关：", "lb_swjg", m_swjg},
        {"税务联系人：", "lb_swlxr", m_swlxr},
    };
    int index = 0;
    for (const auto &row : rows) {
        const int line = index / 2;
        const int column = (index % 2) * 2;
        changedLayout->addWidget(namedLabel(QString::fromUtf8(row.caption), QString::fromLatin1(row.name)),
                                 line, column);
        changedLayout->addWidget(row.edit, line, column + 1);
        // The changed data come from the service bus only: read-only on a grey background.
        row.edit->setReadOnly(true);
        QPalette palette = row.edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        row.edit->setPalette(palette);
        ++index;
    }

    m_save = namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    m_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(old);
    layout->addWidget(changed);
    layout->addLayout(buttons);

    connect(m_qyid, &QLineEdit::textChanged, this, [this] { forgetConfirmedId(); });
    connect(m_find, &QPushButton::clicked, this, [this] { find(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    clearAll();
}

void TForm_djgl_chswdj::forgetConfirmedId()
{
    m_confirmedId.clear();
    m_save->setEnabled(false);
}

void TForm_djgl_chswdj::clearAll()
{
    m_held = TaxpayerInfo();
    for (QLabel *label : {m_nsrmc, m_swdjhOld, m_fr})
        label->clear();
    for (QLineEdit *edit : {m_qyid, m_qymc, m_frdb, m_yyzhh, m_swdjh, m_lxdh, m_zy, m_fy, m_sjh, m_dz, m_zclx,
                            m_hymx, m_swjg, m_swlxr})
        edit->clear();
    forgetConfirmedId();
}

void TForm_djgl_chswdj::showInfo(const TaxpayerInfo &info)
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

TaxpayerInfo TForm_djgl_chswdj::fieldTexts() const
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

void TForm_djgl_chswdj::find()
{
    if (m_qyid->text().isEmpty())
        return;
    const QString id = m_qyid->text().trimmed();
    // A look-up that does not succeed leaves nothing to save, even the values of a unit before.
    forgetConfirmedId();
    try {
        RegisteredTaxpayer row;
        const Outcome found =
            findRegisteredTaxpayer(m_context.db(), m_context.login().operateOffices, id, &row);
        if (!found.ok) {
            m_context.prompter().message(this, found.message, platform::Prompter::Icon::Warning);
            return;
        }
        m_nsrmc->setText(row.dwmc);
        m_swdjhOld->setText(row.swdjzh);
        m_fr->setText(row.frdb);

        const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
        const TaxpayerLookup lookup = QueryTaxpayerInfo(client, m_context.db(), registrationChangeChannel(),
                                                        id, m_context.login().currentOperatorUnit, this);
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

void TForm_djgl_chswdj::save()
{
    const Outcome outcome =
        saveRegistrationChange(m_context.db(), m_context.login().operateOffices, m_confirmedId, fieldTexts());
    m_context.prompter().message(this, outcome.message,
                                 outcome.ok ? platform::Prompter::Icon::Information
                                            : platform::Prompter::Icon::Warning);
    if (outcome.ok)
        clearAll();
}

} // namespace taxpayers
