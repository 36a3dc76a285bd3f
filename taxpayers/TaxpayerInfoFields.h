#pragma once

#include "taxpayers/TaxpayerInfo.h"

#include <QList>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace shell {
class AppContext;
}

namespace taxpayers {

// The thirteen fields that a registration look-up fills, as the register entry and the
// registration change both show them: each a named edit with its caption, together with the
// codes the last successful look-up found (a save stores those, not the texts that show them).
class TaxpayerInfoFields
{
public:
    enum Field
    {
        Qymc,
        Frdb,
        Yyzhh,
        Swdjh,
        Lxdh,
        Sjh,
        Zy,
        Fy,
        Dz,
        Zclx,
        Hymx,
        Swjg,
        Swlxr,
    };

    // Creates the edits without a parent; laying them out gives them one.
    TaxpayerInfoFields();

    QLineEdit *edit(Field field) const { return m_edits.at(field); }
    QList<QLineEdit *> edits() const { return m_edits; }

    // Lays the fields out two to a line from `firstLine`, in `order`, each after its caption.
    void addTo(QGridLayout *grid, int firstLine, const QList<Field> &order) const;

    // Asks the service bus for the taxpayer's registration data on `channelId` and shows the
    // reply's message. On success the fields show the data and its codes are held; otherwise
    // fields and held codes stay as they were. Throws DbError from the name look-ups.
    bool lookUp(shell::AppContext &context, QWidget *window, const QString &channelId, const QString &id);
    // Shows what a look-up found and holds its codes.
    void show(const TaxpayerInfo &info);
    // The texts the fields hold now, with the held codes: what a save stores.
    TaxpayerInfo texts() const;
    // Empties the fields and forgets the held codes.
    void clear();

private:
    QList<QLineEdit *> m_edits;
    TaxpayerInfo m_held;
};

} // namespace taxpayers
