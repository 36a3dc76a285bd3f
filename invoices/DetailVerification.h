#pragma once

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace platform {
class DbSession;
}

namespace shell {
class AppContext;
class OfficeList;
} // namespace shell

namespace invoices {

// A detail batch labels its month "yyyymm"; a summary batch its day "yyyymmdd". Both kinds
// share fp_fpbyzb, and the label's length is what tells them apart.
QString detailBatchLabel(int year, int month);
bool isDetailBatchLabel(const QString &ssrq);

// One detail batch of a taxpayer and invoice kind, as its tree node shows it.
struct DetailBatch
{
    QString key;  // wdh_byzb
    QString ssrq; // the month "yyyymm"
    bool submitted = false;
};

// The detail batches of a taxpayer and kind, submitted ones included, oldest month first;
// summary batches of the same taxpayer and kind are left out. Throws DbError.
QList<DetailBatch> detailBatches(platform::DbSession &db, const QString &taxpayerId, const QString &kindCode);

// Generates the month's batch of the taxpayer and kind inside the caller's transaction: locks
// the taxpayer first, checks the operate right, that the month has no batch yet and that the
// taxpayer holds an approval of the kind, then writes the batch with one line per unverified
// invoice of the month and marks the month's invoices verified. Throws DbError with the
// refusal's text. Returns the new batch key.
QString generateDetailBatch(platform::DbSession &db, const QString &taxpayerId, const QString &kindCode,
                            int year, int month, const QString &operatorCode,
                            const shell::OfficeList &operateOffices,
                            const QDate &today = QDate::currentDate());

// Deletes an unsubmitted detail batch of the taxpayer and kind inside the caller's transaction
// and marks its invoices unverified again. Throws DbError when the batch was submitted or is
// gone.
void cancelDetailBatch(platform::DbSession &db, const QString &taxpayerId, const QString &kindCode,
                       const QString &batchKey, const shell::OfficeList &operateOffices);

// Generation and cancel of the detail batches of one taxpayer and invoice kind: a batch is one
// calendar month with one line per issued invoice not yet verified. Messages go through the
// context's prompter over `window`.
class DetailVerification
{
public:
    DetailVerification(shell::AppContext &context, QWidget *window);

    // Generates the month's batch, marks every invoice of the month verified and returns the
    // new batch key; empty when a check refused it or the save failed (the message is shown).
    QString generate(const QString &taxpayerId, const QString &kindCode, int year, int month,
                     const QDate &today = QDate::currentDate());

    // Deletes an unsubmitted batch of the taxpayer and kind and marks its invoices unverified
    // again. True when cancelled.
    bool cancel(const QString &taxpayerId, const QString &kindCode, const QString &batchKey);

private:
    shell::AppContext &m_context;
    QWidget *m_window;
};

} // namespace invoices
