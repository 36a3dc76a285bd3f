#pragma once

#include <QDialog>
#include <QString>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace invoices {

// A window that names one window invoice by its code (ed_fpdm) and number (ed_fphm), looks it up
// (sb_find) and acts on it (the action button). Enter moves from the code to the number and on
// to the look-up; leaving the number pads it to 8 digits. The action acts only on the invoice
// the last look-up confirmed: editing the code or the number withdraws it.
class InvoiceNumberDialog : public QDialog
{
    Q_OBJECT

protected:
    struct Captions
    {
        QString objectName;
        QString title;
        QString heading;
        QString find;
        QString actionName;
        QString action;
    };
    InvoiceNumberDialog(shell::AppContext &context, const Captions &captions, QWidget *parent);

    // A row of the form below the number, spanning both columns.
    void addRow(QWidget *widget);

    // The number padded as leaving its edit pads it, so that a look-up never depends on the edit
    // having been left first.
    QString paddedNumber();

    // Takes `code`/`number` as the invoice the action acts on, and enables the action.
    void confirm(const QString &code, const QString &number);
    // Forgets the confirmed invoice and disables the action.
    void withdraw();
    QString confirmedCode() const { return m_confirmedCode; }
    QString confirmedNumber() const { return m_confirmedNumber; }

    virtual void find() = 0;
    virtual void act() = 0;
    // The code edit was left for another control other than the look-up button.
    virtual void codeLeft() {}

    shell::AppContext &m_context;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_number = nullptr;

private:
    QGridLayout *m_fields = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_action = nullptr;
    QString m_confirmedCode;
    QString m_confirmedNumber;
};

} // namespace invoices
