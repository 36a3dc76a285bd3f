#pragma once

#include "taxpayers/TForm_sms_addr.h"

namespace taxpayers {

// "选择发送对象" of the mobile-message window: lists the offices and units like the picker of
// the send dialog, but its move buttons and "确定" do nothing.
class TForm_sms_fshm : public TForm_sms_addr
{
    Q_OBJECT

public:
    explicit TForm_sms_fshm(shell::AppContext &context, QWidget *parent = nullptr)
        : TForm_sms_addr(context, parent, false)
    {}
};

} // namespace taxpayers
