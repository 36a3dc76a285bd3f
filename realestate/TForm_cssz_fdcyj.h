#pragma once

#include "realestate/WarningValues.h"

#include <QDialog>
#include <QSet>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace shell {
class AppContext;
}

namespace realestate {

// "房地产开发成本----预警值设定": generates a year's cost warning values and edits them.
class TForm_cssz_fdcyj : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_cssz_fdcyj(shell::AppContext &context, QWidget *parent = nullptr);

private:
    // One edit page: its grid, the rows whose value was changed and not yet written.
    struct EditPage
    {
        WarningWorks works;
        QTableWidget *grid = nullptr;
        QPushButton *save = nullptr;
        QSet<int> changed;
        bool loading = false;
    };

    QWidget *generatePage(WarningWorks works, QLineEdit *&year, QPushButton *&generate, QPushButton *&view,
                          QTableWidget *&grid, const char *yearName, const char *generateName,
                          const char *viewName, const char *gridName);
    QWidget *editPage(EditPage &page, const char *gridName, const char *viewName, const char *saveName);
    void generate(WarningWorks works);
    void showValues(WarningWorks works, QTableWidget *grid, bool editable);
    void viewForEdit(EditPage &page);
    // Writes the changed rows of the page; a value refused stays changed. Returns whether all went.
    bool post(EditPage &page);

    shell::AppContext &m_context;
    EditPage m_main;
    EditPage m_auxiliary;

    QTabWidget *pc_main = nullptr;
    QLineEdit *ed_yy = nullptr;
    QPushButton *sb_ztgccs = nullptr;
    QPushButton *sb_ckztgc = nullptr;
    QTableWidget *DBGridEh_yjz = nullptr;
    QLineEdit *ed_fsyy = nullptr;
    QPushButton *sb_fsgccs = nullptr;
    QPushButton *sb_ckfscs = nullptr;
    QTableWidget *DBGridEh_fsgc = nullptr;
    QPushButton *sb_close = nullptr;
};

} // namespace realestate
