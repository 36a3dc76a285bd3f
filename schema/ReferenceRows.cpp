#include "schema/ReferenceRows.h"

#include "platform/db/DbSession.h"

namespace schema {

namespace {

struct CodeRow
{
    const char *code;
    const char *name;
};

// Single-invoice limits in whole yuan: ten yuan to one million.
const struct
{
    const char *code;
    int amount;
} kLimits[] = {{"01", 10}, {"02", 100}, {"03", 1000}, {"04", 10000}, {"05", 100000}, {"06", 1000000}};

// Registration types of enterprises, as the national statistics code them (three digits).
const CodeRow kRegistrationTypes[] = {
    {"110", "国有企业"},
    {"120", "集体企业"},
    {"130", "股份合作企业"},
    {"141", "国有联营企业"},
    {"142", "集体联营企业"},
    {"143", "国有与集体联营企业"},
    {"149", "其他联营企业"},
    {"151", "国有独资公司"},
    {"159", "其他有限责任公司"},
    {"160", "股份有限公司"},
    {"171", "私营独资企业"},
    {"172", "私营合伙企业"},
    {"173", "私营有限责任公司"},
    {"174", "私营股份有限公司"},
    {"190", "其他企业"},
    {"210", "合资经营企业（港或澳、台资）"},
    {"220", "合作经营企业（港或澳、台资）"},
    {"230", "港、澳、台商独资经营企业"},
    {"240", "港、澳、台商投资股份有限公司"},
    {"290", "其他港、澳、台商投资企业"},
    {"310", "中外合资经营企业"},
    {"320", "中外合作经营企业"},
    {"330", "外资企业"},
    {"340", "外商投资股份有限公司"},
    {"390", "其他外商投资企业"},
};

// Industry classes (four digits) of the trades whose invoices the bureau supervises here:
// construction, installation and decoration, and real estate. The full national table comes
// with the tax-collection code-table import.
const CodeRow kIndustries[] = {
    {"4700", "房屋建筑业"},
    {"4811", "铁路工程建筑"},
    {"4812", "公路工程建筑"},
    {"4813", "市政道路工程建筑"},
    {"4819", "其他道路、隧道和桥梁工程建筑"},
    {"4821", "水源及供水设施工程建筑"},
    {"4822", "河湖治理及防洪设施工程建筑"},
    {"4823", "港口及航运设施工程建筑"},
    {"4830", "海洋工程建筑"},
    {"4840", "工矿工程建筑"},
    {"4851", "架线及设备工程建筑"},
    {"4852", "管道工程建筑"},
    {"4890", "其他土木工程建筑"},
    {"4910", "电气安装"},
    {"4920", "管道和设备安装"},
    {"4990", "其他建筑安装业"},
    {"5010", "建筑装饰业"},
    {"5021", "建筑物拆除活动"},
    {"5029", "其他工程准备活动"},
    {"5030", "提供施工设备服务"},
    {"5090", "其他未列明建筑业"},
    {"7010", "房地产开发经营"},
    {"7020", "物业管理"},
    {"7030", "房地产中介服务"},
    {"7040", "自有房地产经营活动"},
    {"7090", "其他房地产业"},
};

// Paper invoice kinds of the collection system that the invoice kinds above are issued on, in
// the codes its approval and purchase replies carry (three digits, and six with leading zeros),
// so that the approval tree can name what a taxpayer holds.
const CodeRow kPaperKinds[] = {
    {"261", "建筑安装业统一发票"}, {"000261", "建筑安装业统一发票"},
    {"361", "销售不动产统一发票"}, {"000361", "销售不动产统一发票"},
    {"400", "社会服务业发票"},     {"000400", "社会服务业发票"},
    {"500", "定额发票"},           {"000500", "定额发票"},
};

template <size_t N>
void seedCodes(platform::DbSession &session, const CodeRow (&rows)[N], const QString &existsSql,
               const QString &insertSql)
{
    for (const CodeRow &row : rows) {
        const QVariantMap binds{{QStringLiteral("bm"), QString::fromLatin1(row.code)},
                                {QStringLiteral("mc"), QString::fromUtf8(row.name)}};
        if (!session.exists(existsSql, binds))
            session.exec(insertSql, binds);
    }
}

} // namespace

void seedReferenceRows(platform::DbSession &session)
{
    for (const auto &limit : kLimits) {
        const QVariantMap binds{{QStringLiteral("bm"), QString::fromLatin1(limit.code)},
                                {QStringLiteral("je"), limit.amount}};
        if (!session.exists(QStringLiteral("select 1 from dy_kpxe where xebm=:bm"), binds))
            session.exec(QStringLiteral("insert into dy_kpxe (xebm, xkje, qybj) values (:bm, :je, '01')"),
                         binds);
    }
    seedCodes(session, kRegistrationTypes, QStringLiteral("select 1 from dy_jjxz where jjxzbm=:bm"),
              QStringLiteral("insert into dy_jjxz (jjxzbm, jjxzmc) values (:bm, :mc)"));
    seedCodes(session, kIndustries, QStringLiteral("select 1 from dy_hy where hybm=:bm"),
              QStringLiteral("insert into dy_hy (hybm, hymc) values (:bm, :mc)"));
    seedCodes(session, kPaperKinds, QStringLiteral("select 1 from bm_fp where fpbm=:bm"),
              QStringLiteral("insert into bm_fp (fpbm, fpmc) values (:bm, :mc)"));
}

} // namespace schema
