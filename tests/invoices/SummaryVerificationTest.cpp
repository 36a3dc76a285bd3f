#include "tests/invoices/SummaryVerificationFixture.h"

using testing_support::SummaryVerificationTest;

namespace {

// The whole life of a batch: two ranges recorded on one day form one batch with lines 1 and 2;
// the cancel makes every invoice of it unverified again; recorded again it is submitted in one
// request and leaves the list.
TEST_F(SummaryVerificationTest, RecordsCancelsRecordsAgainAndSubmitsABatch)
{
    query(kTaxpayer);
    EXPECT_EQ(edit("ed_dwmc")->text(), QStringLiteral("甲建筑公司"));
    EXPECT_EQ(edit("ed_fpzl")->text(), QStringLiteral("000261"));
    EXPECT_TRUE(edit("ed_fpzl")->isReadOnly());
    // Nineteen valid invoices of one code and three of the other are unverified.
    EXPECT_EQ(control<platform::ResultGrid>("DBGridEh_fpcy")->rowCount(), 22);
    EXPECT_EQ(edit("ed_fpcydm")->text(), kCode);
    EXPECT_EQ(edit("ed_fpcyqh")->text(), number(1));
    ASSERT_TRUE(button("sb_save")->isEnabled());
    // Neither the month's detail batch nor today's submitted batch is this list's.
    EXPECT_EQ(listedDays(), QStringList());

    // Leaving the end number completes the range: padding, count, the valid invoices' sum and
    // the issue days of its ends.
    typeRange(1, 10);
    EXPECT_EQ(edit("ed_fpcyqh")->text(), number(1));
    EXPECT_EQ(edit("ed_fpcyzh")->text(), number(10));
    EXPECT_EQ(edit("ed_fpcyfs")->text(), QStringLiteral("10"));
    EXPECT_EQ(edit("ed_kpje")->text(), QStringLiteral("48234.50"));
    EXPECT_EQ(control<QDateEdit>("dtp_rqq")->date(), issueDay(1));
    EXPECT_EQ(control<QDateEdit>("dtp_rqz")->date(), issueDay(10));
    QTest::mouseClick(button("sb_save"), Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功"));
    EXPECT_EQ(flags(), QStringLiteral("22222222221111111111"));
    // The next proposal is the first number still unverified.
    EXPECT_EQ(edit("ed_fpcyqh")->text(), number(11));
    EXPECT_EQ(edit("ed_fpcyfs")->text(), QStringLiteral("1"));

    edit("ed_zhfpdm")->setText(QStringLiteral("241010900100"));
    edit("ed_zhfphm")->setText(QStringLiteral("00000007"));
    record(11, 20);
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功"));
    EXPECT_EQ(flags(), QString(20, QLatin1Char('2')));
    const QString firstKey = QStringLiteral("BY") + kOperator + today() + QStringLiteral("00001");
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_fpbymx where wdh_byzb=:k"), {{"k", firstKey}}),
              QStringLiteral("2"));
    ASSERT_EQ(listedDays(), QStringList{today()});
    EXPECT_EQ(root()->child(0)->data(0, Qt::UserRole).toString(), firstKey);
    EXPECT_EQ(root()->child(0)->childCount(), 2);

    clickBatch(0);
    auto *lines = control<platform::ResultGrid>("DBGridEh_bymx");
    EXPECT_EQ(lines->rowCount(), 2);
    ASSERT_TRUE(testing_support::waitForTotals(*lines, 10000));
    EXPECT_EQ(lines->footerText(7), QStringLiteral("203234.50"));
    ASSERT_TRUE(button("sb_cancel")->isEnabled());
    QTest::mouseClick(button("sb_cancel"), Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("报验撤消成功！"));
    EXPECT_EQ(flags(), QString(20, QLatin1Char('1')));
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_fpbyzb where wdh_byzb=:k"), {{"k", firstKey}}),
              QStringLiteral("0"));
    EXPECT_EQ(lineCount(), 2); // the detail line and the submitted batch's line
    EXPECT_EQ(listedDays(), QStringList());

    query(kTaxpayer);
    record(1, 10);
    edit("ed_zhfpdm")->setText(QStringLiteral("241010900100"));
    edit("ed_zhfphm")->setText(QStringLiteral("00000007"));
    record(11, 20);
    EXPECT_EQ(flags(), QString(20, QLatin1Char('2')));
    ASSERT_EQ(listedDays(), QStringList{today()});
    const QString key = root()->child(0)->data(0, Qt::UserRole).toString();
    EXPECT_EQ(key, QStringLiteral("BY") + kOperator + today() + QStringLiteral("00002"));

