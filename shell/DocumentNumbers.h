#pragma once

#include <QDate>
#include <QString>

namespace platform {
class DbSession;
}

namespace shell {

// How the operator's counter dy_czy.czybh starts again after its last number.
enum class CounterWrap
{
    At99999,        // 99999 is followed by 1
    AtOrAbove99999, // any value from 99999 up is followed by 1
};

// prefix + operator code + date as yyyymmdd + number left-padded with "0" to 5 digits (a
// longer number is kept whole).
QString formatDocumentNumber(const QString &prefix, const QString &operatorCode, const QDate &date,
                             qint64 number);

// NextOperatorDocNo: takes the operator's counter czybh as the number and stores the next one.
// Runs inside the caller's transaction and locks the operator's row before reading it, so two
// sessions of one operator never take the same number. Throws DbError, also when the operator
// has no row.
QString nextOperatorDocNo(platform::DbSession &db, const QString &prefix, const QString &operatorCode,
                          const QDate &today = QDate::currentDate(), CounterWrap wrap = CounterWrap::At99999);

// get_wdh: the database's per-operator document counter, raised and read in one step inside the
// caller's transaction. Throws DbError.
qint64 callGetWdh(platform::DbSession &db, const QString &operatorCode);

// GetWdhDocNo: a document number from get_wdh.
QString getWdhDocNo(platform::DbSession &db, const QString &prefix, const QString &operatorCode,
                    const QDate &today = QDate::currentDate());

// NextOperatorCode: "NQ" + (the number in characters 3 to 7 of the largest code + 1), padded to
// 5 digits. Throws DbError when there is no operator or the largest code holds no number there.
QString nextOperatorCode(platform::DbSession &db);

} // namespace shell
