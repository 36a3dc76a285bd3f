#pragma once

#include <QProcess>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

// Small helpers the report tests share: reading back what the engine wrote.
namespace report_test {

// The text of a PDF as poppler extracts it.
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One member of a zip file (an .xlsx is one); empty when the archive or member is missing.
inline QString zipMember(const QString &path, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// A model with a header per column and the given rows of texts and numbers.
inline QStandardItemModel *makeModel(const QStringList &headers, const QList<QVariantList> &rows,
                                     QObject *parent = nullptr)
{
    auto *model = new QStandardItemModel(int(rows.size()), int(headers.size()), parent);
    model->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            model->setData(model->index(r, c), rows[r][c]);
    }
    return model;
}

} // namespace report_test