    prompter.clear();
    stub.clearRequests();
    clickBatch(0);
    ASSERT_TRUE(button("sb_out")->isEnabled());
    QTest::mouseClick(button("sb_out"), Qt::LeftButton);
    // The central system's acceptance and the dialog's success say the same: shown once.
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("提交大集中系统查验成功！")});
    EXPECT_EQ(column(QStringLiteral("select bybj from fp_fpbyzb where wdh_byzb=:k"), {{"k", key}}),
              QStringLiteral("1"));
    EXPECT_EQ(listedDays(), QStringList());
    EXPECT_FALSE(button("sb_out")->isEnabled());
    EXPECT_FALSE(button("sb_cancel")->isEnabled());

    // One request with both ranges, in line order, byte for byte.
    ASSERT_EQ(stub.requests().size(), 1);
    const QString envelope = stub.requests().first().envelope;
    const QRegularExpressionMatch when =
        QRegularExpression(QStringLiteral("<tran_date>(\\d{8})</tran_date> <tran_time>(\\d{9})</tran_time>"))
            .match(envelope);
    ASSERT_TRUE(when.hasMatch()) << envelope.toStdString();
    const QString date = when.captured(1);
    const QString time = when.captured(2);
    const auto iso = [](const QDate &d) {
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    };
    const QString expected =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GBK\"?> <service xmlns=\"http://servicebus.local/envelope/\""
            " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
            " xsi:schemaLocation=\"http://servicebus.local/envelope/\"> <head>"
            " <tran_id>kelo.common.service.KeloServiceProvider.getFpcyxx</tran_id>"
            " <channel_id>L0QNDRV</channel_id> <tran_seq>L0QNDRV") +
        date + time + QStringLiteral("</tran_seq> <tran_date>") + date +
        QStringLiteral("</tran_date> <tran_time>") + time +
        QStringLiteral("</tran_time> <file_path/> <rtn_code/> <rtn_meg/> <sessionId/> <code_type/> <is_code/>"
                       " <encrypt_type/> <is_encrypt/> <expend/> </head> <body> <![CDATA[<TaxSession"
                       " version=\"1.0\" name=\"\" cnName=\"\">"
                       " <HEAD> <NSRSBH>141010100000001</NSRSBH> <NSRDZDAH/> <NSRMC></NSRMC>  <CYRQ>") +
        iso(QDate::fromString(date, QStringLiteral("yyyyMMdd"))) +
        QStringLiteral("</CYRQ> <CZY_DM/> <SWJG_DM/>  </HEAD> <FPTYXX> "
                       " <ITEM> <FPZL_DM>000261</FPZL_DM> <FP_DM>241010900111</FP_DM> <FS>10</FS>"
                       " <QSHM>00000001</QSHM> <ZZHM>00000010</ZZHM> <SYXS>1</SYXS> <XMBM></XMBM>"
                       " <BHC_FPZL_DM></BHC_FPZL_DM> <BHC_FP_DM></BHC_FP_DM> <BHC_FPHM></BHC_FPHM></ITEM>"
                       " <ITEM> <FPZL_DM>000261</FPZL_DM> <FP_DM>241010900111</FP_DM> <FS>10</FS>"
                       " <QSHM>00000011</QSHM> <ZZHM>00000020</ZZHM> <SYXS>1</SYXS> <XMBM></XMBM>"
                       " <BHC_FPZL_DM></BHC_FPZL_DM> <BHC_FP_DM>241010900100</BHC_FP_DM>"
                       " <BHC_FPHM>00000007</BHC_FPHM></ITEM></FPTYXX> <FPKJXX>"
                       " <ITEM> <ZSXM_DM>02</ZSXM_DM> <ZSPM_DM>0201</ZSPM_DM> <SSQQ>") +
        iso(issueDay(1)) + QStringLiteral("</SSQQ> <SSQZ>") + iso(issueDay(10)) +
        QStringLiteral("</SSQZ> <TKJE>48234.5</TKJE> <YSJE>48234.5</YSJE> <SYXS>0</SYXS> <XMBM></XMBM></ITEM>"
                       " <ITEM> <ZSXM_DM>02</ZSXM_DM> <ZSPM_DM>0201</ZSPM_DM> <SSQQ>") +
        iso(issueDay(11)) + QStringLiteral("</SSQQ> <SSQZ>") + iso(issueDay(20)) +
        QStringLiteral("</SSQZ> <TKJE>155000</TKJE> <YSJE>155000</YSJE> <SYXS>0</SYXS> <XMBM></XMBM></ITEM>"
                       "</FPKJXX></TaxSession>]]> </body> </service>");
    EXPECT_EQ(envelope, expected);
}

