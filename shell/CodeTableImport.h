#pragma once

#include <QString>

namespace platform {
class DbSession;
}

namespace shell {

// The tax-collection system's code translation tables the console keeps copies of.
enum class CodeTable
{
    Industries,         // TRANS_DM_HYMX -> tax_dm_hymx
    RegistrationTypes,  // TRANS_DM_DJZCLX -> tax_dm_djzclx
    CollectionSubitems, // TRANS_DM_ZSPM -> tax_dm_zspm
    CollectionItems,    // TRANS_DM_ZSXM -> tax_dm_zsxm
};

// The copy table of `table` in the main database.
QString copyTableName(CodeTable table);

// Empties the copy table, then reads the source table through the tax-collection connection
// (opened here on first use) and inserts its rows one by one. No transaction: when the source
// cannot be read the copy table stays empty. Returns the number of rows copied. Throws DbError,
// also when the tax-collection database cannot be opened.
int importCodeTable(platform::DbSession &main, platform::DbSession &taxCollection, CodeTable table);

} // namespace shell
