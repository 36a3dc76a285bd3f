#pragma once

#include "platform/report/ReportGrid.h"

namespace platform {

class ResultGrid;

// The grid report of what a result grid shows: its shown columns in screen order with their
// titles, alignments and sum flags, its rows, and its footer texts (sums from the database).
ReportGrid reportGridOf(const ResultGrid &grid);

} // namespace platform
