/*
 * Builds the common form for looking up one invoice and acting on it, and keeps the pair of code
 * and number that the action may use. A derived window supplies find() and act(): its look-up
 * calls confirm() on success, and its action reads the confirmed pair instead of the edits. The
 * pair and the enabled state of the action button change together in confirm() and withdraw().
 */
#include "invoices/InvoiceNumberDialog.h"

#include "invoices/WindowInvoicePrint.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

// find() and act() are pure virtual here, so the constructor only connects them to clicks; they
// run once the derived window exists.
InvoiceNumberDialog::InvoiceNumberDialog(shell::AppContext &context, const Captions &captions,
                                         QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(captions.objectName);
    setWindowTitle(captions.title);

    QLabel *heading = shell::namedLabel(captions.heading, QStringLiteral("lb_bt"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    m_code = shell::namedEdit(QStringLiteral("ed_fpdm"), "fp_fptkzb", "fpdm");
    m_number = shell::namedEdit(QStringLiteral("ed_fphm"), "fp_fptkzb", "fphm");

    // Kept as a member so that addRow can extend the form after construction.
    m_fields = new QGridLayout;
    m_fields->addWidget(shell::namedLabel(QStringLiteral("发票代码："), QStringLiteral("lb_fpdm")), 0, 0);
    m_fields->addWidget(m_code, 0, 1);
    m_fields->addWidget(shell::namedLabel(QStringLiteral("发票号码："), QStringLiteral("lb_fphm")), 1, 0);
    m_fields->addWidget(m_number, 1, 1);

    m_find = shell::namedButton(captions.find, QStringLiteral("sb_find"));
    m_action = shell::namedButton(captions.action, captions.actionName);
    QPushButton *close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_find);
    buttons->addWidget(m_action);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(m_fields);
    layout->addLayout(buttons);

    m_action->setEnabled(false);
    shell::EnterToNext(m_code, m_number);
    shell::EnterToNext(m_number, m_find);
    // The look-up checks and pads what it reads itself.
    shell::WhenLeft(m_code, [this] { codeLeft(); }, {m_find});
    shell::WhenLeft(m_number, [this] { paddedNumber(); }, {m_find});

    connect(m_find, &QPushButton::clicked, this, [this] { find(); });
    // A click also needs a non-empty confirmed code. confirm() enables the button whatever it is
    // given, so it must be passed a real code.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (!m_confirmedCode.isEmpty())
            act();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Another code or number is another invoice: it must be looked up before the action.
    connect(m_code, &QLineEdit::textEdited, this, &InvoiceNumberDialog::withdraw);
    // textEdited fires for typing but not for setText. Padding 123 to 00000123 in paddedNumber
    // therefore does not withdraw an invoice that was just confirmed.
    connect(m_number, &QLineEdit::textEdited, this, &InvoiceNumberDialog::withdraw);
}

void InvoiceNumberDialog::addRow(QWidget *widget)
{
    // rowCount() is the first free row: 2 for the first added widget, as the code and number take
    // rows 0 and 1.
    m_fields->addWidget(widget, m_fields->rowCount(), 0, 1, 2);
}

QString InvoiceNumberDialog::paddedNumber()
{
    // Writes the padded number into the edit, so the user sees the same text the look-up receives.
    m_number->setText(padInvoiceNumber(m_number->text()));
    return m_number->text();
}

void InvoiceNumberDialog::confirm(const QString &code, const QString &number)
{
    m_confirmedCode = code;
    m_confirmedNumber = number;
    m_action->setEnabled(true);
}

void InvoiceNumberDialog::withdraw()
{
    // Clearing the pair as well as disabling the button keeps an old invoice from being read
    // through the getters.
    m_confirmedCode.clear();
    m_confirmedNumber.clear();
    m_action->setEnabled(false);
}

} // namespace invoices
