#pragma once

#include "busstub/BusStub.h"
#include "shell/AppContext.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <memory>

namespace testing_support {

// A test database with two offices, the register's code tables, one operator and the local
// service-bus stand-in; the console's context points at both.
class TaxpayerTest : public DatabaseTest
{
protected:
    static inline const QString kOwnOffice = QStringLiteral("14101010000");
    static inline const QString kOtherOffice = QStringLiteral("14101020000");
    static inline const QString kOperator = QStringLiteral("NQ00001");
    static inline const QString kNamespace = QStringLiteral("http://servicebus.local/envelope/");

    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(stub.listen());
        writeInstallation(QStringLiteral("[servicebus]\nhost=127.0.0.1\nport=%1\nenvelopenamespace=%2\n"
                                         "targetnamespace=http://servicebus.local/\ntimeout=5\n")
                              .arg(stub.port())
                              .arg(kNamespace));
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), kOwnOffice},
                                              {QStringLiteral("swjgmc"), QStringLiteral("一分局")}});
        insertRow(QStringLiteral("dy_swjg"), {{QStringLiteral("swjgbm"), kOtherOffice},
                                              {QStringLiteral("swjgmc"), QStringLiteral("二分局")}});
        insertRow(QStringLiteral("dy_jjxz"),
                  {{QStringLiteral("jjxzbm"), QStringLiteral("173")},
                   {QStringLiteral("jjxzmc"), QStringLiteral("私营有限责任公司")}});
        insertRow(QStringLiteral("dy_hy"), {{QStringLiteral("hybm"), QStringLiteral("4700")},
                                            {QStringLiteral("hymc"), QStringLiteral("房屋建筑业")}});
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), kOperator},
                                             {QStringLiteral("czydlm"), QStringLiteral("zs")},
                                             {QStringLiteral("czymc"), QStringLiteral("张三")},
                                             {QStringLiteral("czybh"), 7}});
        context = std::make_unique<shell::AppContext>(installationDir(), prompter);
        ASSERT_TRUE(context->connectMainDatabase()) << context->db().lastError().toStdString();
        context->login().currentOperatorCode = kOperator;
        context->login().currentOperatorUnit = kOwnOffice;
        context->login().operateOffices = shell::OfficeList({kOwnOffice});
    }
    void TearDown() override
    {
        context.reset();
        DatabaseTest::TearDown();
    }

    // A register row of `office`.
    void addUnit(const QString &id, const QString &name, const QString &office)
    {
        insertRow(QStringLiteral("dy_kpdw"),
                  {{QStringLiteral("qy_id"), id},
                   {QStringLiteral("dwmc"), name},
                   {QStringLiteral("swdjzh"), QStringLiteral("旧登记号")},
                   {QStringLiteral("frdb"), QStringLiteral("旧法人")},
                   {QStringLiteral("fy"), QStringLiteral("旧副营")},
                   {QStringLiteral("kyrq"), platform::DbSession::dateValue(QDate(2010, 1, 2))},
                   {QStringLiteral("zt"), QStringLiteral("02")},
                   {QStringLiteral("swjgbm"), office}});
    }

    // One column of one row as text; "<none>" when there is no row.
    QString column(const QString &sql, const QVariantMap &binds = {})
    {
        const QVariant value = db().scalar(sql, binds);
        return value.isValid() ? value.toString() : QStringLiteral("<none>");
    }
    int count(const QString &table)
    {
        return db().scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

    busstub::BusStub stub{qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                          QStringLiteral("/tests/fixtures/servicebus")};
    RecordingPrompter prompter;
    std::unique_ptr<shell::AppContext> context;
};

} // namespace testing_support
