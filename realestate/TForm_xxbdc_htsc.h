#pragma once

#include <QDialog>

namespace shell {
class AppContext;
}

namespace realestate {

// "销售不动产合同单个审查": the single review of a sales agreement, kept as an empty window of
// that caption with no behaviour; its menu item is hidden unless the installation shows it.
class TForm_xxbdc_htsc : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_xxbdc_htsc(shell::AppContext &, QWidget *parent = nullptr) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Form_xxbdc_htsc"));
        setWindowTitle(QStringLiteral("销售不动产合同单个审查"));
    }
};

} // namespace realestate
