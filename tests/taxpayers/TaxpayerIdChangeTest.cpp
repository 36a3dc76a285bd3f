#include "taxpayers/TaxpayerIdChange.h"
#include "taxpayers/TForm_djgl_chnsrsbh.h"

#include "tests/support/AnotherConsole.h"
#include "tests/support/RealClicks.h"
#include "tests/taxpayers/RealEstateDialogTest.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

using platform::DbSession;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One row that a table files under a taxpayer: the table, its id column and the row's other
// values, where "#" stands for a key of the row's own.
struct Filing
{
    const char *table;
    const char *idColumn;
    QVariantMap values;
};

// Every table that follows a taxpayer to a new id, in the order it is renumbered.
const QStringList kRenumberedInOrder = {
    s("dy_czrz"),     s("dy_czy"),          s("dy_fkdw"),       s("dy_jzazgc"),     s("dy_jzazgc_js"),
    s("dy_kpxm"),     s("dy_kpzg"),         s("dy_kpzgmx"),     s("dy_xxbdc"),      s("dy_xxbdc_djgl"),
    s("dy_xxbdc_dk"), s("dy_xxbdc_fckfmx"), s("dy_xxbdc_tdmx"), s("dy_xxbdc_tdsy"), s("dy_xxbdc_tfql"),
    s("fp_fpbyzb"),   s("fp_fpcjzb"),       s("fp_fpjx"),       s("fp_fpkc"),       s("fp_fplr"),
    s("fp_fptkzb"),   s("fp_fptkzf"),       s("fp_hzfpdjb"),    s("fp_hzfpsq"),     s("fp_hzfptk"),
    s("fp_kpzg_rz"),  s("fp_kpsjbdmx"),     s("dy_yphd"),       s("dy_kpdw"),
};

// A row in each renumbered table but the register, which the fixture fills.
QList<Filing> renumberedFilings()
{
    const QVariant month = DbSession::dateValue(QDate(2014, 1, 1));
    return {
        {"dy_czrz", "qy_id", {{s("wdh"), s("#")}}},
        {"dy_czy", "qy_id", {{s("czybm"), s("#")}, {s("czydlm"), s("#")}, {s("swczy"), s("0")}}},
        {"dy_fkdw", "qy_id", {{s("nr"), s("付款单位")}}},
        {"dy_jzazgc", "qy_id", {{s("wdh"), s("#")}, {s("gcxmbm"), s("#")}}},
        {"dy_jzazgc_js", "qy_id", {{s("lrwdh"), s("#")}}},
        {"dy_kpxm", "qy_id", {{s("xmbm"), s("01")}}},
        {"dy_kpzg", "qy_id", {{s("rdwdh"), s("#")}, {s("fplxbm"), s("400")}}},
        {"dy_kpzgmx", "qy_id", {{s("wdh"), s("#")}, {s("yxrqq"), month}, {s("fplxbm"), s("400")}}},
        {"dy_xxbdc", "qy_id", {{s("wdh"), s("#")}}},
        {"dy_xxbdc_djgl", "qy_id", {{s("nr"), s("登记")}}},
        {"dy_xxbdc_dk", "qy_id", {{s("wdh"), s("#")}}},
        {"dy_xxbdc_fckfmx", "qy_id", {{s("wdh"), s("#")}}},
        {"dy_xxbdc_tdmx", "qy_id", {{s("pzwh"), s("#")}}},
        {"dy_xxbdc_tdsy", "qy_id", {{s("wdh"), s("#")}}},
        {"dy_xxbdc_tfql", "qy_id", {{s("wdh"), s("#")}}},
        {"fp_fpbyzb", "qy_id", {{s("wdh_byzb"), s("#")}, {s("fplxbm"), s("400")}, {s("ssrq"), s("201401")}}},
        {"fp_fpcjzb", "qy_id", {{s("nr"), s("采集")}}},
        {"fp_fpjx", "qy_id", {{s("tkdh"), s("#")}}},
        {"fp_fpkc", "qy_id", {{s("kcwdh"), s("#")}}},
        {"fp_fplr", "qy_id", {{s("fplrwdh"), s("#")}, {s("pzhm"), s("#")}}},
        {"fp_fptkzb", "qy_id", {{s("kpwdh"), s("#")}, {s("fpdm"), s("#")}, {s("fphm"), s("#")}}},
        {"fp_fptkzf", "qy_id", {{s("zfwdh"), s("#")}, {s("kpwdh"), s("#")}}},
        {"fp_hzfpdjb", "qy_id", {{s("nr"), s("登记簿")}}},
        {"fp_hzfpsq", "qy_id", {{s("nr"), s("申请")}}},
        {"fp_hzfptk", "qy_id", {{s("fpdm"), s("#")}, {s("fphm"), s("#")}}},
        {"fp_kpzg_rz", "qy_id", {{s("wdh"), s("#")}}},
        {"fp_kpsjbdmx",
         "qy_id",
         {{s("wdh"), s("#")}, {s("wdxh"), 1}, {s("nd"), s("2014")}, {s("yf"), s("01")}}},
        {"dy_yphd", "qy_id", {{s("wdh_yphd"), s("#")}}},
    };
}

