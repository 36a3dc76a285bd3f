#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace shell {
class AppContext;
}

namespace taxpayers {

// "请选择开票申报所需比对的税种": the tax kinds the tax-collection system registered for one
// taxpayer, with check boxes; "确定" hands the ticked codes back.
class TForm_sjbd_sz : public QDialog
{
    Q_OBJECT

public:
    TForm_sjbd_sz(shell::AppContext &context, const QString &taxpayerId, QWidget *parent = nullptr);

    // The codes ticked when "确定" closed the picker (accepted); empty otherwise.
    QStringList chosenCodes() const { return m_chosen; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void save();

    shell::AppContext &m_context;
    QString m_taxpayerId;
    bool m_filled = false;
    QStringList m_chosen;

    QTreeWidget *lv_sz = nullptr;
    QCheckBox *cb_all = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
