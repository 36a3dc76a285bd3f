/*
 * Builds the construction-invoice window once and connects it to the class's look-up,
 * recalculation, save and print methods. The constructor has buildForm fill the widget members,
 * then runs InitIssueWindow, which empties the form and reads stock and permission through those
 * same members. Afterwards control arrives by signals: editing the taxpayer or project code
 * withdraws what m_payee and m_project confirmed, leaving a field goes through leave(), and the
 * buttons call their actions directly. The shared flag m_initialising keeps the edit handlers
 * quiet while clearForm empties the fields.
 */
#include "invoices/TForm_fptk_jzaz.h"

#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/TConvertUpperCase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// The issuing window's controls: built, named after the columns they save to, laid out, and wired
// to the window's actions.

namespace invoices {

namespace {

const QString kCaption = QStringLiteral("建筑安装发票填开");

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

TForm_fptk_jzaz::TForm_fptk_jzaz(shell::AppContext &context, QWidget *owner)
    : QDialog(owner), m_context(context)
{
    setObjectName(QStringLiteral("Form_fptk_jzaz"));
    // Must come before InitIssueWindow: the widget members are null until buildForm has assigned
    // them, and clearForm dereferences them without a check.
    buildForm();
    setWindowTitle(QStringLiteral("正在初始化，请稍候......"));
    // Can already raise a message, for instance when the unit has no stock roll left, so the final
    // caption is set only after it returns.
    InitIssueWindow();
    setWindowTitle(kCaption);
}

// Creates one line edit owned by the dialog. Pass table and column together or leave both out:
// only table is tested, and without it the edit is bound to no column.
QLineEdit *TForm_fptk_jzaz::addEdit(const char *name, const char *table, const char *column)
{
    QLineEdit *edit = table ? shell::namedEdit(QString::fromLatin1(name), table, column)
                            : shell::namedEdit(QString::fromLatin1(name));
    edit->setParent(this);
    // Hover hints and the double click that opens the project picker reach eventFilter only
    // through this; it compares the watched object, so fields it does not name simply pass on to
    // QDialog.
    edit->installEventFilter(this);
    return edit;
}

void TForm_fptk_jzaz::buildForm()
{
    // Each entry holds the address of a member pointer, so the loop assigns the member itself.
    // Only the first entry spells out std::pair, which fixes the element type for the rest.
    for (const auto &[label, name] : {std::pair{&lb_kpdw, "lb_kpdw"},
                                      {&lb_swdjzh, "lb_swdjzh"},
                                      {&lb_fpmc, "lb_fpmc"},
                                      {&lb_fpdm, "lb_fpdm"},
                                      {&lb_fphm, "lb_fphm"},
                                      {&lb_kprq, "lb_kprq"},
                                      {&lb_ts, "lb_ts"}})
        *label = shell::namedLabel(QString(), QString::fromLatin1(name));
    // A field whose text is saved names its column, whose width limits it.
    const struct
    {
        QLineEdit **edit;
        const char *name;
        const char *table;
        const char *column;
    } edits[] = {
        {&ed_qyid, "ed_qyid", "dy_kpdw", "qy_id"},  {&ed_xmbm, "ed_xmbm", "fp_jzazfp", "gcxmbm"},
        {&ed_xmmc, "ed_xmmc", "fp_jzazfp", "gcmc"}, {&ed_jzmj, "ed_jzmj", "fp_jzazfp", "jzmj"},
        {&ed_gcys, "ed_gcys", nullptr, nullptr},    {&ed_xmjl, "ed_xmjl", nullptr, nullptr},
        {&ed_jgrq, "ed_jgrq", nullptr, nullptr},    {&ed_fkdw, "ed_fkdw", "fp_jzazfp", "fkdw"},
        {&ed_gclb, "ed_gclb", "fp_jzazfp", "gclb"}, {&ed_glfy, "ed_glfy", nullptr, nullptr},
        {&ed_dxje, "ed_dxje", nullptr, nullptr},    {&ed_xxje, "ed_xxje", nullptr, nullptr},
        {&ed_cjdw, "ed_cjdw", "fp_jzazfp", "cjdw"}, {&ed_jsfs, "ed_jsfs", "fp_jzazfp", "jsfs"},
        {&ed_khyh, "ed_khyh", "fp_jzazfp", "khyh"}, {&ed_yhzh, "ed_yhzh", "fp_jzazfp", "yhzh"},
    };
    for (const auto &e : edits)
        *e.edit = addEdit(e.name, e.table, e.column);
    // Array indexes start at 0 but object names at 1: i = 2 fills ed_xm[2] with the edit named
    // "ed_xm3". Quantity, unit price and amount name no column; their text is checked when
    // RecalcTotal runs.
    for (int i = 0; i < 3; ++i) {
        const QByteArray line = QByteArray::number(i + 1);
        ed_xm[size_t(i)] = addEdit(QByteArray("ed_xm" + line).constData(), "fp_fptkmx", "kpxm");
        ed_dw[size_t(i)] = addEdit(QByteArray("ed_dw" + line).constData(), "fp_fptkmx", "xm1");
        ed_sl[size_t(i)] = addEdit(QByteArray("ed_sl" + line).constData());
        ed_dj[size_t(i)] = addEdit(QByteArray("ed_dj" + line).constData());
        ed_je[size_t(i)] = addEdit(QByteArray("ed_je" + line).constData());
    }
    ed_xmbm->setToolTip(QStringLiteral("双击单元格，可查询项目编码"));
    // Being no QLineEdit, the remark bypasses addEdit and is missed by the findChildren loop in
    // clearForm, which therefore empties it separately.
    me_bz = new QPlainTextEdit(this);
    me_bz->setObjectName(QStringLiteral("me_bz"));
    me_bz->setFixedHeight(48);
    shell::limitToColumn(me_bz, "fp_fptkzb", "bz1");
    // RecalcTotal gives this converter the total as cents / 100.0, so 12345 cents arrives as
    // 123.45. It does so only for totals above zero and otherwise clears ed_dxje itself.
    cuc_1 = new shell::TConvertUpperCase(this);
    cuc_1->setObjectName(QStringLiteral("cuc_1"));
    cuc_1->setZeroStyle(shell::usEmpty);
    cuc_1->setRound(true);
    sb_findqyid = shell::namedButton(QStringLiteral("提取开票单位"), QStringLiteral("sb_findqyid"));
    sb_find = shell::namedButton(QStringLiteral("查找"), QStringLiteral("sb_find"));
    sb_save = shell::namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    sb_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_print"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));

    // The top panel: taxpayer, invoice and permission. Its captions sit before their fields.
    m_topPanel = new QWidget(this);
    m_topPanel->setObjectName(QStringLiteral("pl_top"));
    // Entering the panel clears the project-code hint in the status bar.
    m_topPanel->installEventFilter(this);
    // Adding a widget to this layout reparents it from the dialog to the panel. ed_qyid is still
    // reached by clearForm, because findChildren searches recursively.
    auto *top = new QGridLayout(m_topPanel);
    top->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        const char *caption;
        QWidget *field;
        int row;
        int column;
    } topFields[] = {
        {"微机编码：", ed_qyid, 0, 0}, {"开票单位：", lb_kpdw, 0, 3}, {"税务登记号：", lb_swdjzh, 0, 5},
        {"发票名称：", lb_fpmc, 1, 0}, {"发票代码：", lb_fpdm, 1, 3}, {"发票号码：", lb_fphm, 1, 5},
        {"开票日期：", lb_kprq, 2, 0},
    };
    // The table gives the caption's column and the field takes the next one: the caption at 3 puts
    // lb_kpdw at 4. Column 2 of row 0 stays free for the look-up button.
    for (const auto &f : topFields) {
        top->addWidget(caption(QString::fromUtf8(f.caption), this), f.row, f.column);
        top->addWidget(f.field, f.row, f.column + 1);
    }
    top->addWidget(sb_findqyid, 0, 2);
    top->addWidget(lb_ts, 2, 3, 1, 4);

