#pragma once

#include "taxpayers/TaxpayerInfo.h"

#include <QList>

class QGridLayout;
class QLineEdit;

namespace taxpayers {

// The thirteen fields that a registration look-up fills, as the register entry and the
// registration change both show them: each a named edit with its caption.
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

    // Shows what a look-up found.
    void show(const TaxpayerInfo &info);
    // The texts the fields hold now, with the held codes of `held`: what a save stores.
    TaxpayerInfo texts(const TaxpayerInfo &held) const;
    void clear();

private:
    QList<QLineEdit *> m_edits;
};

} // namespace taxpayers
