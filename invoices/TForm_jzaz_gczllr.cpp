/*
 * Registers construction projects for a taxpayer who must first be looked up. Leaving the taxpayer
 * field runs lookUpTaxpayer(), which stores the confirmed id and enables saving; typing in that
 * field takes both back. Other fields are checked as they are left, but those checks only warn.
 * save() gathers the input through typed(), tests it again and writes it in a transaction, after
 * which initialise() empties the form for the next project.
 */
#include "invoices/TForm_jzaz_gczllr.h"

#include "invoices/CaptionedFields.h"
#include "invoices/ConstructionProject.h"
#include "invoices/WindowIssuing.h"
#include "shell/AppContext.h"
#include "shell/DialogRoutines.h"
#include "shell/NamedWidgets.h"
#include "shell/SaveTransaction.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace invoices {

namespace {

using platform::Prompter;

QLabel *valueLabel(const QString &name)
{
    QLabel *l = shell::namedLabel(QString(), name);
    // Keeps room for the value while the label is still empty, as it is until a taxpayer is found.
    l->setMinimumWidth(160);
    return l;
}

} // namespace

TForm_jzaz_gczllr::TForm_jzaz_gczllr(shell::AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form_jzaz_gczllr"));
    setWindowTitle(QStringLiteral("建筑安装工程资料登记"));

    auto *heading = shell::namedLabel(QStringLiteral("【建筑安装项目录入】"), QStringLiteral("lb_title"));
    heading->setAlignment(Qt::AlignCenter);

    m_qyid = edit(QStringLiteral("ed_qyid"), "qy_id");
    m_dwmc = valueLabel(QStringLiteral("lb_dwmc"));
    m_swdjzh = valueLabel(QStringLiteral("lb_swdjzh"));
    m_frdb = valueLabel(QStringLiteral("lb_frdb"));
    m_kyrq = valueLabel(QStringLiteral("lb_kyrq"));
    auto *taxpayer = new QGroupBox(QStringLiteral("纳税人"));
    taxpayer->setObjectName(QStringLiteral("gb_nsr"));
    auto *taxpayerLayout = new QGridLayout(taxpayer);
    addCaptionedFields(taxpayerLayout,
                       {{"微机编码:", "lb_qyidbt", m_qyid},
                        {"单位名称:", "lb_dwmcbt", m_dwmc},
                        {"税务登记号:", "lb_swdjzhbt", m_swdjzh},
                        {"法人代表:", "lb_frdbbt", m_frdb},
                        {"开业日期:", "lb_kyrqbt", m_kyrq}},
                       2);

    m_xmbm = edit(QStringLiteral("ed_xmbm"), "gcxmbm");
    m_gcmc = edit(QStringLiteral("ed_gcmc"), "gcxmmc");
    m_gcdz = edit(QStringLiteral("ed_gcdz"), "gcdz");
    m_gclb = edit(QStringLiteral("ed_gclb"), "gclb");
    // This field, m_gcys and m_yfje are created without a column name; they are the figures that
    // checkNumber() tests when they are left.
    m_jzmj = edit(QStringLiteral("ed_jzmj"));
    m_gcys = edit(QStringLiteral("ed_gcys"));
    m_xmjl = edit(QStringLiteral("ed_xmjl"), "xmjl");
    m_lxdh = edit(QStringLiteral("ed_lxdh"), "lxdh");
    m_mobile = edit(QStringLiteral("ed_mobile"), "lxsj");
    m_htjdrq = shell::namedDatePicker(QStringLiteral("dtp_htjdrq"));
    m_jgrq = shell::namedDatePicker(QStringLiteral("dtp_jgrq"));
    m_jsgq = edit(QStringLiteral("ed_jsgq"), "jsgq");
    m_yfje = edit(QStringLiteral("ed_yfje"));
    m_cjdw = edit(QStringLiteral("ed_cjdw"), "cjdw");
    m_jzdw = edit(QStringLiteral("ed_jzdw"), "jsdw");

    auto *project = new QGroupBox(QStringLiteral("工程资料"));
    project->setObjectName(QStringLiteral("gb_gczl"));
    auto *projectLayout = new QGridLayout(project);
    addCaptionedFields(projectLayout,
                       {
                           {"项目编码:", "lb_xmbmbt", m_xmbm},
                           {"工程名称:", "lb_gcmcbt", m_gcmc},
                           {"工程地址:", "lb_gcdzbt", m_gcdz},
                           {"工程类别:", "lb_gclbbt", m_gclb},
                           {"建筑面积:", "lb_jzmjbt", m_jzmj},
                           {"工程预算:", "lb_gcysbt", m_gcys},
                           {"项目经理:", "lb_xmjlbt", m_xmjl},
                           {"联系电话:", "lb_lxdhbt", m_lxdh},
                           {"手机号码:", "lb_mobilebt", m_mobile},
                           {"签合同日期:", "lb_htjdrqbt", m_htjdrq},
                           {"竣工日期:", "lb_jgrqbt", m_jgrq},
                           {"建设工期:", "lb_jsgqbt", m_jsgq},
                           {"已付金额:", "lb_yfjebt", m_yfje},
                           {"承建单位:", "lb_cjdwbt", m_cjdw},
                           {"建筑单位:", "lb_jzdwbt", m_jzdw},
                       },
                       2);

    m_save = shell::namedButton(QStringLiteral("保存"), QStringLiteral("sb_save"));
    m_close = shell::namedButton(QStringLiteral("关闭"), QStringLiteral("sb_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(taxpayer);
    layout->addWidget(project);
    layout->addLayout(buttons);

    // Each pair names a field and the one that Enter leads to. The chain breaks at the dates:
    // Enter in m_mobile reaches m_htjdrq, but no pair starts from either date picker, and it
    // resumes at m_jsgq. The last field, m_jzdw, has no successor.
    const QList<QPair<QWidget *, QWidget *>> enterChain = {
        {m_qyid, m_xmbm}, {m_xmbm, m_gcmc}, {m_gcmc, m_gcdz}, {m_gcdz, m_gclb},   {m_gclb, m_jzmj},
        {m_jzmj, m_gcys}, {m_gcys, m_xmjl}, {m_xmjl, m_lxdh}, {m_lxdh, m_mobile}, {m_mobile, m_htjdrq},
        {m_jsgq, m_yfje}, {m_yfje, m_cjdw}, {m_cjdw, m_jzdw},
    };
    for (const auto &step : enterChain)
        shell::EnterToNext(step.first, step.second);
    m_qyid->installEventFilter(this); // entering it selects the id, ready to be typed over
    shell::WhenLeft(m_qyid, [this] { lookUpTaxpayer(); });
    shell::WhenLeft(m_xmbm, [this] { checkProjectCode(); });
    shell::WhenLeft(m_jzmj,
                    [this] { checkNumber(m_jzmj, QStringLiteral("您输入的建筑面积包含了非法数字!")); });
    shell::WhenLeft(m_gcys,
                    [this] { checkNumber(m_gcys, QStringLiteral("您输入的工程预算中包含了非法数字!")); });
    shell::WhenLeft(m_yfje, [this] { checkNumber(m_yfje, QStringLiteral("您输入的金额中包含了非法数字!")); });

    // Typing in the taxpayer field makes the confirmed taxpayer void until it is looked up again.
    connect(m_qyid, &QLineEdit::textEdited, this, &TForm_jzaz_gczllr::forgetTaxpayer);
    connect(m_save, &QPushButton::clicked, this, &TForm_jzaz_gczllr::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    // Comes last because it touches the fields, the labels and the save button, which must all
    // exist. Passing true also leaves the save button disabled until a taxpayer is found.
    initialise(true);
}

QLineEdit *TForm_jzaz_gczllr::edit(const QString &name, const char *projectColumn)
{
    // A null column gives an edit with an object name only; otherwise the project table and the
    // column are passed on as well.
    return projectColumn ? shell::namedEdit(name, "dy_jzazgc", projectColumn) : shell::namedEdit(name);
}

void TForm_jzaz_gczllr::initialise(bool clearTaxpayer)
{
    // m_yfje is missing from this list because it starts at "0" and not empty.
    for (QLineEdit *e :
         {m_xmbm, m_gcmc, m_gcdz, m_gclb, m_jzmj, m_gcys, m_xmjl, m_lxdh, m_mobile, m_jsgq, m_cjdw, m_jzdw})
        e->clear();
    // After a save these labels and m_cjdw are blank although the taxpayer remains confirmed.
    // Leaving m_qyid again looks the id up once more and fills them.
    for (QLabel *l : {m_dwmc, m_swdjzh, m_frdb, m_kyrq})
        l->clear();
    // Read once, so both dates agree even when midnight passes in between.
    const QDate today = QDate::currentDate();
    m_htjdrq->setDate(today);
    m_jgrq->setDate(today);
    m_yfje->setText(QStringLiteral("0"));
    // The taxpayer stays after a save, so that the next project of the same unit can follow.
    if (clearTaxpayer) {
        m_qyid->clear();
        forgetTaxpayer();
    }
}

// The confirmed id and the state of the save button must change together; lookUpTaxpayer() is the
// counterpart that sets both.
void TForm_jzaz_gczllr::forgetTaxpayer()
{
    m_confirmedTaxpayer.clear();
    m_save->setEnabled(false);
}

bool TForm_jzaz_gczllr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_qyid && event->type() == QEvent::FocusIn) {
        // After the click that focused the edit has placed the cursor.
        QMetaObject::invokeMethod(m_qyid, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_jzaz_gczllr::lookUpTaxpayer()
{
    // Nothing needs resetting here: a user who emptied the field by typing has already triggered
    // forgetTaxpayer().
    if (m_qyid->text().isEmpty())
        return;
    // Works on the edit itself, so the query below must read the text again afterwards and not use
    // a copy taken earlier.
    shell::CompleteTaxpayerId(m_qyid, shell::IdCompletion::FixedBelow15, m_context);
    std::optional<ProjectTaxpayer> found;
    try {
        // After a database error the result stays empty, so the code goes on into the branch for
        // an unknown taxpayer and saving is disabled.
        found = findProjectTaxpayer(m_context.db(), m_qyid->text());
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
    if (!found) {
        for (QLabel *l : {m_dwmc, m_swdjzh, m_frdb, m_kyrq})
            l->clear();
        forgetTaxpayer();
        return;
    }
    m_dwmc->setText(found->name);
    m_swdjzh->setText(found->registrationNo);
    m_frdb->setText(found->legalRepresentative);
    // An invalid date gives a blank label; a valid one such as 5 March 2004 reads 2004.03.05.
    m_kyrq->setText(found->openedOn.isValid() ? found->openedOn.toString(QStringLiteral("yyyy.MM.dd"))
                                              : QString());
    // The taxpayer is offered as the contractor. Each successful look-up overwrites what was typed
    // there, but the user can change it afterwards.
    m_cjdw->setText(found->name);
    // Taken from the record found and not from the edit, so the project is saved under the id the
    // database returned.
    m_confirmedTaxpayer = found->id;
    m_save->setEnabled(true);
}

void TForm_jzaz_gczllr::checkProjectCode()
{
    // An empty code is not reported here, so the user can pass through the field.
    if (m_xmbm->text().isEmpty())
        return;
    try {
        // A code already in use brings a warning; the text stays in the field and the save button
        // keeps its state.
        if (projectCodeExists(m_context.db(), m_xmbm->text()))
            m_context.prompter().message(this, QStringLiteral("项目编码已存在,请重新输入!"),
                                         Prompter::Icon::Warning);
    } catch (const platform::DbError &error) {
        m_context.prompter().error(this, error.message());
    }
}

void TForm_jzaz_gczllr::checkNumber(QLineEdit *field, const QString &message)
{
    // Empty text passes, since a figure left blank is no wrong number. The warning does not hold
    // the focus or alter the text, which is why save() tests the figures again.
    if (!field->text().isEmpty() && !isNumericText(field->text()))
        m_context.prompter().message(this, message, Prompter::Icon::Warning);
}

ProjectRegistration TForm_jzaz_gczllr::typed() const
{
    ProjectRegistration p;
    // Uses the confirmed id, while the other values come straight from the widgets. The figures
    // stay text, so that the checks in save() judge what was typed.
    p.taxpayerId = m_confirmedTaxpayer;
    p.projectCode = m_xmbm->text();
    p.name = m_gcmc->text();
    p.address = m_gcdz->text();
    p.category = m_gclb->text();
    p.floorArea = m_jzmj->text();
    p.budget = m_gcys->text();
    p.manager = m_xmjl->text();
    p.phone = m_lxdh->text();
    p.mobile = m_mobile->text();
    p.contractDate = m_htjdrq->date();
    p.completionDate = m_jgrq->date();
    p.period = m_jsgq->text();
    p.paid = m_yfje->text();
    p.contractor = m_cjdw->text();
    p.owner = m_jzdw->text();
    return p;
}

void TForm_jzaz_gczllr::save()
{
    // Backs up the disabled button: without a confirmed taxpayer there is no unit to register the
    // project under.
    if (m_confirmedTaxpayer.isEmpty())
        return;
    platform::Prompter &prompter = m_context.prompter();
    if (prompter.question(this, QStringLiteral("您输入的数据准确吗?")) != Prompter::Answer::Yes)
        return;
    // One snapshot serves the checks and the write, so what is stored is exactly what was tested.
    // The checks run from missing fields over non-numeric figures to figures that do not fit, and
    // the first one that fails ends the save with the input kept.
    const ProjectRegistration project = typed();
    const QString missing = missingProjectField(project);
    if (!missing.isEmpty()) {
        prompter.message(this, missing, Prompter::Icon::Warning);
        return;
    }
    // Leaving the figure fields has already said what is wrong with them.
    if (!projectFiguresAreNumeric(project))
        return;
    // Built before the refusal test because that test and the transaction share the same failure
    // text.
    const shell::SaveTexts texts{prompter, this, QStringLiteral("数据保存成功!"),
                                 QStringLiteral("数据保存失败!")};
    // A figure its column cannot hold is refused before anything is written.
    const QString refused = projectFigureRefusal(project);
    if (!refused.isEmpty()) {
        shell::ShowFailure(texts.prompter, texts.parent, texts.failure, refused);
        return;
    }
    const QString operatorCode = m_context.login().currentOperatorCode;
    const bool saved = shell::SaveInTransaction(
        m_context.db(), texts, [&] { registerConstructionProject(m_context.db(), project, operatorCode); });
    // A failed save leaves the form as typed, so it can be corrected and saved again. After a
    // success the taxpayer id stays and only the project part starts afresh.
    if (saved)
        initialise(false);
}

} // namespace invoices
