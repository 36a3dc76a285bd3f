#pragma once

#include "shell/OfficeList.h"

#include <QString>

namespace shell {

// Who is logged in and what they may do; set at login and when the main window is first
// shown, then unchanged while the console runs. The Selected* values hand a chosen row from a
// query window to the detail window it opens.
struct LoginState
{
    bool loginOk = false;
    QString currentOperatorCode;
    QString currentOperatorUnit;
    bool canOperate = false;
    bool canQuery = false;
    QString operatorName;
    QString taxUnitCode;

    OfficeList queryOffices;
    OfficeList operateOffices;
    OfficeList bookOffices;

    QString selectedTaxpayerId;
    QString selectedDocumentKey;
    QString selectedInvoiceCode;
    QString selectedInvoiceNumber;
};

} // namespace shell
