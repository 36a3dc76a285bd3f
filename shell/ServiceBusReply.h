#pragma once

#include "platform/Prompter.h"

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace shell {

// One record of a reply: its child elements by name, in document order.
struct ServiceBusRecord
{
    QList<QPair<QString, QString>> fields;

    // The text of the first child element with this name; empty when there is none.
    QString field(const QString &name) const;
};

// A reply as read by position: the root's first child holds status and code, the first child
// of the root's second child is the record list.
struct ServiceBusDocument
{
    QString error; // non-empty when the reply is not a readable reply at all
    int status = 0;
    int code = 0;
    QString message; // the head's third element: the service's own words on status and code
    bool hasRecordList = false;
    QList<ServiceBusRecord> records;
};

// Reads a reply text. A reply that is not well-formed XML, is too large or too deeply nested,
// lacks the status or code element, or whose status or code is not an integer gives an error.
ServiceBusDocument ReadServiceBusDocument(const QString &replyText);

// The reply readers of the sending dialogs; each has its own messages for status and code.
enum class ReplyReader
{
    Nsrxx,          // taxpayer registration data (register entry and registration change)
    FphdxxApproval, // invoice usage approval: every approved invoice kind
    FphdxxReceipt,  // invoice stock receipt: the first approved kind
    Fplgxx,         // invoice purchase records (stock receipt)
    FpcyxxSummary,  // summary verification
    FpcyxxDetail,   // detail verification
    Sbzsxx,         // tax declaration data (comparison and monthly bookkeeping)
};

// What a reader made of a reply.
struct ReplyCheck
{
    QString error;   // non-empty: the call failed; show it as the standard error and stop
    int status = -1; // the reply's status and code (kept by the verification dialogs)
    int code = -1;
    QString message;                 // the reader's message to show, empty for none
    QString replyMessage;            // the service's own words on status and code, as sent
    bool hasData = false;            // status 0 with code 2000: go on with `records`
    QList<ServiceBusRecord> records; // record 0 alone, or every record, as the reader reads them

    bool ok() const { return error.isEmpty(); }
};

// Checks status and code of a reply and reads its records the way `reader` does. A reader that
// needs record 0 reports a reply of 0/2000 without it as an error; the approval reader's empty
// record list gives its own message instead.
ReplyCheck CheckReplyStatus(ReplyReader reader, const QString &replyText);

// Shows what a check says: the error through the standard error box, or the reader's message.
void ShowReplyCheck(platform::Prompter &prompter, QWidget *parent, const ReplyCheck &check);

} // namespace shell
