#include "invoices/DetailVerification.h"
#include "tests/invoices/DetailVerificationFixture.h"
#include "tests/support/AnotherConsole.h"

#include <QStyledItemDelegate>
#include <QTableView>

namespace {

using testing_support::DetailVerificationTest;

QString label(const shell::YearMonth &m)
{
    return QStringLiteral("%1%2").arg(m.year).arg(m.month, 2, 10, QLatin1Char('0'));
}

// The lines of a month with normal, voided and red-letter invoices, the batch header, the
// verification flags, and the month refused a second time.
TEST_F(DetailVerificationTest, GeneratesOneLinePerUnverifiedInvoiceOfTheMonthOnce)
{
    const shell::YearMonth m = lastMonth;
    const QDate last(m.year, m.month, QDate(m.year, m.month, 1).daysInMonth());
    const QString first = invoice(kTaxpayer, inMonth(m, 1, QTime(0, 0)), 1000.50);
    int itemNo = 0;
    for (const char *item : {"甲", "乙", "丙"}) {
        insertRow(QStringLiteral("fp_fptkmx"), {{QStringLiteral("kpwdh"), QStringLiteral("FP1")},
                                                {QStringLiteral("wdxh"), ++itemNo},
                                                {QStringLiteral("kpxm"), QString::fromUtf8(item)}});
    }
    invoice(kTaxpayer, inMonth(m, 5), 2000, "01", "", "261", "01", QStringLiteral("第二张"));
    invoice(kTaxpayer, QDateTime(last, QTime(23, 59, 50)), 300.25);
    invoice(kTaxpayer, inMonth(m, 10), 500, "02");
    const QString red = invoice(kTaxpayer, inMonth(m, 20), -1000.50, "01", "1");
    insertRow(QStringLiteral("fp_hzfptk"), {{QStringLiteral("fpdm"), kCode},
                                            {QStringLiteral("fphm"), red},
                                            {QStringLiteral("yfpdm"), kCode},
                                            {QStringLiteral("yfphm"), first},
                                            {QStringLiteral("qy_id"), kTaxpayer}});
    // Not lines of the batch: an invoice verified already, one of another kind, one just after
    // the month's end.
    const QString verified = invoice(kTaxpayer, inMonth(m, 6), 700, "01", "", "261", "02");
    const QString otherKind = invoice(kTaxpayer, inMonth(m, 6), 800, "01", "", "361");
    const QString nextMonth = invoice(kTaxpayer, QDateTime(last.addDays(1), QTime(0, 0)), 900);

    query(kTaxpayer);
    EXPECT_EQ(edit("ed_dwmc")->text(), QStringLiteral("甲建筑公司"));
    EXPECT_FALSE(control<QComboBox>("cbb_fplx")->isVisible()) << "a single kind needs no choice";
    ASSERT_TRUE(button("sb_save")->isEnabled());
    generate(m);
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功"));

    const QString key = column(QStringLiteral("select wdh_byzb from fp_fpbyzb"));
    EXPECT_TRUE(key.startsWith(QStringLiteral("BY") + kOperator +
                               QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))
        << key.toStdString();
    QSqlQuery header =
        db().exec(QStringLiteral("select qy_id,fplxbm,ssrq,ssrqq,ssrqz,bybj,czybm,lrrq from fp_fpbyzb"));
    ASSERT_TRUE(header.next());
    EXPECT_EQ(header.value(0).toString(), kTaxpayer);
    EXPECT_EQ(header.value(1).toString(), QStringLiteral("261"));
    EXPECT_EQ(header.value(2).toString(), label(m));
    EXPECT_EQ(platform::DbSession::toDateTime(header.value(3)),
              QDateTime(QDate(m.year, m.month, 1), QTime(0, 0)));
    EXPECT_EQ(platform::DbSession::toDateTime(header.value(4)), QDateTime(last, QTime(23, 59, 50, 999)));
    EXPECT_EQ(header.value(5).toString(), QStringLiteral("0"));
    EXPECT_EQ(header.value(6).toString(), kOperator);
    EXPECT_EQ(platform::DbSession::toDateTime(header.value(7)), QDateTime(QDate::currentDate(), QTime(0, 0)));

    QStringList lines;
    QSqlQuery q =
        db().exec(QStringLiteral("select wdxh,fpbm,fpdm,fphm,syfs,yyssmmc,yyssm,kpje,ysje,kprq,bz,chfpdm,"
                                 "chfphm,kpxm,fpzh,fpfs from fp_fpbymx where wdh_byzb=:k order by wdxh"),
                  {{QStringLiteral("k"), key}});
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < 16; ++i) {
            if (q.value(i).isNull())
                f << QString();
            else if (i == 7 || i == 8)
                f << shell::generalNumber(q.value(i));
            else if (i == 9)
                f << platform::DbSession::toDateTime(q.value(i)).toString(QStringLiteral("dd hh:mm:ss"));
            else
                f << q.value(i).toString();
        }
        lines << f.join(QLatin1Char('|'));
    }
    const QString c = kCode;
    // Lines follow the issue time.
    const QStringList expected = {
        // Item names read 甲, 乙, 丙 stand last first, each followed by a comma.
        "1|000261|" + c + "|00000001|1|建筑业|0201|1000.5|1000.5|01 00:00:00||||丙,乙,甲,||",
        "2|000261|" + c + "|00000002|1|建筑业|0201|2000|2000|05 10:00:00|第二张|||||",
        // A voided invoice counts nothing.
        "3|000261|" + c + "|00000004|2|建筑业|0201|0|0|10 10:00:00||||||",
        // The red-letter invoice names the invoice it reverses.
        "4|000261|" + c + "|00000005|3|建筑业|0201|-1000.5|-1000.5|20 10:00:00||" + c + "|00000001|||",
        "5|000261|" + c + "|00000003|1|建筑业|0201|300.25|300.25|" + last.toString(QStringLiteral("dd")) +
            " 23:59:50||||||",
    };
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());

    // The month's invoices of the kind are verified, those outside it are not.
    const auto flag = [this](const QString &number, const char *kind = "261") {
        return column(QStringLiteral("select cjbj from fp_fptkzb where fphm=:h and fplxbm=:k"),
                      {{QStringLiteral("h"), number}, {QStringLiteral("k"), QString::fromLatin1(kind)}});
    };
    for (const QString &n : {first, red, verified})
        EXPECT_EQ(flag(n), QStringLiteral("02")) << n.toStdString();
    EXPECT_EQ(flag(otherKind, "361"), QStringLiteral("01"));
    EXPECT_EQ(flag(nextMonth), QStringLiteral("01"));

    // The tree shows the month under the kind; its node carries the batch and shows its lines.
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), kConstruction);
    EXPECT_EQ(batchCaptions(), QStringList{label(m)});
    EXPECT_EQ(selectBatch(m), key);
    auto *grid = control<platform::ResultGrid>("DBGridEh_bymx");
    EXPECT_EQ(grid->rowCount(), 5);
    // Issue dates show as the central system writes them.
    const QModelIndex issued = grid->view()->model()->index(0, 9);
    const auto *dates = qobject_cast<QStyledItemDelegate *>(grid->view()->itemDelegateForColumn(9));
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->displayText(issued.data(), QLocale()), label(m) + QStringLiteral("01"));
    EXPECT_TRUE(button("sb_out")->isEnabled());
    EXPECT_TRUE(button("sb_cancel")->isEnabled());

    // The same month again, and again once it is submitted.
    for (const char *flagValue : {"0", "1"}) {
        db().exec(QStringLiteral("update fp_fpbyzb set bybj=:b"),
                  {{QStringLiteral("b"), QString::fromLatin1(flagValue)}});
        prompter.clear();
        generate(m);
        EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("该时间已做发票报验，您不能再报验！")});
        EXPECT_EQ(count(QStringLiteral("fp_fpbyzb")), 1);
        EXPECT_EQ(count(QStringLiteral("fp_fpbymx")), 5);
    }
}