// A refusal, an error status, a failed call: the batch stays unsubmitted and listed, each with
// the reply's own message before the failure; it can be submitted again afterwards.
TEST_F(SummaryVerificationTest, ARefusedSubmissionLeavesTheBatchUnsubmitted)
{
    query(kTaxpayer);
    record(1, 10);
    ASSERT_EQ(listedDays(), QStringList{today()});
    const QString key = root()->child(0)->data(0, Qt::UserRole).toString();
    const struct
    {
        const char *scenario;
        const char *replyMessage; // empty: none
    } cases[] = {
        {"status1", "查询出现异常！"}, {"nodata", "查询无数据1"}, {"error", "查询出现异常"}, {"fault", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        stub.setScenario(QString::fromLatin1(c.scenario));
        prompter.clear();
        clickBatch(0);
        QTest::mouseClick(button("sb_out"), Qt::LeftButton);
        const QString replyMessage = QString::fromUtf8(c.replyMessage);
        ASSERT_EQ(prompter.texts.size(), replyMessage.isEmpty() ? 1 : 2)
            << prompter.texts.join('|').toStdString();
        if (!replyMessage.isEmpty()) {
            EXPECT_EQ(prompter.texts.first(), replyMessage);
        }
        EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("提交大集中系统查验失败！")))
            << prompter.last().toStdString();
        EXPECT_EQ(column(QStringLiteral("select bybj from fp_fpbyzb where wdh_byzb=:k"), {{"k", key}}),
                  QStringLiteral("0"));
        EXPECT_EQ(listedDays(), QStringList{today()});
    }
    stub.setScenario(QStringLiteral("ok"));
    clickBatch(0);
    QTest::mouseClick(button("sb_out"), Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("提交大集中系统查验成功！"));
    EXPECT_EQ(column(QStringLiteral("select bybj from fp_fpbyzb where wdh_byzb=:k"), {{"k", key}}),
              QStringLiteral("1"));
}

// The query confirmed the operate right; a right withdrawn while the window stays open stops the
// cancel and the submission inside their transactions, and nothing reaches the central system.
TEST_F(SummaryVerificationTest, AWithdrawnOperateRightStopsCancelAndSubmission)
{
    query(kTaxpayer);
    record(1, 10);
    ASSERT_EQ(listedDays(), QStringList{today()});
    const QString key = root()->child(0)->data(0, Qt::UserRole).toString();
    const qsizetype sent = stub.requests().size();

    context->login().operateOffices = shell::OfficeList({QStringLiteral("14402000000")});
    const QString refused = QStringLiteral("\n您没有该户的操作权限！");
    prompter.clear();
    clickBatch(0);
    QTest::mouseClick(button("sb_out"), Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("提交大集中系统查验失败！") + refused);
    clickBatch(0);
    QTest::mouseClick(button("sb_cancel"), Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("报验撤消失败！") + refused);

    EXPECT_EQ(column(QStringLiteral("select bybj from fp_fpbyzb where wdh_byzb=:k"), {{"k", key}}),
              QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from fp_fpbymx where wdh_byzb=:k"), {{"k", key}}),
              QStringLiteral("1"));
    EXPECT_EQ(stub.requests().size(), sent);
}

