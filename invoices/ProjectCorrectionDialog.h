#pragma once

#include "invoices/ProjectCorrection.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {
class AppContext;
}

namespace invoices {

// What the budget and the final-accounts corrections share: the taxpayer whose operate right is
// checked when its field is left, the project found by "查询" in the state the correction needs,
// its figures, and the two edits of the new area and amount. A save writes only the project that
// the last "查询" confirmed; editing the taxpayer or the project code forgets it.
class ProjectCorrectionDialog : public QDialog
{
    Q_OBJECT

public:
    ProjectCorrectionDialog(ProjectCorrection kind, shell::AppContext &context, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initialise();
    void forgetTaxpayer();
    void forgetProject();
    void lookUpTaxpayer();
    void find();
    void showProject(const CorrectedProject &project);
    void save();

    const ProjectCorrection m_kind;
    shell::AppContext &m_context;
    QString m_confirmedTaxpayer;
    std::optional<CorrectedProject> m_project;
    QList<QLabel *> m_values; // the labels that show the project

    QLineEdit *ed_qyid = nullptr;
    QLineEdit *ed_dwmc = nullptr;
    QLineEdit *ed_hth = nullptr;
    QPushButton *sb_find = nullptr;
    QLabel *lb_xmmc = nullptr;
    QLabel *lb_jzmj = nullptr;
    QLabel *lb_gcys = nullptr;
    QLabel *lb_kgrq = nullptr;
    QLabel *lb_zt = nullptr;
    QLabel *lb_kpje = nullptr;
    QLabel *lb_jsdw = nullptr;
    QLabel *lb_jzgq = nullptr;
    QLabel *lb_jgrq = nullptr;
    QLabel *lb_fkdw = nullptr;
    QLabel *lb_skdw = nullptr;
    QLabel *lb_jsmj = nullptr; // final accounts only
    QLabel *lb_jsje = nullptr; // final accounts only
    QLabel *lb_jsrq = nullptr; // final accounts only
    QLineEdit *ed_jsje = nullptr;
    QLineEdit *ed_jsmj = nullptr;
    QPushButton *sb_save = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace invoices