    // The bill form: captions as printed on the paper invoice, edits over its cells.
    auto *bill = new QGridLayout;
    const struct
    {
        const char *caption;
        QWidget *field;
        int row;
        int column;
        int span;
    } billFields[] = {
        {"项目编码", ed_xmbm, 0, 0, 1},  {"项目名称", ed_xmmc, 0, 3, 3},  {"建筑面积", ed_jzmj, 1, 0, 1},
        {"工程预算", ed_gcys, 1, 3, 1},  {"项目经理", ed_xmjl, 1, 5, 1},  {"付款单位", ed_fkdw, 2, 0, 2},
        {"工程类别", ed_gclb, 2, 3, 1},  {"竣工日期", ed_jgrq, 2, 5, 1},  {"管理费", ed_glfy, 7, 4, 1},
        {"备注", me_bz, 8, 0, 5},        {"大写合计", ed_dxje, 9, 0, 3},  {"￥", ed_xxje, 9, 4, 1},
        {"承建单位", ed_cjdw, 10, 0, 2}, {"结算方式", ed_jsfs, 10, 3, 1}, {"开户银行", ed_khyh, 11, 0, 2},
        {"银行帐号", ed_yhzh, 11, 3, 3},
    };
    // The span counts the field's columns only: ed_xmmc has its caption in column 3 and fills 4 to
    // 6. Rows 3 to 6 are left out of the table for the item headings and the three item lines, and
    // the fee and total figures land in column 5, under the amounts.
    for (const auto &f : billFields) {
        bill->addWidget(caption(QString::fromUtf8(f.caption), this), f.row, f.column);
        bill->addWidget(f.field, f.row, f.column + 1, 1, f.span);
    }
    bill->addWidget(sb_find, 0, 2);
    const QStringList heads{QStringLiteral("结算项目"), QStringLiteral("单位"), QStringLiteral("数量"),
                            QStringLiteral("单价"), QStringLiteral("金额")};
    for (int c = 0; c < heads.size(); ++c)
        bill->addWidget(caption(heads.at(c), this), 3, c + 1);
    for (int i = 0; i < 3; ++i) {
        const std::array<QLineEdit *, 5> line{ed_xm[size_t(i)], ed_dw[size_t(i)], ed_sl[size_t(i)],
                                              ed_dj[size_t(i)], ed_je[size_t(i)]};
        for (int c = 0; c < 5; ++c)
            bill->addWidget(line[size_t(c)], 4 + i, c + 1);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {sb_save, sb_print, sb_close})
        buttons->addWidget(b);

