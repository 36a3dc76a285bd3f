/*
 * Fills the test database with a small, consistent real-estate world: one developer with land,
 * projects, units, agreements, invoices and cost ledgers, and a second developer with just enough
 * rows to show up when a query forgets to filter by developer. SetUp inserts it in steps that go
 * from the rows pointed at to the rows pointing at them, through helpers that turn each row into a
 * column-to-value map for insertRow. Many amounts are repeated or derived across tables, such as
 * an agreement's received sum and its invoices, so a changed figure usually has to be followed
 * through several steps.
 */
#include "tests/realestate/RealEstateFixture.h"

#include "platform/db/DbSession.h"

#include <QDate>
#include <QDateTime>

namespace testing_support {

namespace {

using platform::DbSession;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Goes through DbSession so that dates are stored in the same form as the session uses for its own
// date values.
QVariant day(int year, int month, int dayOfMonth)
{
    return DbSession::dateValue(QDate(year, month, dayOfMonth));
}

// The time defaults to 09:30. Pass an hour where two rows of one day need a definite order, as the
// two land parcels do with 09:30 and 10:30.
QVariant entered(int year, int month, int dayOfMonth, int hour = 9, int minute = 30)
{
    return DbSession::dateTimeValue(QDateTime(QDate(year, month, dayOfMonth), QTime(hour, minute)));
}

} // namespace

void RealEstateTest::SetUp()
{
    DatabaseTest::SetUp();
    // A skip or fatal failure in the base SetUp ends only that function, so it has to be tested
    // here; otherwise the inserts would run without a usable database.
    if (IsSkipped() || HasFatalFailure())
        return;
    addOfficeAndUnits();
    addCodeTables();
    // Needs the code tables first, because parcels and units carry codes from them; the agreements
    // then point at the units, and the sale invoices at the agreements.
    addLandProjectsAndUnits();
    addAgreements();
    addSaleInvoices();
    addServiceInvoice();
    addWindowInvoice();
    addLedgers();
}

// Pairs values with columns by position. A row must have at least as many values as there are
// columns, or row[i] reads past its end; surplus values are dropped without notice. A column named
// twice keeps the later value.
void RealEstateTest::insertRows(const QString &table, const Rows &rows)
{
    for (const QVariantList &row : rows.values) {
        QVariantMap values;
        for (int i = 0; i < rows.columns.size(); ++i)
            values.insert(rows.columns[i], row[i]);
        insertRow(table, values);
    }
}

void RealEstateTest::addOfficeAndUnits()
{
    insertRow(s("dy_swjg"), {{s("swjgbm"), s(kOffice)}, {s("swjgmc"), s(kOfficeName)}, {s("swjgjb"), 3}});
    // The window's unit uses its own id as its swdjzh. The developer's swdjzh is written out again
    // in the sale and service invoices, so the three places have to stay equal.
    const Rows units{{s("qy_id"), s("dwmc"), s("swdjzh"), s("swjgbm")},
                     {{s(kDeveloper), s(kDeveloperName), s("440101690001011"), s(kOffice)},
                      {s(kOtherDeveloper), s("宏图置业有限公司"), s("440101690001022"), s(kOffice)},
                      {s(kWindowUnit), s("城东税务分局代开窗口"), s(kWindowUnit), s(kOffice)}}};
    insertRows(s("dy_kpdw"), units);
    // Both developers may issue real-estate sale invoices.
    for (const char *developer : {kDeveloper, kOtherDeveloper}) {
        // The key is "RD" plus the developer's id, which keeps the two rows distinct. The period
        // from 2013-01-05 to 2030-12-31 covers the date of every sale invoice below. Only kind 361
        // is granted here, not the kind 400 of the service invoice.
        insertRow(s("dy_kpzg"), {{s("rdwdh"), s("RD") + s(developer)},
                                 {s("qy_id"), s(developer)},
                                 {s("fplxbm"), s("361")},
                                 {s("rdrq"), day(2013, 1, 5)},
                                 {s("yxrqq"), day(2013, 1, 5)},
                                 {s("yxrqz"), day(2030, 12, 31)},
                                 {s("syzt"), s("01")}});
    }
    // The enterprise user belongs to the developer and gets swczy "0". The window operator below
    // belongs to the window's unit and leaves swczy out, so that column takes whatever the table
    // supplies.
    insertRow(s("dy_czy"), {{s("czybm"), s(kEnterpriseUser)},
                            {s("czydlm"), s("qkj")},
                            {s("czymc"), s("钱会计")},
                            {s("qy_id"), s(kDeveloper)},
                            {s("swczy"), s("0")}});
    insertRow(s("dy_czy"), {{s("czybm"), s(kWindowOperator)},
                            {s("czydlm"), s("zs")},
                            {s("czymc"), s("张三")},
                            {s("qy_id"), s(kWindowUnit)}});
}

void RealEstateTest::addCodeTables()
{
    // The position decides the code: the first name gets "1", the third "3". Units and resales
    // refer to these codes through fclx, so append new kinds at the end instead of inserting them,
    // and raise the loop bound with them.
    const char *const houseKinds[] = {"住房", "营业房", "车库", "储藏间", "其它"};
    for (int i = 0; i < 5; ++i) {
        // This table marks its rows with qybj "01", whereas the cost, structure and auxiliary-work
        // tables below use "1" and "0". A query has to compare with the form its own table uses.
        insertRow(s("dy_fwyt"),
                  {{s("lxbm"), QString::number(i + 1)}, {s("ytmc"), s(houseKinds[i])}, {s("qybj"), s("01")}});
    }
    insertRow(s("dy_tdlylx"), {{s("tdlylxbm"), s("01")}, {s("tdlylxmc"), s("出让")}});
    insertRow(s("dy_tdlylx"), {{s("tdlylxbm"), s("02")}, {s("tdlylxmc"), s("划拨")}});
    insertRow(s("dy_cbxm"), {{s("cbxmbh"), s("01")}, {s("cbxmmc"), s("土建工程")}, {s("qybj"), s("1")}});
    insertRow(s("dy_cbxm"), {{s("cbxmbh"), s("02")}, {s("cbxmmc"), s("安装工程")}, {s("qybj"), s("1")}});
    // A row with qybj "0", as is structure "03" below. No ledger row refers to either, so a list
    // that filters on qybj can be told from one that does not.
    insertRow(s("dy_cbxm"), {{s("cbxmbh"), s("09")}, {s("cbxmmc"), s("旧项目")}, {s("qybj"), s("0")}});
    insertRow(s("dy_fwjg"), {{s("jgbh"), s("01")}, {s("jgmc"), s("框架")}, {s("qybj"), s("1")}});
    insertRow(s("dy_fwjg"), {{s("jgbh"), s("02")}, {s("jgmc"), s("砖混")}, {s("qybj"), s("1")}});
    insertRow(s("dy_fwjg"), {{s("jgbh"), s("03")}, {s("jgmc"), s("木结构")}, {s("qybj"), s("0")}});
    insertRow(s("dy_fsgc"), {{s("fsgcbm"), s("01")}, {s("fsgcmc"), s("小区道路")}, {s("qybj"), s("1")}});
    insertRow(s("dy_fsgc"), {{s("fsgcbm"), s("02")}, {s("fsgcmc"), s("绿化工程")}, {s("qybj"), s("1")}});
}

void RealEstateTest::addLandProjectsAndUnits()
{
    // The first parcel has a symj of 12000, the same as the tdmj of the first project; the second
    // parcel has 0. They also differ in tdlylx, so both land codes are in use.
    insertRow(s("dy_xxbdc_tdmx"), {{s("qy_id"), s(kDeveloper)},
                                   {s("pzwh"), s("城国土[2012]12号")},
                                   {s("tdlylx"), s("01")},
                                   {s("tdwz"), s("城东区阳光路1号")},
                                   {s("tdmj"), 20000.0},
                                   {s("symj"), 12000.0},
                                   {s("pzrq"), day(2012, 6, 1)},
                                   {s("kfrq"), day(2013, 3, 1)},
                                   {s("lrrq"), entered(2013, 3, 2)}});
    // Entered one hour after the first parcel, so sorting by lrrq gives a fixed order although
    // both were entered on the same day.
    insertRow(s("dy_xxbdc_tdmx"), {{s("qy_id"), s(kDeveloper)},
                                   {s("pzwh"), s("城国土[2013]7号")},
                                   {s("tdlylx"), s("02")},
                                   {s("tdwz"), s("城东区阳光路9号")},
                                   {s("tdmj"), 8000.0},
                                   {s("symj"), 0.0},
                                   {s("pzrq"), day(2013, 2, 1)},
                                   {s("kfrq"), day(2014, 1, 1)},
                                   {s("lrrq"), entered(2013, 3, 2, 10)}});

    // Two phases of one estate for the main developer and a single project for the other. The two
    // phases share name and address, so only qs and the key tell them apart.
    const Rows projects{
        {s("wdh"), s("qy_id"), s("kfxqmc"), s("qs"), s("kfxqdz"), s("tdmj"), s("jzmj"), s("lds"), s("zfsl"),
         s("yyfsl"), s("cksl"), s("kgrq"), s("pzwh"), s("lrrq")},
        {{s(kProject1), s(kDeveloper), s("阳光花园"), s("一期"), s("城东区阳光路1号"), 12000.0, 30000.0, 2,
          200, 10, 50, day(2013, 3, 1), s("城建[2013]3号"), entered(2013, 3, 5)},
         {s(kProject2), s(kDeveloper), s("阳光花园"), s("二期"), s("城东区阳光路1号"), 8000.0, 18000.0, 1,
          120, 0, 30, day(2013, 9, 1), s("城建[2013]9号"), entered(2013, 9, 5)},
         {s("XM0101"), s(kOtherDeveloper), s("宏图家园"), s("一期"), s("城西区宏图路2号"), 5000.0, 9000.0, 1,
          60, 0, 0, day(2013, 5, 1), s("城建[2013]5号"), entered(2013, 5, 5)}}};
    // In each row je is jzmj times dj, for example 120.5 * 2800 = 337400. FC0003 is the one unit
    // without an agreement and the one with sybz "0". It shares fh "101" with FC0001 in another
    // building, so a unit number is unique only together with its lh.
    const Rows units{{s("wdh"), s("fwdh"), s("qy_id"), s("kfxqmc"), s("qh"), s("lh"), s("fh"), s("fclx"),
                      s("jzmj"), s("dj"), s("je"), s("sybz"), s("lrrq")},
                     {{s("FC0001"), s(kProject1), s(kDeveloper), s("阳光花园"), s("一期"), s("1"), s("101"),
                       s("1"), 100.0, 3000.0, 300000.0, s("1"), entered(2013, 4, 1)},
                      {s("FC0002"), s(kProject1), s(kDeveloper), s("阳光花园"), s("一期"), s("1"), s("102"),
                       s("1"), 120.5, 2800.0, 337400.0, s("1"), entered(2013, 4, 1)},
                      {s("FC0003"), s(kProject1), s(kDeveloper), s("阳光花园"), s("一期"), s("2"), s("101"),
                       s("2"), 80.0, 5000.0, 400000.0, s("0"), entered(2013, 4, 1)},
                      {s("FC0004"), s(kProject2), s(kDeveloper), s("阳光花园"), s("二期"), s("5"), s("B01"),
                       s("3"), 20.0, 4000.0, 80000.0, s("1"), entered(2013, 10, 1)},
                      {s("FC0101"), s("XM0101"), s(kOtherDeveloper), s("宏图家园"), s("一期"), s("1"),
                       s("201"), s("1"), 90.0, 5000.0, 450000.0, s("1"), entered(2013, 6, 1)}}};
    // Projects go in before the units, whose fwdh holds a project's key.
    insertRows(s("dy_xxbdc_tdsy"), projects);
    insertRows(s("dy_xxbdc_fckfmx"), units);
}

// Gives the developer one agreement in each state the tests need: partly paid, fully paid and
// returned. The fourth belongs to the other developer and reuses the first one's agreement number,
// so a lookup by number alone finds two rows.
void RealEstateTest::addAgreements()
{
    // Area, price and total repeat those of the unit named in fwdh. The received sum ysje must
    // equal the developer's invoices with status "01": 150000 + 50000 = 200000 for the first
    // agreement, 337400 for the second, and 0 for the third, whose only invoice has status "02".
    // Only the third has an xgrq, to go with its zt "02"; the others pass an empty QVariant.
    const Rows agreements{{s("wdh"),  s("fwdh"), s("qy_id"), s("sfdh"), s("qdrq"), s("gfrmc"),
                           s("zjhm"), s("lxdh"), s("gfrdz"), s("fwdz"), s("xqmc"), s("qh"),
                           s("lh"),   s("sh"),   s("jzzmj"), s("dj"),   s("yhzk"), s("ysje"),
                           s("fwzj"), s("zt"),   s("xgrq"),  s("lrrq")},
                          {{s(kAgreementPaying),
                            s("FC0001"),
                            s(kDeveloper),
                            s(kSharedAgreementNumber),
                            day(2014, 1, 8),
                            s("李四"),
                            s("440102198001011234"),
                            s("13800000001"),
                            s("城南区花园路3号"),
                            s("城东区阳光路1号1幢101室"),
                            s("阳光花园"),
                            s("一期"),
                            s("1"),
                            s("101"),
                            100.0,
                            3000.0,
                            0.0,
                            200000.0,
                            300000.0,
                            s("01"),
                            QVariant(),
                            entered(2014, 1, 8)},
                           {s(kAgreementPaid),
                            s("FC0002"),
                            s(kDeveloper),
                            s("HT-2014-002"),
                            day(2014, 2, 10),
                            s("王五"),
                            s("440102198502022345"),
                            s("13800000002"),
                            s("城北区北京路8号"),
                            s("城东区阳光路1号1幢102室"),
                            s("阳光花园"),
                            s("一期"),
                            s("1"),
                            s("102"),
                            120.5,
                            2800.0,
                            0.0,
                            337400.0,
                            337400.0,
                            s("01"),
                            QVariant(),
                            entered(2014, 2, 10)},
                           {s(kAgreementReturned),
                            s("FC0004"),
                            s(kDeveloper),
                            s("HT-2014-003"),
                            day(2014, 3, 1),
                            s("孙七"),
                            s("440102197003033456"),
                            s("13800000003"),
                            s("城西区西湖路5号"),
                            s("城东区阳光路1号5幢B01"),
                            s("阳光花园"),
                            s("二期"),
                            s("5"),
                            s("B01"),
                            20.0,
                            4000.0,
                            0.0,
                            0.0,
                            80000.0,
                            s("02"),
                            entered(2014, 4, 2, 15),
                            entered(2014, 3, 1)},
                           {s("XS0101"),
                            s("FC0101"),
                            s(kOtherDeveloper),
                            s(kSharedAgreementNumber),
                            day(2014, 1, 20),
                            s("赵六"),
                            s("440102199004044567"),
                            s("13800000004"),
                            s("城西区宏图路9号"),
                            s("城西区宏图路2号1幢201室"),
                            s("宏图家园"),
                            s("一期"),
                            s("1"),
                            s("201"),
                            90.0,
                            5000.0,
                            0.0,
                            100000.0,
                            450000.0,
                            s("01"),
                            QVariant(),
                            entered(2014, 1, 20)}}};
    insertRows(s("dy_xxbdc"), agreements);
}

// Writes the head of an invoice only; its lines follow through addLine with the same key. The
// total is not computed from them, so the caller has to put a matching kpje into values.
void RealEstateTest::addInvoice(const QString &key, const QString &unit, const QString &kind,
                                const QString &code, const QString &number, const QString &status,
                                const QVariantMap &values)
{
    // The named arguments are inserted after the copy, so they win over entries of the same name
    // in values.
    QVariantMap row = values;
    row.insert(s("kpwdh"), key);
    row.insert(s("qy_id"), unit);
    row.insert(s("fplxbm"), kind);
    row.insert(s("fpdm"), code);
    row.insert(s("fphm"), number);
    row.insert(s("fpztbj"), status);
    insertRow(s("fp_fptkzb"), row);
}

// The key must be that of an invoice head, and lineNumber gives the place of the line on the
// invoice, whatever the order of insertion. As in addInvoice, the named arguments win over values.
void RealEstateTest::addLine(const QString &key, int lineNumber, const QString &item, double amount,
                             const QVariantMap &values)
{
    QVariantMap row = values;
    row.insert(s("kpwdh"), key);
    row.insert(s("wdxh"), lineNumber);
    row.insert(s("kpxm"), item);
    row.insert(s("kpje"), amount);
    insertRow(s("fp_fptkmx"), row);
}

void RealEstateTest::addSaleInvoices()
{
    // One row per invoice, holding just what differs between them; the fields common to all are
    // filled in by the loop below.
    struct Sale
    {
        const char *key;
        const char *number;
        // Key of the agreement, not its printed number; it is stored in fwdh.
        const char *agreement;
        const char *payer;
        const char *status;
        double amount;
        // The amount written out in Chinese numerals. It is not derived from amount, so both have
        // to be edited together.
        const char *words;
        const char *item;
        QDate date;
    };
    // Two valid invoices share the first agreement, which makes it possible to test a sum over
    // several. The last one has status "02", and its 10000 is left out of what its agreement
    // received.
    const Sale sales[] = {
        {"KP0001",
         kSaleInvoice1,
         kAgreementPaying,
         "李四",
         "01",
         150000.0,
         "壹拾伍万元整",
         "预售款",
         {2014, 1, 8}},
        {"KP0002", kSaleInvoice2, kAgreementPaying, "李四", "01", 50000.0, "伍万元整", "房款", {2014, 5, 20}},
        {"KP0003",
         kSaleInvoicePaid,
         kAgreementPaid,
         "王五",
         "01",
         337400.0,
         "叁拾叁万柒仟肆佰元整",
         "房款",
         {2014, 2, 10}},
        {"KP0004",
         kSaleInvoiceVoided,
         kAgreementReturned,
         "孙七",
         "02",
         10000.0,
         "壹万元整",
         "预售款",
         {2014, 3, 1}},
    };
    // Counts up with the rows, giving 501 to 504; a sale inserted in the middle shifts the numbers
    // of those after it.
    int machineNumber = 501;
    for (const Sale &sale : sales) {
        // All four are issued by the developer's enterprise user under one invoice code, so only
        // the number tells them apart within that code.
        addInvoice(s(sale.key), s(kDeveloper), s("361"), s(kSaleInvoiceCode), s(sale.number), s(sale.status),
                   {{s("skdwmc"), s(kDeveloperName)},
                    {s("skdwswdjzh"), s("440101690001011")},
                    {s("fkdw"), s(sale.payer)},
                    {s("kprq"), DbSession::dateValue(sale.date)},
                    {s("jdph"), machineNumber++},
                    {s("skzzh"), s("JQ2014001")},
                    {s("skfwh"), s("FW") + s(sale.number)},
                    {s("czybm"), s(kEnterpriseUser)},
                    {s("kpje"), sale.amount},
                    {s("kpjedx"), s(sale.words)},
                    {s("bz1"), s("阳光花园购房款")},
                    {s("fwdh"), s(sale.agreement)}});
        // A single line carries the whole amount, so the head and the sum of its lines agree.
        addLine(s(sale.key), 1, s(sale.item), sale.amount);
    }
}

// An invoice of the same developer but of kind 400 and without fwdh. It checks that queries on
// sales filter by kind, and its date in 2013 sets it apart from the sales of 2014.
void RealEstateTest::addServiceInvoice()
{
    addInvoice(s("KP0010"), s(kDeveloper), s("400"), s(kServiceInvoiceCode), s(kServiceInvoice), s("01"),
               {{s("skdwmc"), s(kDeveloperName)},
                {s("skdwswdjzh"), s("440101690001011")},
                {s("fkdw"), s("周八")},
                {s("kprq"), day(2013, 3, 5)},
                {s("jdph"), 77},
                {s("skzzh"), s("JQ2013007")},
                {s("skfwh"), s("FW0010")},
                {s("czybm"), s(kEnterpriseUser)},
                {s("kpje"), 1200.5},
                {s("kpjedx"), s("壹仟贰佰元伍角")},
                {s("bz1"), s("一季度物业费")}});
    // Here the amount is the product of sl1 and sl2, 3 * 400 = 1200.
    addLine(s("KP0010"), 1, s("物业管理费"), 1200.0,
            {{s("xm1"), s("月")}, {s("sl1"), 3.0}, {s("sl2"), 400.0}});
    // Here it is not: 1 * 0 would give 0, yet the line amounts to 0.5, so a reader has to take
    // kpje as stored. Together the lines make the head's 1200.5, a total that is not a whole
    // number.
    addLine(s("KP0010"), 2, s("滞纳金"), 0.5, {{s("xm1"), s("次")}, {s("sl1"), 1.0}, {s("sl2"), 0.0}});
}

// A construction invoice issued at the window, in which the developer is the payer. Its qy_id is
// that of the window's unit, so a search by the developer's id as issuer does not find it.
void RealEstateTest::addWindowInvoice()
{
    // The project comes first because the invoice refers to its key GC0001. Its kpje of 80000 out
    // of 500000 is what this one invoice bills, so the two amounts have to change together.
    insertRow(s("dy_jzazgc"), {{s("wdh"), s("GC0001")},
                               {s("gcxmbm"), s("JZ2014001")},
                               {s("qy_id"), s("144000000000201")},
                               {s("gcxmmc"), s("阳光花园一期主体工程")},
                               {s("gcys"), 500000.0},
                               {s("kpje"), 80000.0},
                               {s("fkdw"), s(kDeveloperName)},
                               {s("fkdwdm"), s(kDeveloper)},
                               {s("skdw"), s("宏达建筑工程有限公司")},
                               {s("skdwdm"), s("144000000000201")},
                               {s("zcbr"), s("1")},
                               {s("fcbr"), s("0")}});
    // For this kind fwdh holds the key of a construction project, not of an agreement; code that
    // follows fwdh has to look at fplxbm first.
    addInvoice(s("KP0123"), s(kWindowUnit), s("261"), s(kWindowInvoiceCode), s(kWindowInvoice), s("01"),
               {{s("skdwmc"), s("宏达建筑工程有限公司")},
                {s("skdwswdjzh"), s("440101690002011")},
                {s("fkdw"), s(kDeveloperName)},
                {s("kprq"), day(2014, 3, 10)},
                {s("jdph"), 42},
                {s("skzzh"), s("SK0001")},
                {s("skfwh"), s("FW0123")},
                {s("czybm"), s(kWindowOperator)},
                {s("kpje"), 80000.0},
                {s("kpjedx"), s("捌万元整")},
                {s("bz1"), s("WS20140310001")},
                {s("fwdh"), s("GC0001")}});
    // Extra data of the same invoice: wdh repeats its key KP0123, and gcxmbm repeats the project's
    // code.
    insertRow(s("fp_jzazfp"), {{s("wdh"), s("KP0123")},
                               {s("fkdw"), s(kDeveloperName)},
                               {s("gcxmbm"), s("JZ2014001")},
                               {s("gcmc"), s("阳光花园一期主体工程")},
                               {s("gclb"), s("土建")},
                               {s("jsfs"), s("转账")}});
    addLine(s("KP0123"), 2, s("安装工程"), 30000.0);
    addLine(s("KP0123"), 1, s("土方工程"), 50000.0);
}

void RealEstateTest::addLedgers()
{
    // The balance hjdj is srdj - thdj + zrdj, for February 40000 - 10000 + 5000 = 35000. It covers
    // its own month only; January's 60000 is not carried over.
    const Rows deposits{
        {s("qy_id"), s("rqyy"), s("rqmm"), s("srdj"), s("thdj"), s("zrdj"), s("hjdj"), s("lrrq")},
        {{s(kDeveloper), s("2014"), s("01"), 60000.0, 0.0, 0.0, 60000.0, entered(2014, 2, 5)},
         {s(kDeveloper), s("2014"), s("02"), 40000.0, 10000.0, 5000.0, 35000.0, entered(2014, 3, 5)}}};
    // These rows have no qy_id, so they belong to no developer. The price is area times dj and the
    // tax is price times rate: 75 * 6000 = 450000, and 450000 * 0.03 = 13500. The first sale has
    // two buyers; the second leaves the second buyer empty, which a display has to cope with.
    const Rows resales{{s("gfrmc1"), s("gfrmc2"), s("gfrzjhm1"), s("gfrzjhm2"), s("sfrmc1"), s("sfrzjhm1"),
                        s("xqmc"),   s("ldh"),    s("csh"),      s("fclx"),     s("jzmj"),   s("dj"),
                        s("fcje"),   s("fcdz"),   s("zjjgdm"),   s("zjjgmc"),   s("sl"),     s("se"),
                        s("wszh"),   s("wsrq"),   s("fcyj"),     s("fczh"),     s("lrrq")},
                       {{s("吴九"),
                         s("郑十"),
                         s("440102198101015678"),
                         s("440102198202026789"),
                         s("陈一"),
                         s("440102196001017890"),
                         s("老城小区"),
                         s("3"),
                         s("402"),
                         s("1"),
                         75.0,
                         6000.0,
                         450000.0,
                         s("城中区老城路3号"),
                         s("ZJ001"),
                         s("安家房产中介"),
                         0.03,
                         13500.0,
                         s("WS001"),
                         day(2014, 4, 1),
                         200000.0,
                         s("房权证001"),
                         entered(2014, 4, 1)},
                        {s("冯二"),
                         QVariant(),
                         s("440102197505058901"),
                         QVariant(),
                         s("褚三"),
                         s("440102196505059012"),
                         s("新城小区"),
                         s("8"),
                         s("101"),
                         s("3"),
                         15.0,
                         5000.0,
                         75000.0,
                         s("城中区新城路8号"),
                         s("ZJ002"),
                         s("顺达中介"),
                         0.01,
                         750.0,
                         s("WS002"),
                         day(2014, 5, 1),
                         50000.0,
                         s("房权证002"),
                         entered(2014, 5, 1)}}};
    // One project with pgbz "0" and one with "1", so both states can be tested. Their areas repeat
    // those of the developer's two projects, and tdje comes to 2000 per unit of land area in both.
    const Rows landCosts{
        {s("wdh"), s("qy_id"), s("xmmc"), s("xqmc"), s("qs"), s("xmdz"), s("xmzdmj"), s("xmjzmj"), s("tdje"),
         s("lrrq"), s("pgbz")},
        {{s(kCostProjectOpen), s(kDeveloper), s("阳光花园一期"), s("阳光花园"), s("一期"),
          s("城东区阳光路1号"), 12000.0, 30000.0, 24000000.0, entered(2013, 3, 10), s("0")},
         {s(kCostProjectAssessed), s(kDeveloper), s("阳光花园二期"), s("阳光花园"), s("二期"),
          s("城东区阳光路1号"), 8000.0, 18000.0, 16000000.0, entered(2013, 9, 10), s("1")}}};
    // The unit cost pzzj is jsje divided by jsjzmj: 18240000 / 15200 = 1200. In the first two rows
    // the contract figures ysje / htjzmj give the same result; only the third tells them apart,
    // with 19800000 / 18000 = 1100 against about 1111. The areas of the open project's two
    // buildings add up to its 30000, both as contracted and as settled. Each sybz equals the pgbz
    // of its project.
    const Rows buildingCosts{
        {s("wdh_xm"), s("qy_id"), s("xmmc"), s("lh"), s("cbxmbm"), s("fwjgbm"), s("sgdw"), s("htbh"),
         s("htjzmj"), s("kgrq"), s("ysje"), s("jsrq"), s("jsjzmj"), s("jsje"), s("pzzj"), s("lrrq"),
         s("sybz")},
        {{s(kCostProjectOpen), s(kDeveloper), s("阳光花园一期"), s("1"), s("01"), s("01"),
          s("宏达建筑工程有限公司"), s("HT-JA-001"), 15000.0, day(2013, 3, 1), 18000000.0, day(2014, 6, 30),
          15200.0, 18240000.0, 1200.0, entered(2014, 7, 1), s("0")},
         {s(kCostProjectOpen), s(kDeveloper), s("阳光花园一期"), s("2"), s("02"), s("02"),
          s("宏达建筑工程有限公司"), s("HT-JA-002"), 15000.0, day(2013, 4, 1), 3000000.0, day(2014, 6, 30),
          14800.0, 2960000.0, 200.0, entered(2014, 7, 1), s("0")},
         {s(kCostProjectAssessed), s(kDeveloper), s("阳光花园二期"), s("5"), s("01"), s("01"),
          s("宏达建筑工程有限公司"), s("HT-JA-003"), 18000.0, day(2013, 9, 1), 20000000.0, day(2014, 12, 31),
          18000.0, 19800000.0, 1100.0, entered(2015, 1, 5), s("1")}}};
    // Here pzzj is jsje divided by jzmj, rounded to two places: 580000 / 2000 = 290 and 310000 /
    // 1500 = 206.67. The first work settles below its ysje and the second above it, so a
    // difference can have either sign.
    const Rows auxiliaryCosts{
        {s("wdh_xmbm"), s("qy_id"), s("xmmc"), s("fsgcbm"), s("jzmj"), s("htbh"), s("kgrq"), s("ysje"),
         s("jssj"), s("jsje"), s("pzzj"), s("lrrq"), s("sybz")},
        {{s(kCostProjectOpen), s(kDeveloper), s("阳光花园一期"), s("01"), 2000.0, s("HT-FS-001"),
          day(2014, 1, 1), 600000.0, day(2014, 6, 30), 580000.0, 290.0, entered(2014, 7, 1), s("0")},
         {s(kCostProjectAssessed), s(kDeveloper), s("阳光花园二期"), s("02"), 1500.0, s("HT-FS-002"),
          day(2014, 3, 1), 300000.0, day(2014, 12, 31), 310000.0, 206.67, entered(2015, 1, 5), s("1")}}};
    insertRows(s("dj_srmxb"), deposits);
    insertRows(s("dy_fcjymx"), resales);
    // The land costs hold the project keys that both cost tables below point at, through wdh_xm in
    // one and wdh_xmbm in the other, so they are inserted first.
    insertRows(s("hs_tdcb"), landCosts);
    insertRows(s("hs_jagcmx"), buildingCosts);
    insertRows(s("hs_fsgcmx"), auxiliaryCosts);
}

} // namespace testing_support
