#pragma once

#include "platform/db/QueryBuilder.h"

#include <QDate>
#include <QList>
#include <QString>

namespace platform {
class DbSession;
struct GridColumn;
} // namespace platform

namespace taxpayers {

// An invoicing unit as the recipient pickers list it.
struct MessageRecipient
{
    QString id;
    QString name;
};

// "〖" + the office's name of the tax settings + "〗", empty without a settings row. Throws DbError.
QString messageSenderName(platform::DbSession &db);

// The units in normal state, by id. Throws DbError.
QList<MessageRecipient> activeUnits(platform::DbSession &db);
// The units of the office named `officeName`, of every state, by id. Throws DbError.
QList<MessageRecipient> unitsOfOffice(platform::DbSession &db, const QString &officeName);

// Sends one message from the office to each of `recipientIds` in order: each row takes the
// operator's next "SM" number in its own transaction with its insert, unread, dated `today`.
// Stops at the first failure with DbError; the messages sent before it stay.
void sendShortMessages(platform::DbSession &db, const QString &operatorCode, const QStringList &recipientIds,
                       const QString &title, const QString &content,
                       const QDate &today = QDate::currentDate());

// The messages units sent to the office between the two days (the last to 23:59:59.999).
platform::QueryBuilder receivedMessageQuery(const QDate &from, const QDate &to);
QString receivedMessageOrder();
QList<platform::GridColumn> receivedMessageColumns();
// The column of the read flag sfsy.
constexpr int kMessageReadColumn = 5;

} // namespace taxpayers