TEST_F(DetailVerificationTest, RefusesAMonthWithoutInvoicesAndATaxpayerWithoutApproval)
{
    const QString unapproved = QStringLiteral("141010100000012");
    addTaxpayer(unapproved, QStringLiteral("乙公司"), false);
    invoices(kTaxpayer, lastMonth, 1);
    invoices(unapproved, lastMonth, 1);
    const struct
    {
        QString id;
        shell::YearMonth month;
        QString message;
    } cases[] = {
        {kTaxpayer, monthsBack(1), QStringLiteral("您所选择的时间范围，没有符合条件数据！！")},
        {unapproved, lastMonth, QStringLiteral("该纳税人的发票没有核定，无法进行报验！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        query(c.id);
        prompter.clear();
        generate(c.month);
        EXPECT_EQ(prompter.texts, QStringList{c.message});
        EXPECT_EQ(count(QStringLiteral("fp_fpbyzb")), 0);
        EXPECT_EQ(column(QStringLiteral("select max(cjbj) from fp_fptkzb")), QStringLiteral("01"));
    }
}

// Cancelling puts the batch's invoices back to unverified, after which the month can be
// generated again; a submitted batch stays.
TEST_F(DetailVerificationTest, CancelRestoresTheInvoicesAndFreesTheMonth)
{
    invoices(kTaxpayer, lastMonth, 3);
    const QString earlier = invoice(kTaxpayer, inMonth(lastMonth, 3), 50, "01", "", "261", "02");
    query(kTaxpayer);
    generate(lastMonth);
    ASSERT_EQ(count(QStringLiteral("fp_fpbymx")), 3);

    ASSERT_FALSE(selectBatch(lastMonth).isEmpty());
    button("sb_cancel")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("报验撤消成功！"));
    EXPECT_EQ(count(QStringLiteral("fp_fpbyzb")), 0);
    EXPECT_EQ(count(QStringLiteral("fp_fpbymx")), 0);
    EXPECT_TRUE(batchCaptions().isEmpty());
    EXPECT_FALSE(button("sb_cancel")->isEnabled());
    EXPECT_EQ(rows(QStringLiteral("select fphm,cjbj from fp_fptkzb order by fphm")),
              (QStringList{"00000001|01", "00000002|01", "00000003|01", earlier + "|02"}));

    generate(lastMonth);
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功"));
    EXPECT_EQ(count(QStringLiteral("fp_fpbymx")), 3);

    db().exec(QStringLiteral("update fp_fpbyzb set bybj='1'"));
    ASSERT_FALSE(selectBatch(lastMonth).isEmpty());
    button("sb_cancel")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("该数据已提交大集中系统，不允许操作!"));
    EXPECT_EQ(count(QStringLiteral("fp_fpbymx")), 3);
    EXPECT_EQ(column(QStringLiteral("select min(cjbj) from fp_fptkzb")), QStringLiteral("02"));
}

