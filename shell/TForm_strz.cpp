#include "shell/TForm_strz.h"

#include "platform/ResultGrid.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/OperationLog.h"
#include "shell/OperationLogPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

namespace {

QComboBox *conditionCombo(const platform::QueryCondition *conditions, int count, const QString &name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(conditions[i].caption));
    combo->setCurrentIndex(-1);
    return combo;
}

} // namespace

TForm_strz::TForm_strz(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_strz"));
    setWindowTitle(QStringLiteral("系统操作日志"));

    m_office = new QComboBox;
    m_office->setObjectName(QStringLiteral("cbb_swjg"));
    m_all = new QCheckBox(QStringLiteral("全部"));
    m_all->setObjectName(QStringLiteral("cb_all"));
    m_from = namedDatePicker(QStringLiteral("dtp_rq1"));
    m_to = namedDatePicker(QStringLiteral("dtp_rq2"));
    auto *basic = new QGroupBox(QStringLiteral("基本条件"));
    basic->setObjectName(QStringLiteral("gb_jbtj"));
    auto *basicLayout = new QGridLayout(basic);
    basicLayout->addWidget(namedLabel(QStringLiteral("税务机关："), QStringLiteral("lb_swjg")), 0, 0);
    basicLayout->addWidget(m_office, 0, 1);
    basicLayout->addWidget(m_all, 0, 2);
    basicLayout->addWidget(namedLabel(QStringLiteral("记录日期"), QStringLiteral("lb_rq")), 1, 0);
    basicLayout->addWidget(m_from, 1, 1);
    basicLayout->addWidget(m_to, 1, 2);

    m_fuzzy = conditionCombo(kOperationLogFuzzy, kOperationLogFuzzyCount, QStringLiteral("cbb_mhcx"));
    m_fuzzyText = new QLineEdit;
    m_fuzzyText->setObjectName(QStringLiteral("ed_mhcx"));
    refuseControlCharacters(m_fuzzyText);
    auto *fuzzy = new QGroupBox(QStringLiteral("模糊查询"));
    fuzzy->setObjectName(QStringLiteral("gb_mhcx"));
    auto *fuzzyLayout = new QHBoxLayout(fuzzy);
    fuzzyLayout->addWidget(m_fuzzy);
    fuzzyLayout->addWidget(namedLabel(QStringLiteral("包含"), QStringLiteral("lb_bh")));
    fuzzyLayout->addWidget(m_fuzzyText);

    m_exact = conditionCombo(kOperationLogExact, kOperationLogExactCount, QStringLiteral("cbb_jqcx"));
    m_exactText = new QLineEdit;
    m_exactText->setObjectName(QStringLiteral("ed_jqcx"));
    refuseControlCharacters(m_exactText);
    m_exactText->installEventFilter(this);
    auto *exact = new QGroupBox(QStringLiteral("精确查询"));
    exact->setObjectName(QStringLiteral("gb_jqcx"));
    auto *exactLayout = new QHBoxLayout(exact);
    exactLayout->addWidget(m_exact);
    exactLayout->addWidget(namedLabel(QStringLiteral("等于"), QStringLiteral("lb_dy")));
    exactLayout->addWidget(m_exactText);

    m_find = namedButton(QStringLiteral("查询"), QStringLiteral("sb_find"));
    m_print = namedButton(QStringLiteral("打印"), QStringLiteral("sb_print"));
    m_close = namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_find);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(basic);
    conditions->addWidget(fuzzy);
    conditions->addWidget(exact);
    conditions->addLayout(buttons);

    m_grid = new platform::ResultGrid;
    m_grid->setObjectName(QStringLiteral("DBGridEh_rz"));
    m_grid->setColumns(operationLogColumns());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(m_grid, 1);
    resize(1000, 600);

    m_all->setChecked(true);
    try {
        FillOfficeCombo(m_office, m_context, OfficeScope::QueryJurisdiction);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    m_office->setCurrentIndex(-1);
    m_office->setEnabled(false);
    const QDate today = QDate::currentDate();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    m_print->setEnabled(false);

    connect(m_all, &QCheckBox::clicked, this, [this] { m_office->setEnabled(!m_all->isChecked()); });
    connect(m_find, &QPushButton::clicked, this, &TForm_strz::find);
    connect(m_print, &QPushButton::clicked, this, &TForm_strz::print);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

bool TForm_strz::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the exact-condition edit for another control of the window completes a typed
    // taxpayer number shorter than a full id while "微机编码" is chosen; a full id is searched as
    // typed.
    if (watched == m_exactText && leftForAnotherControl(event) &&
        m_exact->currentIndex() == kOperationLogExactTaxpayerId)
        CompleteTaxpayerId(m_exactText, IdCompletion::PrefixBelow15, m_context);
    return QDialog::eventFilter(watched, event);
}

void TForm_strz::find()
{
    OperationLogFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.allOffices = m_all->isChecked();
    filter.officeName = m_office->currentText();
    filter.fuzzyIndex = m_fuzzy->currentIndex();
    filter.fuzzyText = m_fuzzyText->text();
    filter.exactIndex = m_exact->currentIndex();
    filter.exactText = m_exactText->text();
    try {
        m_grid->open(m_context.db(), operationLogQuery(filter, m_context.login().queryOffices),
                     operationLogOrder());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    m_print->setEnabled(m_grid->hasRows());
}

void TForm_strz::print()
{
    // The printout's footer is the grid's: wait for a count still running.
    if (m_grid->isCounting()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_grid->waitForTotals();
        QApplication::restoreOverrideCursor();
    }
    const QString format = QStringLiteral("yyyy-MM-dd");
    printOperationLog(m_context, this, *m_grid, m_from->date().toString(format),
                      m_to->date().toString(format));
}

} // namespace shell
