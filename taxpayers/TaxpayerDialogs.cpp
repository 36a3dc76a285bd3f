/*
 * Ties menu codes to the taxpayer windows by handing the registry one small factory for each code.
 * No window is built here: a factory runs when someone has looked up its code and calls it with
 * the application context and an owner. It then creates a new dialog on the heap and returns it as
 * a plain QWidget, so the caller needs none of the dialog headers. The factories capture nothing
 * and share no state, so calling one twice gives two independent windows.
 */
#include "taxpayers/TaxpayerDialogs.h"

#include "shell/DialogRegistry.h"
#include "taxpayers/TForm_cx_zgrd.h"
#include "taxpayers/TForm_djdccx.h"
#include "taxpayers/TForm_djgl_chnsrsbh.h"
#include "taxpayers/TForm_djgl_chswdj.h"
#include "taxpayers/TForm_dy_kpxm.h"
#include "taxpayers/TForm_fpcx_tfxk.h"
#include "taxpayers/TForm_fpcx_tzxk.h"
#include "taxpayers/TForm_kpzg_hf.h"
#include "taxpayers/TForm_kpzg_zt.h"
#include "taxpayers/TForm_sjbd.h"
#include "taxpayers/TForm_sjbd_jz.h"
#include "taxpayers/TForm_sjbdqc.h"
#include "taxpayers/TForm_sms.h"
#include "taxpayers/TForm_sms_fsdx.h"
#include "taxpayers/TForm_sms_send.h"
#include "taxpayers/TForm_tarnserver_zxkpdw.h"
#include "taxpayers/TForm_tz_kpje.h"
#include "taxpayers/TForm_xg_zgrd.h"
#include "taxpayers/TForm_xxbdc_3no.h"
#include "taxpayers/TForm_xxbdc_tfsq.h"
#include "taxpayers/TForm_zgrd.h"
#include "taxpayers/TForm_zllr.h"

namespace taxpayers {

// The registry is only filled, never read, so the order of the entries does not matter here. To
// add a window, include its header above and add its code with a factory of the same shape. A code
// is the text that a later look-up passes: finding "N_1001" yields the factory that makes a
// TForm_zllr.
void registerTaxpayerDialogs(shell::DialogRegistry &registry)
{
    // The return type is written out so that the lambda yields QWidget *, the common base, and not
    // a pointer to its own dialog class.
    registry.add(QStringLiteral("N_1001"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        // Ownership goes by Qt's parent rule: with an owner the dialog is deleted along with it,
        // while a caller that passes nullptr must delete the dialog itself.
        return new TForm_zllr(context, owner);
    });
    registry.add(QStringLiteral("N_1002"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_djgl_chswdj(context, owner);
    });
    registry.add(QStringLiteral("N_1003"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_djgl_chnsrsbh(context, owner);
    });
    registry.add(QStringLiteral("N_1010"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_zgrd(context, owner);
    });
    registry.add(QStringLiteral("N_1011"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_xg_zgrd(context, owner);
    });
    registry.add(QStringLiteral("N_1012"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_dy_kpxm(context, owner);
    });
    // No menu item carries this code; the window is kept for the deregistration of a unit.
    registry.add(QStringLiteral("N_1030"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_tarnserver_zxkpdw(context, owner);
    });
    registry.add(QStringLiteral("N_1013"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_tz_kpje(context, owner);
    });
    // This code starts with a small n, unlike the others here. QString equality heeds case, so
    // this key and "N_2006" are different texts.
    registry.add(QStringLiteral("n_2006"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_tzxk(context, owner);
    });
    registry.add(QStringLiteral("N_2001"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_djdccx(context, owner);
    });
    registry.add(QStringLiteral("N_2002"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_cx_zgrd(context, owner);
    });
    registry.add(QStringLiteral("N_2011"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_sjbd(context, owner);
    });
    registry.add(QStringLiteral("N_6003"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_sjbd_jz(context, owner);
    });
    registry.add(QStringLiteral("N_6005"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_sjbdqc(context, owner);
    });
    registry.add(QStringLiteral("N_6007"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_kpzg_zt(context, owner);
    });
    registry.add(QStringLiteral("N_6008"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_kpzg_hf(context, owner);
    });
    registry.add(QStringLiteral("N_1015"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_tfsq(context, owner);
    });
    registry.add(QStringLiteral("N_2028"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_fpcx_tfxk(context, owner);
    });
    registry.add(QStringLiteral("N_1016"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_xxbdc_3no(context, owner);
    });
    registry.add(QStringLiteral("N_9001"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_sms(context, owner);
    });
    registry.add(QStringLiteral("N_9002"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_sms_send(context, owner);
    });
    registry.add(QStringLiteral("N_9003"), [](shell::AppContext &context, QWidget *owner) -> QWidget * {
        return new TForm_sms_fsdx(context, owner);
    });
}

} // namespace taxpayers