// A row in each table that keeps the old id.
QList<Filing> filingsKeepingOldId()
{
    return {
        {"dy_xxbdc_jjsyf", "qy_id", {{s("wdh"), s("#")}}},
        {"dy_sms", "qy_id", {{s("wdh"), s("#")}}},
        {"hs_tdcb", "qy_id", {{s("wdh"), s("#")}}},
        {"hs_jagcmx", "qy_id", {{s("wdh_xm"), s("#")}}},
        {"hs_fsgcmx", "qy_id", {{s("wdh_xmbm"), s("#")}}},
        {"jk_xxbdc_zb", "qy_id", {{s("wdh_cbjk"), s("#")}}},
        {"dj_srmxb", "qy_id", {{s("rqyy"), s("2014")}, {s("rqmm"), s("01")}}},
        {"tax_fplr", "qy_id", {{s("fpdm"), s("#")}}},
        {"fh_3no", "qy_id", {{s("id"), 1}, {s("czy"), s("NQ00001")}}},
        {"tax_fphd", "nsrsbh", {{s("fpzl_dm"), s("400")}}},
        {"tax_sbzs", "nsrsbh", {{s("zsxm_dm"), s("02")}}},
    };
}

const QString kNewId = s("91440101MA5C00001X");

// The developer of the shared real-estate fixture filed in every table that carries a taxpayer
// id, and in those that are renumbered the second developer too; the renumbering window open
// with the old-id edit focused, as the operator finds it.
class TaxpayerIdChangeTest : public testing_support::RealEstateDialogTest
{
protected:
    void SetUp() override
    {
        RealEstateDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QList<Filing> renumbered = renumberedFilings();
        for (int i = 0; i < renumbered.size(); ++i) {
            file(renumbered[i], s(kDeveloper), QStringLiteral("K%1A").arg(i));
            file(renumbered[i], s(kOtherDeveloper), QStringLiteral("K%1B").arg(i));
        }
        const QList<Filing> keeping = filingsKeepingOldId();
        for (int i = 0; i < keeping.size(); ++i)
            file(keeping[i], s(kDeveloper), QStringLiteral("K%1A").arg(i));
        // A taxpayer of an office outside the operator's operate jurisdiction.
        insertRow(s("dy_kpdw"),
                  {{s("qy_id"), kForeignUnit}, {s("dwmc"), s("外区公司")}, {s("swjgbm"), s("14402000000")}});

        form = std::make_unique<taxpayers::TForm_djgl_chnsrsbh>(*context);
        ASSERT_TRUE(testing_support::focusForRealClicks(form.get(), oldId()));
    }
    void TearDown() override
    {
        form.reset();
        if (m_triggerMade)
            db().exec(db().backend() == platform::DbBackend::Postgres
                          ? s("drop trigger refuse_renumbering on dy_kpdw")
                          : s("drop trigger refuse_renumbering"));
        RealEstateDialogTest::TearDown();
    }

