#pragma once

#include "shell/ClientConfig.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace shell {

class AppContext;
class ReminderContactGrid;

// "系统参数设置": the short-message system, the reminder contacts, the print-layout password
// of the enterprise invoicing client and its client.ini.
class TForm_cssz_system : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_cssz_system(AppContext &context, QWidget *parent = nullptr);

    // Where the scrambling of client.ini takes its start values (random unless a test fixes them).
    void setStartValueSource(StartValueSource source) { m_startValues = std::move(source); }

private:
    void pageShown(int index);
    void loadSms();
    void enableSmsEdits();
    void saveSms();
    void saveReportPassword();
    void writeClientIni();
    void readClientIni();

    AppContext &m_context;
    StartValueSource m_startValues = randomStartValues();
    QTabWidget *pc_cssz = nullptr;
    QWidget *ts_1 = nullptr;
    QWidget *ts_2 = nullptr;
    QWidget *ts_3 = nullptr;
    QWidget *ts_4 = nullptr;
    QWidget *ts_5 = nullptr;
    QCheckBox *cb_sms = nullptr;
    QLineEdit *ed_je = nullptr;
    QLineEdit *ed_smshm = nullptr;
    QLineEdit *ed_smsdw = nullptr;
    QPushButton *sb_sms = nullptr;
    ReminderContactGrid *m_contacts = nullptr;
    QLineEdit *ed_reportpwd = nullptr;
    QPushButton *sb_reportsave = nullptr;
    QLineEdit *ed_ip = nullptr;
    QPushButton *sb_ipsave = nullptr;
    QPushButton *sb_read = nullptr;
};

} // namespace shell
