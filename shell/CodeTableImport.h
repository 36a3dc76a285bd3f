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

// Reads the source table through the tax-collection connection (opened here on first use), then
// replaces the copy table's rows by its rows in one transaction, under a lock that a second
// console copying at the same moment waits for. When the source cannot be read the copy table
// is emptied. Returns the number of rows copied. Throws DbError, also when the tax-collection
// database cannot be opened.
int importCodeTable(platform::DbSession &main, platform::DbSession &taxCollection, CodeTable table);

} // namespace shell