    void file(const Filing &filing, const QString &owner, const QString &key)
    {
        QVariantMap values = filing.values;
        for (QVariant &value : values) {
            if (value.typeId() == QMetaType::QString && value.toString() == QLatin1String("#"))
                value = key;
        }
        values.insert(s(filing.idColumn), owner);
        insertRow(s(filing.table), values);
    }

    // Per table the rows filed under the developer's old id, under the new id and under the
    // second developer.
    QStringList tally()
    {
        QList<std::pair<QString, QString>> tables;
        for (const QString &table : kRenumberedInOrder)
            tables.append({table, s("qy_id")});
        for (const Filing &filing : filingsKeepingOldId())
            tables.append({s(filing.table), s(filing.idColumn)});
        QStringList lines;
        for (const auto &[table, idColumn] : tables) {
            const auto rows = [&](const QString &id) {
                return db()
                    .scalar(QStringLiteral("select count(*) from %1 where %2=:id").arg(table, idColumn),
                            {{s("id"), id}})
                    .toInt();
            };
            lines.append(QStringLiteral("%1 old=%2 new=%3 other=%4")
                             .arg(table)
                             .arg(rows(s(kDeveloper)))
                             .arg(rows(kNewId))
                             .arg(rows(s(kOtherDeveloper))));
        }
        return lines;
    }

    // The renumbered tables' rows move from the old id to the new one; the others stay.
    static QStringList renumbered(const QStringList &before)
    {
        QStringList after;
        for (const QString &line : before) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (!kRenumberedInOrder.contains(parts[0])) {
                after.append(line);
                continue;
            }
            after.append(QStringList{parts[0], s("old=0"), s("new=") + parts[1].mid(4), parts[3]}.join(
                QLatin1Char(' ')));
        }
        return after;
    }

    // Makes the update of the register row fail, after every other table has been renumbered.
    void refuseRegisterUpdates()
    {
        if (db().backend() == platform::DbBackend::Postgres) {
            db().exec(
                s("create or replace function refuse_renumbering() returns trigger language plpgsql as $$"
                  " begin raise exception 'renumbering refused'; end $$"));
            db().exec(s("create trigger refuse_renumbering before update on dy_kpdw for each row"
                        " execute function refuse_renumbering()"));
        } else {
            db().exec(s("create trigger refuse_renumbering before update on dy_kpdw"
                        " begin select raise(abort, 'renumbering refused'); end"));
        }
        m_triggerMade = true;
    }

    QLineEdit *oldId() { return child<QLineEdit>(form.get(), "ed_ynsrsbh"); }
    QLineEdit *newId() { return child<QLineEdit>(form.get(), "ed_xnsrsbh"); }
    QPushButton *save() { return child<QPushButton>(form.get(), "sb_save"); }
    QString name() { return child<QLabel>(form.get(), "lb_nsrmc")->text(); }

    // Types the old id and leaves it with Enter, which moves on to the new id.
    void enterOldId(const QString &id)
    {
        oldId()->setFocus();
        oldId()->selectAll();
        QTest::keyClicks(oldId(), id);
        QTest::keyClick(oldId(), Qt::Key_Return);
    }
    // Types the new id and presses save with the mouse.
    void saveAs(const QString &id)
    {
        newId()->setFocus();
        newId()->selectAll();
        QTest::keyClicks(newId(), id);
        QTest::mouseClick(save(), Qt::LeftButton);
    }

    static inline const QString kForeignUnit = s("144000000000909");
    std::unique_ptr<taxpayers::TForm_djgl_chnsrsbh> form;

private:
    bool m_triggerMade = false;
};

} // namespace