// Refused ranges write nothing. The fields are set without leaving them, as a keyboard save
// would find them, so the save's own checks decide.
TEST_F(SummaryVerificationTest, RefusesRangesThatOverlapOrAreMalformed)
{
    query(kTaxpayer);
    record(11, 20);
    ASSERT_EQ(prompter.last(), QStringLiteral("保存成功"));
    const struct
    {
        const char *name;
        const char *code;
        const char *first;
        const char *last;
        const char *count;
        const char *message;
    } cases[] = {
        {"start inside a recorded range", "241010900111", "00000015", "00000025", "11",
         "您输入的发票号码已经查验了！"},
        {"end inside a recorded range", "241010900111", "00000005", "00000012", "8",
         "您输入的发票号码已经查验了！"},
        {"covering a detail batch's invoice", "241010900222", "00000001", "00000003", "3",
         "您输入的发票号码已经查验了！"},
        {"within a submitted batch", "241010900999", "00000003", "00000004", "2",
         "您输入的发票号码已经查验了！"},
        {"single invoice", "241010900111", "00000100", "00000100", "1", "输入的发票止号要大于发票起号!"},
        {"end before start", "241010900111", "00000009", "00000001", "1", "输入的发票止号要大于发票起号!"},
        {"code of eleven digits", "24101090011", "00000001", "00000009", "9", "请输入12位发票代码！"},
        {"code with a letter", "24101090011A", "00000001", "00000009", "9", "请输入12位发票代码！"},
        {"number of nine digits", "241010900111", "000000001", "00000009", "9", "请输入8位发票号码！"},
        {"number with a letter", "241010900111", "0000000A", "00000009", "9", "请输入8位发票号码！"},
        {"count not the range's", "241010900111", "00000001", "00000009", "5",
         " 您输入的发票查验份数不正确！"},
        {"count empty", "241010900111", "00000001", "00000009", "", ""},
        {"end empty", "241010900111", "00000001", "", "9", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        edit("ed_fpcydm")->setText(QString::fromUtf8(c.code));
        edit("ed_fpcyqh")->setText(QString::fromUtf8(c.first));
        edit("ed_fpcyzh")->setText(QString::fromUtf8(c.last));
        edit("ed_fpcyfs")->setText(QString::fromUtf8(c.count));
        edit("ed_kpje")->setText(QStringLiteral("1.00"));
        button("sb_save")->click();
        const QString message = QString::fromUtf8(c.message);
        if (message.isEmpty())
            EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('|').toStdString();
        else
            EXPECT_EQ(prompter.texts, QStringList{message});
        EXPECT_EQ(lineCount(), 3);
        EXPECT_EQ(flags(), QString(10, QLatin1Char('1')) + QString(10, QLatin1Char('2')));
        EXPECT_EQ(flags(kOtherCode), QStringLiteral("111"));
    }

    // Unpadded numbers are padded by the save itself.
    prompter.clear();
    edit("ed_fpcydm")->setText(kCode);
    edit("ed_fpcyqh")->setText(QStringLiteral("1"));
    edit("ed_fpcyzh")->setText(QStringLiteral("4"));
    edit("ed_fpcyfs")->setText(QStringLiteral("4"));
    edit("ed_kpje")->setText(QStringLiteral("4234.5"));
    button("sb_save")->click();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存成功")});
    EXPECT_EQ(column(QStringLiteral("select fphm from fp_fpbymx where wdxh=2 and fpdm=:dm"), {{"dm", kCode}}),
              number(1));
    EXPECT_EQ(flags(), QStringLiteral("22221111112222222222"));
}

// The amount is refused before anything is written unless numeric(18,2) holds it and it is not
// negative; typed (the key filter lets digits and '.' through) or pasted, nothing is stored.
TEST_F(SummaryVerificationTest, AnAmountTheColumnCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    query(kTaxpayer);
    const struct
    {
        const char *amount;
        const char *reason;
    } cases[] = {
        {"12345678901234567890", "开票金额超出了允许的范围：整数部分最多16位！"},
        {"9999999999999999", "开票金额超出了允许的范围：整数部分最多16位！"},
        {"9999999999999999.995", "开票金额超出了允许的范围：整数部分最多16位！"},
        {"NaN", "开票金额：'NaN' 不是有效的数字！"},
        {"inf", "开票金额：'inf' 不是有效的数字！"},
        {"-5", "开票金额不能为负数！"},
    };
    // Digits and '.' are typed; anything else can only be pasted.
    const auto enterAmount = [this](const QString &amount) {
        QLineEdit *field = edit("ed_kpje");
        field->setFocus(Qt::TabFocusReason);
        field->clear();
        if (amount.contains(QRegularExpression(QStringLiteral("^[0-9.]+$"))))
            QTest::keyClicks(field, amount);
        else
            field->setText(amount);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        prompter.clear();
        typeRange(1, 10);
        enterAmount(QString::fromLatin1(c.amount));
        QTest::mouseClick(button("sb_save"), Qt::LeftButton);
        EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("保存失败！\n") + QString::fromUtf8(c.reason)});
        EXPECT_EQ(lineCount(), 2);
        EXPECT_EQ(flags(), QString(20, QLatin1Char('1')));
    }
    // A large amount the column holds is stored to the cent.
    prompter.clear();
    typeRange(1, 10);
    enterAmount(QStringLiteral("12345678901234.56"));
    QTest::mouseClick(button("sb_save"), Qt::LeftButton);
    ASSERT_EQ(prompter.texts, QStringList{QStringLiteral("保存成功")});
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("select kpje from fp_fpbymx where fpdm=:dm"), {{"dm", kCode}}).toDouble(),
        12345678901234.56);
}