// Summary batches share the tables but are not this dialog's; neither are other kinds' or
// other taxpayers' batches. A taxpayer of two kinds chooses one, and the tree follows it.
TEST_F(DetailVerificationTest, ListsOnlyTheDetailBatchesOfTheChosenKind)
{
    addKind(kTaxpayer, "361");
    const auto batch = [this](const char *key, const QString &id, const char *kind, const QString &ssrq,
                              const char *flag) {
        insertRow(QStringLiteral("fp_fpbyzb"), {{QStringLiteral("wdh_byzb"), QString::fromLatin1(key)},
                                                {QStringLiteral("qy_id"), id},
                                                {QStringLiteral("fplxbm"), QString::fromLatin1(kind)},
                                                {QStringLiteral("ssrq"), ssrq},
                                                {QStringLiteral("bybj"), QString::fromLatin1(flag)}});
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    batch("BY-SUMMARY", kTaxpayer, "261", today, "0");
    batch("BY-OLD", kTaxpayer, "261", label(monthsBack(2)), "1");
    batch("BY-NEW", kTaxpayer, "261", label(monthsBack(1)), "0");
    batch("BY-361", kTaxpayer, "361", label(monthsBack(1)), "0");
    batch("BY-OTHER", QStringLiteral("141010100000099"), "261", label(monthsBack(1)), "0");

    query(kTaxpayer);
    auto *kinds = control<QComboBox>("cbb_fplx");
    EXPECT_TRUE(kinds->isVisible());
    EXPECT_EQ(kinds->count(), 2);
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    button("sb_save")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("请选择发票类型！"));
    EXPECT_EQ(count(QStringLiteral("fp_fpbyzb")), 5);

    kinds->setCurrentIndex(kinds->findText(QStringLiteral("销售不动产发票")));
    EXPECT_EQ(batchCaptions(), QStringList{label(monthsBack(1))});
    EXPECT_EQ(selectBatch(monthsBack(1)), QStringLiteral("BY-361"));
    kinds->setCurrentIndex(kinds->findText(kConstruction));
    EXPECT_EQ(batchCaptions(), (QStringList{label(monthsBack(2)), label(monthsBack(1))}));

    // Cancelling acts on the selected node's own batch, never on another kind's or taxpayer's
    // batch of the same month.
    ASSERT_EQ(tree()->topLevelItem(0)->childCount(), 2);
    QTreeWidgetItem *second = tree()->topLevelItem(0)->child(1);
    tree()->setCurrentItem(second);
    EXPECT_EQ(second->data(0, Qt::UserRole).toString(), QStringLiteral("BY-NEW"));
    button("sb_cancel")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("报验撤消成功！"));
    EXPECT_EQ(rows(QStringLiteral("select wdh_byzb from fp_fpbyzb order by wdh_byzb")),
              (QStringList{"BY-361", "BY-OLD", "BY-OTHER", "BY-SUMMARY"}));
    EXPECT_EQ(batchCaptions(), QStringList{label(monthsBack(2))});
}