TEST_F(TaxpayerIdChangeTest, RenumbersTheListedTablesInOrderAndLeavesTheOthers)
{
    const QStringList before = tally();
    for (const QString &line : before)
        ASSERT_FALSE(line.contains(s(" old=0 "))) << line.toStdString() << ": the developer has no row";
    QStringList updated;
    context->db().setStatementObserver([&updated](const QString &sql, const QVariantMap &) {
        if (sql.startsWith(s("update ")))
            updated.append(sql.section(QLatin1Char(' '), 1, 1));
    });

    EXPECT_FALSE(save()->isEnabled());
    enterOldId(s(kDeveloper) + s(" "));
    EXPECT_TRUE(newId()->hasFocus());
    EXPECT_EQ(name(), s(kDeveloperName));
    ASSERT_TRUE(save()->isEnabled());
    QTest::keyClicks(newId(), kNewId);
    // Back in the old id to check it, the operator presses save from there.
    oldId()->setFocus();
    QTest::mouseClick(save(), Qt::LeftButton);

    EXPECT_EQ(prompter.texts, QStringList{s("数据保存成功！")});
    EXPECT_EQ(updated, kRenumberedInOrder);
    EXPECT_EQ(tally(), renumbered(before));
    EXPECT_EQ(column(s("select dwmc from dy_kpdw where qy_id=:id"), {{s("id"), kNewId}}), s(kDeveloperName));
    // The window starts afresh, and the old id is no longer registered.
    EXPECT_TRUE(oldId()->text().isEmpty());
    EXPECT_TRUE(newId()->text().isEmpty());
    EXPECT_TRUE(name().isEmpty());
    EXPECT_FALSE(save()->isEnabled());
    enterOldId(s(kDeveloper));
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_EQ(prompter.texts.size(), 1) << prompter.last().toStdString();
}

TEST_F(TaxpayerIdChangeTest, AFailingRegisterRowRollsEveryTableBack)
{
    const QStringList before = tally();
    refuseRegisterUpdates();
    enterOldId(s(kDeveloper));
    saveAs(kNewId);

    EXPECT_TRUE(prompter.last().startsWith(s("数据保存失败！\n"))) << prompter.last().toStdString();
    // The database's reason, in Chinese: the trigger's refusal is a constraint's on the embedded
    // file and a plain refusal on the shared server.
    EXPECT_TRUE(prompter.last().endsWith(platform::DbError::reason(platform::DbError::Kind::Constraint)) ||
                prompter.last().endsWith(platform::DbError::reason(platform::DbError::Kind::Statement)))
        << prompter.last().toStdString();
    EXPECT_EQ(tally(), before);
    // The operator may try again with what was typed.
    EXPECT_EQ(oldId()->text(), s(kDeveloper));
    EXPECT_EQ(newId()->text(), kNewId);
    EXPECT_TRUE(save()->isEnabled());
}

TEST_F(TaxpayerIdChangeTest, NewIdsThatAreTakenOrEmptyAreRefused)
{
    const QStringList before = tally();
    const struct
    {
        QString newId;
        QString message;
    } cases[] = {
        {s(kOtherDeveloper), s("纳税人识别号已存在，请重新输入！")},
        {s(kDeveloper), s("纳税人识别号已存在，请重新输入！")},
        {kForeignUnit + s(" "), s("纳税人识别号已存在，请重新输入！")},
        {s("   "), s("请输入新纳税人识别号！")},
        {QString(), s("请输入新纳税人识别号！")},
    };
    enterOldId(s(kDeveloper));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newId.toStdString());
        prompter.clear();
        newId()->clear();
        saveAs(c.newId);
        EXPECT_EQ(prompter.texts, QStringList{c.message});
        EXPECT_EQ(tally(), before);
        EXPECT_TRUE(save()->isEnabled());
    }
}

