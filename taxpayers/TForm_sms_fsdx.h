#pragma once

#include "taxpayers/TForm_sms_send.h"

namespace taxpayers {

// "发送手机短信": the fields of the send dialog for messages to mobile phones; there is no
// short-message gateway, so it sends nothing.
class TForm_sms_fsdx : public TForm_sms_send
{
    Q_OBJECT

public:
    explicit TForm_sms_fsdx(shell::AppContext &context, QWidget *parent = nullptr)
        : TForm_sms_send(context, parent, false)
    {}
};

} // namespace taxpayers
