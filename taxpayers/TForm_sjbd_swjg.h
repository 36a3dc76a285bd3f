#pragma once

#include "shell/OfficeList.h"

#include <QDialog>

class QPushButton;

namespace shell {
class AppContext;
class OfficeTree;
} // namespace shell

namespace taxpayers {

// "请选择税务机关": the offices the comparison register lists, ticked in the operator's query
// jurisdiction tree.
class TForm_sjbd_swjg : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_sjbd_swjg(shell::AppContext &context, QWidget *parent = nullptr);

    // The ticked offices after "确定"; empty when none was ticked or the picker was not confirmed.
    const shell::OfficeList &chosenOffices() const { return m_chosen; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void confirm();

    shell::AppContext &m_context;
    shell::OfficeList m_chosen;
    bool m_loaded = false;

    shell::OfficeTree *ctr_cxswjg = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace taxpayers