TEST_F(TaxpayerIdChangeTest, OldIdsNotRegisteredOrOutsideTheOperateRightKeepSaveDisabled)
{
    const struct
    {
        QString oldId;
        QStringList messages;
    } cases[] = {
        {s("144000000000999"), {}},
        {kForeignUnit, {s("您没有该户的操作权限！")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oldId.toStdString());
        prompter.clear();
        // A taxpayer found before does not stay behind the new id.
        enterOldId(s(kDeveloper));
        ASSERT_TRUE(save()->isEnabled());
        enterOldId(c.oldId);
        EXPECT_EQ(prompter.texts, c.messages);
        EXPECT_FALSE(save()->isEnabled());
        EXPECT_TRUE(name().isEmpty());
    }
}

TEST_F(TaxpayerIdChangeTest, TheOperateRightIsCheckedAgainWhenSaving)
{
    const QStringList before = tally();
    enterOldId(s(kDeveloper));
    ASSERT_TRUE(save()->isEnabled());
    // The operator's jurisdiction changes while the window is open.
    context->login().operateOffices = shell::OfficeList({s("14402000000")});
    saveAs(kNewId);
    EXPECT_EQ(prompter.texts, QStringList{s("数据保存失败！\n您没有该户的操作权限！")});
    EXPECT_EQ(tally(), before);
}

TEST_F(TaxpayerIdChangeTest, ANewIdRegisteredMeanwhileIsRefusedInsideTheTransaction)
{
    // Another console registered the new id after this one found it free.
    insertRow(s("dy_kpdw"), {{s("qy_id"), kNewId}, {s("dwmc"), s("新登记户")}, {s("swjgbm"), s(kOffice)}});
    const QStringList before = tally();
    try {
        platform::ScopedTransaction transaction(context->db());
        taxpayers::renumberTaxpayer(context->db(), context->login().operateOffices, s(kDeveloper), kNewId);
        ADD_FAILURE() << "renumbered onto a registered id";
    } catch (const platform::DbError &error) {
        EXPECT_EQ(error.message(), s("纳税人识别号已存在，请重新输入！"));
    }
    EXPECT_EQ(tally(), before);
}

// Another console renumbers at the same moment and holds its save open: the same taxpayer to
// another id, or another taxpayer to the same new id. This one waits for it and is refused with
// its own words; the other console's change stands whole and this one's leaves nothing.
TEST_F(TaxpayerIdChangeTest, AnotherConsoleRenumberingMeanwhileIsWaitedForAndWins)
{
    const struct
    {
        const char *what;
        const char *otherFrom;
        QString otherTo;
        QString message;
    } cases[] = {
        {"the same taxpayer", kDeveloper, s("91440101MA5C00002X"),
         s("数据保存失败！\n原纳税人识别号已不存在")},
        {"the same new id", kOtherDeveloper, kNewId, s("数据保存失败！\n纳税人识别号已存在，请重新输入！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        const shell::OfficeList offices = context->login().operateOffices;
        enterOldId(s(kDeveloper));
        ASSERT_TRUE(save()->isEnabled());
        testing_support::AnotherConsole other(params());
        ASSERT_TRUE(other.hold([&](platform::DbSession &session) {
            platform::ScopedTransaction transaction(session);
            taxpayers::renumberTaxpayer(session, offices, s(c.otherFrom), c.otherTo);
            transaction.commit();
        })) << other.error().toStdString();
        other.commitAfter(std::chrono::milliseconds(400));
        saveAs(kNewId);
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
        EXPECT_EQ(prompter.texts, QStringList{c.message});
        EXPECT_EQ(column(s("select count(*) from dy_kpdw where qy_id=:id"), {{s("id"), c.otherTo}}), s("1"));
        EXPECT_EQ(column(s("select count(*) from dy_kpdw where qy_id=:id"), {{s("id"), s(c.otherFrom)}}),
                  s("0"));
        // Undone for the next case: the other console's change is put back.
        platform::ScopedTransaction transaction(db());
        taxpayers::renumberTaxpayer(db(), offices, c.otherTo, s(c.otherFrom));
        transaction.commit();
    }
}

TEST_F(TaxpayerIdChangeTest, OnlyANewIdOfAnotherLengthThan15Or18IsWarnedOf)
{
    // Each renumbering goes on from the id the one before gave; every one of them is saved.
    const struct
    {
        QString from;
        QString to;
        QStringList messages;
    } cases[] = {
        {s(kDeveloper), s("144010000099"), {s("请输入15位或18位纳税人识别号"), s("数据保存成功！")}},
        {s("144010000099"), s("440101690009999"), {s("数据保存成功！")}},
        {s("440101690009999"), kNewId, {s("数据保存成功！")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        prompter.clear();
        enterOldId(c.from);
        ASSERT_TRUE(save()->isEnabled());
        saveAs(c.to);
        EXPECT_EQ(prompter.texts, c.messages);
        EXPECT_EQ(column(s("select dwmc from dy_kpdw where qy_id=:id"), {{s("id"), c.to}}),
                  s(kDeveloperName));
    }
}
