#pragma once

namespace platform {
class DbSession;
}

namespace schema {

// Fills the code tables that a running installation receives from outside the console, so that a
// new installation can grant, register and issue at once: the usual single-invoice limits
// (`dy_kpxe`), the national registration types (`dy_jjxz`), the construction and real-estate
// industries (`dy_hy`) and the paper kinds the invoice kinds are issued on (`bm_fp`), in the
// codes the service bus replies with. Rows already present are kept
// as they are, so running it again changes nothing. Runs in the caller's transaction; throws
// platform::DbError.
void seedReferenceRows(platform::DbSession &session);

} // namespace schema
