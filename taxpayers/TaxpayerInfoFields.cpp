/*
 * Builds the row of edits shared by the register dialogs and moves data between them and a
 * TaxpayerInfo. One table, kFields, drives creation, layout, showing and reading, so an edit, its
 * caption and its struct member meet by index. A look-up fills both the edits and the held copy;
 * reading back starts from that copy and lays the current texts over it. That is how codes without
 * an edit of their own survive until a save.
 */
#include "taxpayers/TaxpayerInfoFields.h"

#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/ServiceBusClient.h"
#include "shell/ServiceBusSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace taxpayers {

using shell::namedEdit;
using shell::namedLabel;

namespace {

// One line of the table. Its position must equal the Field value, since m_edits and kFields are
// both indexed by it.
struct FieldLayout
{
    const char *name;    // the edit's object name; its caption label is "lb_" + the rest + "_t"
    const char *caption; // the caption shown before the edit
    // A pointer to member, so one loop can read or write any of the texts through info.*text.
    QString TaxpayerInfo::*text;
    const char *column; // the register column its text is stored in; none for the names of held codes
};

// In the order of TaxpayerInfoFields::Field.
const FieldLayout kFields[] = {
    {"ed_qymc", "企业名称：", &TaxpayerInfo::qymc, "dwmc"},
    {"ed_frdb", "企业法人：", &TaxpayerInfo::frdb, "frdb"},
    {"ed_yyzhh", "营业执照号：", &TaxpayerInfo::yyzhh, "yyzh"},
    {"ed_swdjh", "税务登记号：", &TaxpayerInfo::swdjh, "swdjzh"},
    {"ed_lxdh", "联系电话：", &TaxpayerInfo::lxdh, "lxdh"},
    {"ed_sjh", "手机号码：", &TaxpayerInfo::sjh, "sjhm"},
    {"ed_zy", "主  营：", &TaxpayerInfo::zy, "zy"},
    {"ed_fy", "副  营：", &TaxpayerInfo::fy, "fy"},
    {"ed_dz", "地  址：", &TaxpayerInfo::dz, "dwdz"},
    {"ed_zclx", "经济类型：", &TaxpayerInfo::zclx, nullptr},
    {"ed_hymx", "所属行业：", &TaxpayerInfo::hymx, nullptr},
    {"ed_swjg", "主管税务机关：", &TaxpayerInfo::swjg, nullptr},
    {"ed_swlxr", "税务联系人：", &TaxpayerInfo::swlxr, nullptr},
};

} // namespace

TaxpayerInfoFields::TaxpayerInfoFields()
{
    for (const FieldLayout &field : kFields)
        m_edits.append(field.column ? namedEdit(QString::fromLatin1(field.name), "dy_kpdw", field.column)
                                    : namedEdit(QString::fromLatin1(field.name)));
}

void TaxpayerInfoFields::addTo(QGridLayout *grid, int firstLine, const QList<Field> &order) const
{
    int index = 0;
    for (const Field field : order) {
        const QString name = QString::fromLatin1(kFields[field].name);
        const int line = firstLine + index / 2;
        const int column = (index % 2) * 2;
        // mid(3) cuts off "ed_", so "ed_qymc" gets the label name "lb_qymc_t".
        grid->addWidget(namedLabel(QString::fromUtf8(kFields[field].caption),
                                   QStringLiteral("lb_") + name.mid(3) + QStringLiteral("_t")),
                        line, column);
        grid->addWidget(m_edits.at(field), line, column + 1);
        ++index;
    }
}

bool TaxpayerInfoFields::lookUp(shell::AppContext &context, QWidget *window, const QString &channelId,
                                const QString &id)
{
    // Settings are loaded again for each look-up, so no client is kept between calls.
    const shell::ServiceBusClient client(shell::ServiceBusSettings::load(context.settings()));
    const TaxpayerLookup lookup =
        QueryTaxpayerInfo(client, context.db(), channelId, id, context.login().currentOperatorUnit, window);
    shell::ShowReplyCheck(context.prompter(), window, lookup.check);
    if (lookup.found)
        show(lookup.info);
    return lookup.found;
}

void TaxpayerInfoFields::show(const TaxpayerInfo &info)
{
    m_held = info;
    for (qsizetype i = 0; i < m_edits.size(); ++i)
        m_edits.at(i)->setText(info.*kFields[i].text);
}

TaxpayerInfo TaxpayerInfoFields::texts() const
{
    // Starting from the held copy keeps the codes: if someone retypes the text of zclx, jjlxbm
    // still has the looked-up value.
    TaxpayerInfo fields = m_held;
    for (qsizetype i = 0; i < m_edits.size(); ++i)
        fields.*kFields[i].text = m_edits.at(i)->text();
    return fields;
}

void TaxpayerInfoFields::clear()
{
    m_held = TaxpayerInfo();
    for (QLineEdit *edit : m_edits)
        edit->clear();
}

} // namespace taxpayers