// Another console generates the same month and holds its save open, uncommitted, while this
// one saves: this one waits for that commit and is then refused with the month's text, so the
// month is recorded once with its lines once. The same holds for a cancel: the batch another
// console cancels meanwhile is not cancelled twice.
TEST_F(DetailVerificationTest, AMonthAnotherConsoleGeneratesOrCancelsMeanwhileIsDoneOnce)
{
    invoices(kTaxpayer, lastMonth, 3);
    query(kTaxpayer);
    const shell::OfficeList offices({kOwnOffice});
    {
        testing_support::AnotherConsole other(params());
        ASSERT_TRUE(other.hold([&](platform::DbSession &s) {
            platform::ScopedTransaction t(s);
            invoices::generateDetailBatch(s, kTaxpayer, QStringLiteral("261"), lastMonth.year,
                                          lastMonth.month, kOperator, offices);
            t.commit();
        })) << other.error().toStdString();
        other.commitAfter(std::chrono::milliseconds(400));
        prompter.clear();
        generate(lastMonth);
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
    }
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存失败！\n该时间已做发票报验，您不能再报验！")});
    EXPECT_EQ(count(QStringLiteral("fp_fpbyzb")), 1);
    EXPECT_EQ(count(QStringLiteral("fp_fpbymx")), 3);
    EXPECT_EQ(column(QStringLiteral("select min(cjbj) from fp_fptkzb")), QStringLiteral("02"));

    // The window shows the other console's batch once it is queried again.
    query(kTaxpayer);
    const QString key = selectBatch(lastMonth);
    ASSERT_FALSE(key.isEmpty());
    {
        testing_support::AnotherConsole other(params());
        ASSERT_TRUE(other.hold([&](platform::DbSession &s) {
            platform::ScopedTransaction t(s);
            invoices::cancelDetailBatch(s, kTaxpayer, QStringLiteral("261"), key, offices);
            t.commit();
        })) << other.error().toStdString();
        other.commitAfter(std::chrono::milliseconds(400));
        prompter.clear();
        button("sb_cancel")->click();
        EXPECT_TRUE(other.finish()) << other.error().toStdString();
    }
    EXPECT_EQ(prompter.texts,
              QStringList{QStringLiteral("报验撤消失败！\n该数据已提交大集中系统，不允许操作!")});
    EXPECT_EQ(count(QStringLiteral("fp_fpbyzb")), 0);
    EXPECT_EQ(count(QStringLiteral("fp_fpbymx")), 0);
    EXPECT_EQ(column(QStringLiteral("select max(cjbj) from fp_fptkzb")), QStringLiteral("01"));
}

// The database itself holds one detail batch per taxpayer, kind and month, whatever wrote it;
// summary batches of one day are not held by it.
TEST_F(DetailVerificationTest, TheDatabaseHoldsOneBatchPerTaxpayerKindAndMonth)
{
    const auto batch = [this](const char *key, const QString &ssrq) {
        db().exec(QStringLiteral("insert into fp_fpbyzb(wdh_byzb,qy_id,fplxbm,ssrq,bybj) "
                                 "values(:k,:q,'261',:s,'1')"),
                  {{QStringLiteral("k"), QString::fromLatin1(key)},
                   {QStringLiteral("q"), kTaxpayer},
                   {QStringLiteral("s"), ssrq}});
    };
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    batch("BY-DAY1", day);
    EXPECT_NO_THROW(batch("BY-DAY2", day));
    batch("BY-MONTH1", label(lastMonth));
    EXPECT_THROW(batch("BY-MONTH2", label(lastMonth)), platform::DbError);
    EXPECT_EQ(count(QStringLiteral("fp_fpbyzb")), 3);
}

// Editing the id forgets the confirmed taxpayer: nothing can be written until it is queried.
TEST_F(DetailVerificationTest, EditingTheIdDisablesEveryWriteUntilTheNextQuery)
{
    const int thisYear = QDate::currentDate().year();
    EXPECT_EQ(control<QSpinBox>("se_year")->minimum(), thisYear - 5);
    EXPECT_EQ(control<QSpinBox>("se_year")->maximum(), thisYear);
    EXPECT_FALSE(button("sb_save")->isEnabled());

    invoices(kTaxpayer, lastMonth, 1);
    query(kTaxpayer);
    generate(lastMonth);
    ASSERT_FALSE(selectBatch(lastMonth).isEmpty());
    ASSERT_TRUE(button("sb_out")->isEnabled());

    edit("ed_qyid")->setText(QStringLiteral("141010100000099"));
    for (const char *name : {"sb_save", "sb_cancel", "sb_out"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_EQ(tree()->topLevelItemCount(), 0);

    // An unregistered taxpayer is not confirmed.
    query(QStringLiteral("141010100000099"));
    EXPECT_FALSE(button("sb_save")->isEnabled());
    query(kTaxpayer);
    EXPECT_TRUE(button("sb_save")->isEnabled());
    EXPECT_EQ(batchCaptions(), QStringList{label(lastMonth)});
}

} // namespace
