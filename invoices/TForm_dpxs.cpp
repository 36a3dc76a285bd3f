/*
 * Shows the invoice selected in the login state as a printable report inside a modal dialog. The
 * constructor runs build, which reads the invoice, finds the template for its layout and returns
 * the finished report, and passes the result straight to the embedded preview. document(), printOn
 * and print fetch the report back from that preview, so paper and screen show the same thing.
 */
#include "invoices/TForm_dpxs.h"

#include "platform/report/ReportPreview.h"
#include "shell/AppContext.h"
#include "shell/NamedWidgets.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

namespace {

constexpr int kClientWidth = 721;
constexpr int kClientHeight = 514;
constexpr int kPanelHeight = 40;
const QString kInitialZoom = QStringLiteral("75%");

} // namespace

// build runs while the window is still being put together, so it must not touch the preview or the
// buttons, and an error box it raises appears before the window does.
TForm_dpxs::TForm_dpxs(shell::AppContext &context, QWidget *owner) : QDialog(owner), m_context(context)
{
    setObjectName(QStringLiteral("Form_dpxs"));
    setWindowTitle(QStringLiteral("单票显示"));

    // The preview with its tool bar (print, page set-up, zoom, export, close) sits in the window;
    // its close button closes the window.
    RMPreview_dpxs = new platform::ReportPreview(build(), &m_context.prompter(), this);
    RMPreview_dpxs->setObjectName(QStringLiteral("RMPreview_dpxs"));
    // The preview is itself a dialog and would open as a window of its own; plain widget flags let
    // the layout embed it.
    RMPreview_dpxs->setWindowFlags(Qt::Widget);
    if (auto *zoom = RMPreview_dpxs->findChild<QComboBox *>()) {
        const int index = zoom->findText(kInitialZoom);
        if (index >= 0)
            zoom->setCurrentIndex(index);
    }
    // A rejected dialog only hides itself, which would leave the frame standing with just the
    // bottom panel.
    connect(RMPreview_dpxs, &QDialog::rejected, this, &QDialog::close);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pl_bottom"));
    panel->setFixedHeight(kPanelHeight);
    sb_print = shell::namedButton(QStringLiteral("打印"), QStringLiteral("sb_print"));
    sb_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    buttons->addWidget(sb_print);
    buttons->addWidget(sb_close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RMPreview_dpxs, 1);
    layout->addWidget(panel);
    resize(kClientWidth, kClientHeight);
    if (owner) {
        const QRect frame = owner->window()->geometry();
        // With the owner's centre at (800, 450) the top left corner lands at (440, 193), the
        // halves being 360 and 257.
        move(frame.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }

    connect(sb_print, &QPushButton::clicked, this, &TForm_dpxs::print);
    connect(sb_close, &QPushButton::clicked, this, &QDialog::close);
}

void TForm_dpxs::showSelectedInvoice(shell::AppContext &context, QWidget *owner)
{
    auto *window = new TForm_dpxs(context, owner);
    // Closing deletes the window, so the pointer must not be used once exec has returned.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

const platform::ReportDocument &TForm_dpxs::document() const
{
    return RMPreview_dpxs->document();
}

bool TForm_dpxs::printOn(QPrinter *printer, QString *error) const
{
    return document().print(printer, error);
}

platform::ReportDocument TForm_dpxs::build()
{
    const shell::LoginState &login = m_context.login();
    SingleInvoice invoice;
    try {
        invoice = readSingleInvoice(m_context.db(), login.selectedTaxpayerId, login.selectedInvoiceCode,
                                    login.selectedInvoiceNumber);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
        return platform::ReportDocument();
    }
    // Set only after a successful read, so a database error leaves the layout at None.
    m_layout = invoice.layout;
    if (m_layout == SingleInvoiceLayout::None)
        return platform::ReportDocument();
    const QString path = QDir(m_context.settings().installationDir)
                             .filePath(QStringLiteral("report/") + singleInvoiceTemplate(m_layout));
    QString error;
    platform::ReportDocument document = buildSingleInvoiceDocument(path, invoice.variables, &error);
    if (!error.isEmpty())
        m_context.prompter().error(this, error);
    return document;
}

void TForm_dpxs::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the print dialog opens, so that it starts from the report's own paper and
    // orientation.
    printer.setPageLayout(document().pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, document().pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!printOn(&printer, &error))
        m_context.prompter().error(this, error);
}

} // namespace invoices
