/*
 * Parses a reply by element position and decides what the reading dialog should do with it.
 * ReadServiceBusDocument makes one streaming pass that collects status, code, message and records;
 * CheckReplyStatus then applies the rules of the given reader, expressed by the small predicates
 * and messageFor. Problems in the reply travel as text in the error fields, so a caller must look
 * at error before it uses anything else. ShowReplyCheck finally puts at most one box before the
 * operator.
 */
#include "shell/ServiceBusReply.h"

#include <QXmlStreamReader>

namespace shell {

namespace {

// Real replies are a few hundred kilobytes; records sit five levels deep.
constexpr qsizetype kMaxReplyChars = 8 * 1024 * 1024;
constexpr int kMaxDepth = 256;

QString notXmlText()
{
    return QStringLiteral("服务总线的回复不是正确的XML");
}

// Surrounding blanks are accepted, so " 2000 " gives 2000, while empty text or "2000a" fails. On
// failure toInt returns 0, so out is overwritten even then.
bool parseInteger(const QString &text, int &out)
{
    bool ok = false;
    out = text.trimmed().toInt(&ok, 10);
    return ok;
}

// The verification readers take only status and code from a reply; for them hasData can be true
// while records stays empty.
bool readsRecords(ReplyReader reader)
{
    return reader != ReplyReader::FpcyxxSummary && reader != ReplyReader::FpcyxxDetail;
}

bool readsOnlyFirstRecord(ReplyReader reader)
{
    return reader == ReplyReader::Nsrxx || reader == ReplyReader::FphdxxReceipt;
}

// Fplgxx needs at least one record but keeps them all, unlike the first-record readers. The
// approval and declaration readers accept an empty list.
bool needsFirstRecord(ReplyReader reader)
{
    return readsOnlyFirstRecord(reader) || reader == ReplyReader::Fplgxx;
}

// The order of the tests matters: status 1 is settled first, then any other non-zero status ends
// without text, so the code is looked at only for status 0. Status 0 with code 2005 gives the
// approval reader its own wording, the declaration reader nothing, and the others the general
// no-data text.
QString messageFor(ReplyReader reader, int status, int code)
{
    const bool quiet1 = reader == ReplyReader::FpcyxxDetail || reader == ReplyReader::Sbzsxx;
    if (status == 1)
        return quiet1 ? QString() : QStringLiteral("查询出现异常！");
    if (status != 0 || reader == ReplyReader::Sbzsxx)
        return QString();
    if (code == 2005)
        return reader == ReplyReader::FphdxxApproval ? QStringLiteral("无该户发票核定信息")
                                                     : QStringLiteral("查询无数据1");
    if (code == 2010)
        return QStringLiteral("查询出现异常");
    if (code == 2000 && (reader == ReplyReader::FpcyxxSummary || reader == ReplyReader::FpcyxxDetail))
        return QStringLiteral("提交大集中系统查验成功！");
    return QString();
}

} // namespace

// A missing element and an empty one look the same to the caller; of repeated names, the first
// wins.
QString ServiceBusRecord::field(const QString &name) const
{
    for (const auto &f : fields) {
        if (f.first == name)
            return f.second;
    }
    return QString();
}

ServiceBusDocument ReadServiceBusDocument(const QString &replyText)
{
    ServiceBusDocument doc;
    // The limit counts UTF-16 units, not bytes, and is tested before any parsing work is done.
    if (replyText.size() > kMaxReplyChars) {
        doc.error = QStringLiteral("服务总线的回复过大");
        return doc;
    }

    QXmlStreamReader xml(replyText);
    int depth = 0;
    int rootChild = -1; // index of the current child of the root
    int headChild = -1; // index of the current child within the root's first child
    int bodyChild = -1; // index of the current child within the root's second child
    bool inRecordList = false;
    QString statusText;
    QString codeText;
    bool haveStatus = false;
    bool haveCode = false;
    // Where the character data of the element at targetDepth goes; text of elements nested
    // in it is not part of its text.
    QString *textTarget = nullptr;
    // textTarget may point into the last record's field list. It is cleared at that field's end
    // tag, before another record or field is appended and the lists can move their storage.
    int targetDepth = 0;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth > kMaxDepth) {
                doc.error = QStringLiteral("服务总线的回复层次过深");
                return doc;
            }
            QString *target = nullptr;
            // The root is at depth 1, so each depth 2 element starts a new section and restarts
            // the counters of its children.
            if (depth == 2) {
                ++rootChild;
                headChild = -1;
                bodyChild = -1;
            } else if (depth == 3 && rootChild == 0) {
                ++headChild;
                if (headChild == 0) {
                    haveStatus = true;
                    target = &statusText;
                } else if (headChild == 1) {
                    haveCode = true;
                    target = &codeText;
                } else if (headChild == 2) {
                    target = &doc.message;
                }
            } else if (depth == 3 && rootChild == 1) {
                ++bodyChild;
                // Only the first child of the second section is the record list; its children at
                // depth 4 become records and theirs at depth 5 become fields.
                inRecordList = bodyChild == 0;
                doc.hasRecordList = doc.hasRecordList || inRecordList;
            } else if (depth == 4 && inRecordList) {
                doc.records.append(ServiceBusRecord());
            } else if (depth == 5 && inRecordList) {
                doc.records.last().fields.append({xml.name().toString(), QString()});
                target = &doc.records.last().fields.last().second;
            }
            if (target) {
                textTarget = target;
                targetDepth = depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == targetDepth)
                textTarget = nullptr;
            // Without this reset, depth 4 elements in a later section of the root would be taken
            // for records, since only the second section sets the flag again.
            if (depth == 3)
                inRecordList = false;
            --depth;
        } else if (token == QXmlStreamReader::Characters && textTarget && depth == targetDepth) {
            // The parser may deliver one element's text in several pieces, for example around a
            // CDATA section, so the pieces are appended.
            textTarget->append(xml.text());
        }
    }
    // A parse error also ends the loop, and what was collected up to then stays in doc beside the
    // error.
    if (xml.hasError()) {
        doc.error = notXmlText();
        return doc;
    }
    if (!haveStatus || !haveCode) {
        doc.error = QStringLiteral("服务总线的回复缺少状态或代码");
        return doc;
    }
    // An element that is present but empty passes the check above and is rejected here.
    if (!parseInteger(statusText, doc.status) || !parseInteger(codeText, doc.code)) {
        doc.error = QStringLiteral("服务总线的回复状态或代码不是整数");
        return doc;
    }
    return doc;
}