    sb_ts = new QStatusBar(this);
    sb_ts->setObjectName(QStringLiteral("sb_ts"));
    sb_ts->setSizeGripEnabled(false);
    m_hint = shell::namedLabel(QString(), QStringLiteral("sb_ts_hint"));
    m_remainder = shell::namedLabel(QString(), QStringLiteral("sb_ts_remainder"));
    sb_ts->addWidget(m_hint, 1);
    sb_ts->addWidget(m_remainder, 1);

    // A shown value that comes and goes (a taxpayer looked up, the form starting over) keeps the
    // place of a typical value, so that it does not lay the whole window out and paint it again.
    const QString han(16, QChar(0x5EFA));
    const QString digits(20, QLatin1Char('0'));
    for (const auto &[label, sample] : {std::pair<QLabel *, QString>{lb_kpdw, han},
                                        {lb_swdjzh, digits},
                                        {lb_fpmc, han.left(10)},
                                        {lb_fpdm, digits.left(12)},
                                        {lb_fphm, digits.left(10)},
                                        {lb_kprq, QStringLiteral("0000.00.00")},
                                        {m_hint, han},
                                        {m_remainder, QStringLiteral("工程余款:") + digits.left(14)}}) {
        // The size hint depends on the text, so the sample must be set before measuring; the
        // minimum size outlasts the clear. A longer value can still widen the label.
        label->setText(sample);
        label->setMinimumSize(label->sizeHint());
        label->clear();
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_topPanel);
    // The bill and button layouts were made without a parent; nesting them here is what places
    // their widgets in the dialog.
    layout->addLayout(bill);
    layout->addLayout(buttons);
    layout->addWidget(sb_ts);

    // Enter moves along the form as the paper is filled in.
    QList<QWidget *> chain{ed_qyid, ed_xmbm, ed_fkdw};
    for (int i = 0; i < 3; ++i)
        chain << ed_xm[size_t(i)] << ed_dw[size_t(i)] << ed_sl[size_t(i)] << ed_dj[size_t(i)]
              << ed_je[size_t(i)];
    chain << ed_glfy << me_bz;
    for (int i = 0; i + 1 < chain.size(); ++i)
        shell::EnterToNext(chain.at(i), chain.at(i + 1));
    shell::EnterToNext(ed_cjdw, ed_jsfs);
    shell::EnterToNext(ed_jsfs, ed_khyh);
    shell::EnterToNext(ed_khyh, ed_yhzh);

    // Editing a look-up field withdraws what its look-up confirmed.
    connect(ed_qyid, &QLineEdit::textChanged, this, [this] {
        if (m_initialising)
            return;
        m_payee.reset();
        lb_kpdw->clear();
        lb_swdjzh->clear();
        // A project is looked up under its taxpayer, so it falls with the payee. forgetProject
        // also disables the save button until both look-ups succeed again.
        forgetProject();
    });
    // Only the project is dropped here; the confirmed taxpayer stays, and the new code can be
    // looked up under it.
    connect(ed_xmbm, &QLineEdit::textChanged, this, [this] {
        if (!m_initialising)
            forgetProject();
    });
    // Leaving a field runs its handler; the look-up buttons look their field up themselves.
    shell::WhenLeft(ed_qyid, [this] { leave(ed_qyid); }, {sb_findqyid});
    shell::WhenLeft(ed_xmbm, [this] { leave(ed_xmbm); }, {sb_find});
    QList<QLineEdit *> figures{ed_glfy};
    for (int i = 0; i < 3; ++i)
        figures << ed_sl[size_t(i)] << ed_dj[size_t(i)] << ed_je[size_t(i)];
    // The edit is captured by value because the loop variable is gone when the handler runs. The
    // result of leave is ignored here; save() calls leave itself and stops when it returns false.
    for (QLineEdit *edit : figures)
        shell::WhenLeft(edit, [this, edit] { leave(edit); });
    // The flag only changes the wording of the not-found message, which gains an exclamation mark.
    connect(sb_findqyid, &QPushButton::clicked, this, [this] { lookUpTaxpayer(true); });
    connect(sb_find, &QPushButton::clicked, this, &TForm_fptk_jzaz::lookUpProject);
    connect(sb_save, &QPushButton::clicked, this, &TForm_fptk_jzaz::save);
    connect(sb_print, &QPushButton::clicked, this, &TForm_fptk_jzaz::print);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace invoices
