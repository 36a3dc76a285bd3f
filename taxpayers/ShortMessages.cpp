/*
 * Finds the recipients of short messages, writes one dy_sms row for each and queries the messages
 * that came back. Both directions share that table and are told apart by fsfbz: sending writes
 * "01" and the received query asks for "02", so a sent message does not show up among the received
 * ones. The recipient ids passed to sending are stored as they are given.
 */
#include "taxpayers/ShortMessages.h"

#include "platform/db/DbSession.h"
#include "platform/grid/GridColumn.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/GridColumns.h"

namespace taxpayers {

using platform::DbSession;
using platform::GridColumn;

namespace {

// Both recipient queries must select the id first and the name second, as the values are taken by
// position. No rows give an empty list.
QList<MessageRecipient> recipients(QSqlQuery rows)
{
    QList<MessageRecipient> found;
    while (rows.next())
        found.append({rows.value(0).toString(), rows.value(1).toString()});
    return found;
}

} // namespace

QString messageSenderName(DbSession &db)
{
    // The ordering by id makes the choice stable if there are several settings rows. Without a row
    // the brackets are left out too.
    const QVariant name = db.scalar(QStringLiteral("select dwmc from dy_dwsz order by id"));
    return name.isValid() ? QStringLiteral("〖") + name.toString() + QStringLiteral("〗") : QString();
}

QList<MessageRecipient> activeUnits(DbSession &db)
{
    return recipients(db.exec(QStringLiteral("select qy_id,dwmc from dy_kpdw where zt=:zt order by qy_id"),
                              {{QStringLiteral("zt"), QStringLiteral("01")}}));
}

QList<MessageRecipient> unitsOfOffice(DbSession &db, const QString &officeName)
{
    return recipients(db.exec(QStringLiteral("select a.qy_id,a.dwmc from dy_kpdw a,dy_swjg b where"
                                             " a.swjgbm=b.swjgbm and b.swjgmc=:mc order by a.qy_id"),
                              {{QStringLiteral("mc"), DbSession::keyText(officeName)}}));
}

void sendShortMessages(DbSession &db, const QString &operatorCode, const QStringList &recipientIds,
                       const QString &title, const QString &content, const QDate &today)
{
    for (const QString &id : recipientIds) {
        // The transaction lives for one pass of the loop. With ids A, B and C and a failure at B,
        // A is already committed, B leaves without a commit and C is not tried.
        platform::ScopedTransaction transaction(db);
        // Three recipients take three numbers and three rows, even though title and content are
        // the same.
        const QString number = shell::nextOperatorDocNo(db, QStringLiteral("SM"), operatorCode, today);
        db.execAffected(QStringLiteral("insert into dy_sms(wdh,qy_id,title,content,fssj,sfsy,fsr,fsfbz)"
                                       " values(:wdh,:qyid,:title,:content,:fssj,:sfsy,:fsr,:fsfbz)"),
                        {{QStringLiteral("wdh"), number},
                         {QStringLiteral("qyid"), id},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("content"), content},
                         {QStringLiteral("fssj"), DbSession::dateValue(today)},
                         {QStringLiteral("sfsy"), QStringLiteral("01")},
                         {QStringLiteral("fsr"), operatorCode},
                         {QStringLiteral("fsfbz"), QStringLiteral("01")}});
        transaction.commit();
    }
}

platform::QueryBuilder receivedMessageQuery(const QDate &from, const QDate &to)
{
    // The inner join needs the sender in dy_kpdw; a message from an unknown unit is not listed.
    platform::QueryBuilder query(
        QStringLiteral("a.qy_id,b.dwmc,a.title,a.content,a.fssj,a.sfsy"),
        QStringLiteral("from dy_sms a,dy_kpdw b where a.qy_id=b.qy_id and a.fsfbz=:fx and"
                       " a.fssj>=:rq1 and a.fssj<=:rq2"),
        {{QStringLiteral("fx"), QStringLiteral("02")}});
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay(to));
    return query;
}

QString receivedMessageOrder()
{
    // Messages with the same fssj are put in order by document number, which the select list need
    // not contain.
    return QStringLiteral("a.fssj,a.wdh");
}

QList<GridColumn> receivedMessageColumns()
{
    using shell::gridColumn;
    // Hidden, but kept in the model as the sixth column, which is kMessageReadColumn = 5.
    GridColumn read = gridColumn("阅读", 40);
    read.hidden = true;
    return {gridColumn("微机编码", 130),
            gridColumn("开票单位", 200),
            gridColumn("短信标题", 150),
            gridColumn("短信内容", 300),
            gridColumn("发送时间", 150, GridColumn::Kind::DateTime),
            read};
}

} // namespace taxpayers
