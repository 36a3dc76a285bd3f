#pragma once

#include <QString>

namespace shell {

// Invoice kind codes (bm_fplx.fplxbm) that the console names itself.

// The kind issued at the tax-office window for construction and installation work (建筑安装业窗口发票):
// the window's stock, permission and issued invoices.
inline const QString kConstructionInvoiceKind = QStringLiteral("261");

} // namespace shell
