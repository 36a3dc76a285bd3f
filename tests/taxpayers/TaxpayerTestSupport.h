#pragma once

#include "busstub/BusStub.h"
#include "shell/AppContext.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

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

    // The single-invoice limits: "01" 10000 and "02" 100000 enabled, "03" 1000000 disabled (the
    // codes inserted out of order, so that lists show the order of the code, not of insertion).
    void addLimits()
    {
        const struct
        {
            const char *code;
            int amount;
            const char *enabled;
        } limits[] = {{"02", 100000, "01"}, {"01", 10000, "01"}, {"03", 1000000, "02"}};
        for (const auto &limit : limits)
            insertRow(QStringLiteral("dy_kpxe"),
                      {{QStringLiteral("xebm"), QString::fromLatin1(limit.code)},
                       {QStringLiteral("xkje"), limit.amount},
                       {QStringLiteral("qybj"), QString::fromLatin1(limit.enabled)}});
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

// One dialog of the subsystem, shown offscreen once the test data of `prepare` are in place.
template <typename Form> class TaxpayerDialogTest : public TaxpayerTest
{
protected:
    void SetUp() override
    {
        TaxpayerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepare();
        form = std::make_unique<Form>(*context);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override
    {
        form.reset();
        TaxpayerTest::TearDown();
    }
    // Rows the dialog reads when it opens.
    virtual void prepare() {}

    template <typename T> T *control(const char *name)
    {
        T *found = form->template findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(name); }
    QPushButton *button(const char *name) { return control<QPushButton>(name); }

    std::unique_ptr<Form> form;
};

// A fixture whose rows a test file writes through one function for its logic tests and its
// dialog's alike (`template <typename Test> void addRows(Test &test)`): the row writers made
// public for that function.
template <typename Fixture> class SharedRowsTest : public Fixture
{
public:
    using Fixture::kOtherOffice;
    using Fixture::kOwnOffice;
    void addUnitRow(const QString &id, const QString &name, const QString &office)
    {
        this->addUnit(id, name, office);
    }
    void addLimitRows() { this->addLimits(); }
    void insert(const QString &table, const QVariantMap &values) { this->insertRow(table, values); }
};

} // namespace testing_support
