#pragma once

#include <QString>

class QWidget;

namespace shell {
class AppContext;
}

namespace invoices {

// The central system takes a detail batch in requests of at most this many lines.
inline constexpr int kDetailLinesPerRequest = 20;

// Submits a detail verification batch to the central system with getFpcyxx: one invoice
// item and one tax item per line, the tax codes from the taxpayer's usage approval of the
// kind, read anew for every submission. No transaction is open while the central system
// answers; the batch is marked submitted only when every request was accepted, in one short
// transaction that checks again that it is still unsubmitted. The first request the central
// system does not accept ends the submission.
class DetailSubmission
{
public:
    DetailSubmission(shell::AppContext &context, QWidget *window);

    // Submits the batch `batchKey` of the taxpayer and kind; messages go through the prompter.
    // True when the central system accepted it and it is marked submitted.
    bool submit(const QString &taxpayerId, const QString &kindCode, const QString &batchKey);

private:
    shell::AppContext &m_context;
    QWidget *m_window;
};

} // namespace invoices
