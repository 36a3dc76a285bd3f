/*
 * Builds a print window around one invoice taken from the login state, and does all of its reading
 * in the constructor. build() turns the invoice's code and number into a report document and hands
 * it to the preview. From then on the preview holds the only copy this class uses: document()
 * returns it, and print() takes page layout, page count and output from it. Database and report
 * errors go to the prompter and leave the window open.
 */
#include "invoices/TForm_fptk_jzaz_design.h"

#include "invoices/WindowInvoicePrint.h"
#include "platform/report/ReportPreviewWidget.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportTemplateFile.h"

#include <QDir>
#include <QEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

namespace {

// Measured from the panel's right edge to the button's left edge: with a width of 90, 50 pixels
// stay free on the right.
constexpr int kCloseFromRight = 140;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kPanelHeight = 40;

// Centres the button vertically, here at y = (40 - 28) / 2 = 6. The panel has no layout, so the
// geometry set here stays until code moves the button.
QPushButton *button(const QString &text, const QString &name, QWidget *panel, int x)
{
    QPushButton *b = shell::namedButton(text, name);
    b->setParent(panel);
    b->setGeometry(x, (kPanelHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
    return b;
}

} // namespace

TForm_fptk_jzaz_design::TForm_fptk_jzaz_design(shell::AppContext &context, QWidget *owner)
    : QDialog(owner), m_context(context)
{
    setObjectName(QStringLiteral("Form_fptk_jzaz_design"));
    setWindowTitle(QStringLiteral("建筑安装发票打印窗口"));

    m_buttons = new QWidget;
    m_buttons->setObjectName(QStringLiteral("pl_con"));
    m_buttons->setFixedHeight(kPanelHeight);
    m_print = button(QStringLiteral("打印"), QStringLiteral("sb_print"), m_buttons, 20);
    m_design =
        button(QStringLiteral("格式设计"), QStringLiteral("sb_design"), m_buttons, 20 + kButtonWidth + 10);
    // The layout belongs to the installation; it is edited as a file, not from this window.
    m_design->setVisible(false);
    // The x of 0 is only a placeholder; eventFilter() places the button once the panel gets its
    // size.
    m_close = button(QStringLiteral("关闭"), QStringLiteral("sb_close"), m_buttons, 0);
    // Installed after m_close exists, because the filter uses that pointer on the panel's resize
    // events.
    m_buttons->installEventFilter(this);

    m_preview = new platform::ReportPreviewWidget;
    m_preview->setObjectName(QStringLiteral("RMPreview1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_buttons);
    layout->addWidget(m_preview, 1);
    resize(1000, 700);

    connect(m_print, &QPushButton::clicked, this, &TForm_fptk_jzaz_design::print);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    build();
}

void TForm_fptk_jzaz_design::printSelectedInvoice(shell::AppContext &context, QWidget *owner)
{
    // Must be on the heap, since WA_DeleteOnClose deletes it. The pointer is dead once exec()
    // returns.
    auto *window = new TForm_fptk_jzaz_design(context, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

const platform::ReportDocument &TForm_fptk_jzaz_design::document() const
{
    return m_preview->document();
}

bool TForm_fptk_jzaz_design::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the close button at a fixed distance from the right edge: a panel 1000 wide puts it at
    // x = 860. The event still goes on to the base class, so the panel handles its resize as
    // usual.
    if (watched == m_buttons && event->type() == QEvent::Resize)
        m_close->move(m_buttons->width() - kCloseFromRight, m_close->y());
    return QDialog::eventFilter(watched, event);
}

void TForm_fptk_jzaz_design::build()
{
    // Runs inside the constructor, so an error message here appears before the window itself does.
    const shell::LoginState &login = m_context.login();
    if (login.selectedInvoiceCode.isEmpty() || login.selectedInvoiceNumber.isEmpty())
        return;
    WindowInvoicePrintout printout;
    try {
        printout =
            readWindowInvoicePrintout(m_context.db(), login.currentOperatorUnit, login.selectedInvoiceCode,
                                      login.selectedInvoiceNumber, smsCheckNumber(m_context.settings()));
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return;
    }
    // An invoice that was not found does not stop the build; the document is still made from the
    // printout's variables, and callers learn the result through invoiceFound().
    m_found = printout.found;
    const QString path = shell::reportTemplatePath(m_context.settings().installationDir,
                                                   QLatin1String(kWindowInvoiceTemplate));
    QString error;
    // The document is set before the error is looked at, so the preview shows whatever was built
    // even when a message follows.
    m_preview->setDocument(buildWindowInvoiceDocument(path, printout.variables, &error));
    if (!error.isEmpty())
        m_context.prompter().error(this, error);
}

void TForm_fptk_jzaz_design::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts from the report's own page layout.
    printer.setPageLayout(document().pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, document().pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!document().print(&printer, &error))
        m_context.prompter().error(this, error);
}

} // namespace invoices