ReplyCheck CheckReplyStatus(ReplyReader reader, const QString &replyText)
{
    ReplyCheck check;
    ServiceBusDocument doc = ReadServiceBusDocument(replyText);
    if (!doc.error.isEmpty()) {
        check.error = doc.error;
        return check;
    }
    check.status = doc.status;
    check.code = doc.code;
    check.replyMessage = doc.message.trimmed();
    check.message = messageFor(reader, doc.status, doc.code);
    // Any other outcome, such as 0/2005, returns with the message, if there is one, and hasData
    // false.
    if (doc.status != 0 || doc.code != 2000)
        return check;

    if (readsRecords(reader)) {
        // A missing list is an error for every record reader; an empty one only for those that
        // need record 0.
        if (!doc.hasRecordList || (needsFirstRecord(reader) && doc.records.isEmpty())) {
            check.error = QStringLiteral("服务总线的回复缺少记录");
            check.message.clear();
            return check;
        }
        if (readsOnlyFirstRecord(reader))
            doc.records = doc.records.mid(0, 1);
        if (reader == ReplyReader::FphdxxApproval) {
            // hasData still becomes true in this case, so a caller must be ready for an empty
            // record list.
            if (doc.records.isEmpty())
                check.message = QStringLiteral("无该户发票核定数据！");
            // An approval without an amount limit per invoice is approved for 0.
            for (ServiceBusRecord &record : doc.records) {
                bool found = false;
                for (auto &f : record.fields) {
                    // Only the first field of this name is looked at, the same one that field()
                    // returns. An empty value becomes 0, a filled one is kept, and a record
                    // without the field gets it appended.
                    if (f.first == QLatin1String("DFFPKPXE")) {
                        found = true;
                        if (f.second.isEmpty())
                            f.second = QStringLiteral("0");
                        break;
                    }
                }
                if (!found)
                    record.fields.append({QStringLiteral("DFFPKPXE"), QStringLiteral("0")});
            }
        }
        check.records = doc.records;
    }
    check.hasData = true;
    return check;
}

void ShowReplyCheck(platform::Prompter &prompter, QWidget *parent, const ReplyCheck &check)
{
    if (!check.ok())
        prompter.error(parent, check.error);
    else if (!check.message.isEmpty())
        prompter.message(parent, check.message);
}

} // namespace shell