// Invoices of another kind are not this query's: neither listed, nor proposed, nor summed.
TEST_F(SummaryVerificationTest, OnlyTheChosenKindsInvoicesAreListedProposedAndSummed)
{
    invoice(QStringLiteral("141010900001"), 1, 7.0, "01", "361");
    invoice(kCode, 21, 5000.0, "01", "361");
    query(kTaxpayer);
    EXPECT_EQ(control<platform::ResultGrid>("DBGridEh_fpcy")->rowCount(), 22);
    EXPECT_EQ(edit("ed_fpcydm")->text(), kCode);
    EXPECT_EQ(edit("ed_fpcyqh")->text(), number(1));
    typeRange(19, 21);
    EXPECT_EQ(edit("ed_kpje")->text(), QStringLiteral("39000.00"));
    EXPECT_EQ(control<QDateEdit>("dtp_rqz")->date(), QDate::currentDate());
}

// An approval whose tax item the code table lacks is named as such, not as a missing approval.
TEST_F(SummaryVerificationTest, AMissingTaxItemIsNamed)
{
    db().exec(QStringLiteral("delete from dy_sm"));
    query(kTaxpayer);
    EXPECT_EQ(prompter.texts,
              QStringList{QStringLiteral(
                  "税目代码表（dy_sm）中没有该户核定的征收品目 0201，无法导出！请先导入税种税目代码。")});
    EXPECT_FALSE(button("sb_save")->isEnabled());
}

// Recording needs a query that confirmed the taxpayer's right, found the kind and its approval;
// editing the taxpayer afterwards forgets all of it.
TEST_F(SummaryVerificationTest, RecordingNeedsAQueryThatLoadedKindAndApproval)
{
    query(kNoApprovalTaxpayer);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("在线系统中没有做发票查验核定，无法导出！")});
    EXPECT_FALSE(button("sb_save")->isEnabled());

    prompter.clear();
    query(kTaxpayer, QString());
    EXPECT_EQ(prompter.texts, QStringList({QStringLiteral("在线系统中没有做发票查验核定，无法导出！"),
                                           QStringLiteral("请选择发票类型！")}));
    EXPECT_FALSE(button("sb_save")->isEnabled());

    prompter.clear();
    query(kElsewhere);
    // Told once, when the id is left; the query that follows refuses without repeating it.
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("您没有该户的操作权限！")});
    EXPECT_NE(edit("ed_dwmc")->text(), QStringLiteral("丙建筑公司"));
    EXPECT_FALSE(button("sb_save")->isEnabled());

    prompter.clear();
    query(kTaxpayer);
    record(1, 10);
    ASSERT_EQ(listedDays(), QStringList{today()});
    clickBatch(0);
    ASSERT_TRUE(button("sb_out")->isEnabled());
    edit("ed_qyid")->setText(kNoApprovalTaxpayer);
    EXPECT_FALSE(button("sb_save")->isEnabled());
    EXPECT_FALSE(button("sb_out")->isEnabled());
    EXPECT_FALSE(button("sb_cancel")->isEnabled());
    EXPECT_EQ(control<QTreeWidget>("tv_byml")->topLevelItemCount(), 0);
}

// Leaving a code of another length names it; a count typed with only the start number sets the
// end; the year list reaches this year.
TEST_F(SummaryVerificationTest, LeavingTheEntryEditsChecksTheCodeAndCompletesTheRange)
{
    query(kTaxpayer);
    QLineEdit *code = edit("ed_fpcydm");
    code->setFocus(Qt::TabFocusReason);
    code->clear();
    QTest::keyClicks(code, QStringLiteral("24101090011"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("请输入12位发票代码！")});
    code->setText(kCode);

    QLineEdit *first = edit("ed_fpcyqh");
    first->setFocus(Qt::TabFocusReason);
    first->clear();
    QTest::keyClicks(first, QStringLiteral("1"));
    edit("ed_fpcyzh")->clear();
    QLineEdit *count = edit("ed_fpcyfs");
    count->setFocus(Qt::TabFocusReason);
    count->clear();
    QTest::keyClicks(count, QStringLiteral("5"));
    QTest::mouseClick(button("sb_save"), Qt::LeftButton);
    EXPECT_EQ(prompter.last(), QStringLiteral("保存成功"));
    EXPECT_EQ(column(QStringLiteral("select fpzh from fp_fpbymx where fpdm=:dm"), {{"dm", kCode}}),
              number(5));

    auto *year = control<QSpinBox>("se_year");
    EXPECT_EQ(year->maximum(), QDate::currentDate().year());
    EXPECT_EQ(year->minimum(), QDate::currentDate().year() - 5);
}

} // namespace
